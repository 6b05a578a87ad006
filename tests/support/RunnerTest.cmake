# The suites' runner and a caller's own Wine prefix: a run ends and deletes only the prefix it
# made, never the one that WINEPREFIX names in the caller's environment (~/.wine, say).
# Usage: cmake -DRUN_SUITE=run-suite.sh -DWORK_PARENT=DIR -P RunnerTest.cmake
execute_process(COMMAND mktemp -d ${WORK_PARENT}/runner-test.XXXXXX
                OUTPUT_VARIABLE work OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "no folder for the test in ${WORK_PARENT}")
endif()
set(prefix ${work}/callers-prefix)
file(WRITE ${prefix}/system.reg "the caller's\n")
execute_process(COMMAND ${CMAKE_COMMAND} -E env WINEPREFIX=${prefix} VINDREL_RUNS_DIR=${work}/runs
                        bash ${RUN_SUITE} runner_probe 60 --plain ${CMAKE_COMMAND} -E true
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
set(kept NO)
if(EXISTS ${prefix}/system.reg)
  set(kept YES)
endif()
file(REMOVE_RECURSE ${work})
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the runner failed a command that passed (status ${result}):\n${output}")
endif()
if(NOT kept)
  message(FATAL_ERROR "a passed run deleted the caller's WINEPREFIX")
endif()
