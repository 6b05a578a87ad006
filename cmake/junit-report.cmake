# The JUnit report of a CTest run goes as every run of a tree starts (plain ctest and ctest -N
# too), so that a run cut short or killed leaves no report, never an earlier run's: one entry
# of the tree's CTEST_CUSTOM_PRE_TEST, which CTest runs in the tree, so REPORT is relative to
# it, as a preset's outputJUnitFile is.
# Usage: vindrel_report_removal(VAR REPORT): VAR is set to the entry, quoted for CTestCustom.cmake.
function(vindrel_report_removal var report)
  set(${var} "\"\\\"${CMAKE_COMMAND}\\\" -E rm -f \\\"${report}\\\"\"" PARENT_SCOPE)
endfunction()
