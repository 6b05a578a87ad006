# The lanes' test lanes/every-suite: every lane of the run holds every suite that the tree
# declares, with the suite's labels, and nothing else. It reads both lists from CTest itself
# (the tree's, and the lanes' project's), apart from the code that makes the lanes' list, so
# that a fault there fails the run instead of leaving suites out of every lane.
# Usage: cmake -DCATALOGUE=TREE -DLANES_DIR=DIR -DLANES=A,B,... -DWORK=DIR -P every-suite.cmake
#   CATALOGUE  a tree configured from the clone; LANES_DIR  the lanes' CTest project;
#   LANES      the run's lanes, comma-separated; WORK  a folder of this test's own
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/ctest-list.cmake)
foreach(var CATALOGUE LANES_DIR LANES WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "every-suite: ${var} is not given")
  endif()
endforeach()
string(REPLACE "," ";" lanes "${LANES}")

# lane_faults(LANES TREE HELD OUT): what the lanes' list HELD lacks or has too much of against
# the tree's list TREE (both read by ctest_tests: HELD_names, HELD_NAME_labels, ...), a line
# each, in OUT.
function(lane_faults lanes tree held out)
  set(faults)
  list(LENGTH ${tree}_names suite_count)
  foreach(lane ${lanes})
    set(lacks)
    foreach(suite ${${tree}_names})
      if(NOT "${lane}/${suite}" IN_LIST ${held}_names)
        list(APPEND lacks ${suite})
      elseif(NOT "${${held}_${lane}/${suite}_labels}" STREQUAL "${${tree}_${suite}_labels}")
        string(REPLACE ";" "," has "${${held}_${lane}/${suite}_labels}")
        string(REPLACE ";" "," wants "${${tree}_${suite}_labels}")
        list(APPEND faults "${lane}/${suite} has the labels '${has}', the tree's suite '${wants}'")
      endif()
    endforeach()
    set(extra)
    foreach(name ${${held}_names})
      string(FIND "${name}" "${lane}/" at)
      if(at EQUAL 0)
        string(LENGTH "${lane}/" skip)
        string(SUBSTRING "${name}" ${skip} -1 suite)
        if(NOT suite IN_LIST ${tree}_names)
          list(APPEND extra ${suite})
        endif()
      endif()
    endforeach()
    if(lacks)
      list(LENGTH lacks n)
      string(REPLACE ";" ", " names "${lacks}")
      list(APPEND faults "${lane} lacks ${n} of the tree's ${suite_count} suites: ${names}")
    endif()
    if(extra)
      string(REPLACE ";" ", " names "${extra}")
      list(APPEND faults "${lane} runs tests that the tree does not declare: ${names}")
    endif()
  endforeach()
  set(${out} "${faults}" PARENT_SCOPE)
endfunction()

# First the check itself, on a made-up pair of lists: a lane that lacks a suite, runs one the
# tree does not declare, and has lost a suite's labels must be told, each fault by its name.
ctest_tests([=[{"tests": [
  {"name": "prefix", "properties": [{"name": "FIXTURES_SETUP", "value": ["prefix"]}]},
  {"name": "a_tests", "properties": [{"name": "LABELS", "value": ["long"]}]},
  {"name": "b_tests"}]}]=] known_tree)
ctest_tests([=[{"tests": [
  {"name": "lane-x/a_tests"}, {"name": "lane-x/c_tests"}]}]=] known_held)
lane_faults(lane-x known_tree known_held known)
set(expected
  "lane-x/a_tests has the labels '', the tree's suite 'long'"
  "lane-x lacks 1 of the tree's 2 suites: b_tests"
  "lane-x runs tests that the tree does not declare: c_tests")
if(NOT "${known}" STREQUAL "${expected}")
  string(REPLACE ";" "\n  " found "${known}")
  string(REPLACE ";" "\n  " wanted "${expected}")
  message(FATAL_ERROR "every-suite: its check of a made-up lane found\n  ${found}\nnot\n  ${wanted}")
endif()

# The tree's suites.
ctest_list(${CATALOGUE} tree_json)
ctest_tests("${tree_json}" tree)
if(NOT tree_names)
  message(FATAL_ERROR "every-suite: the tree ${CATALOGUE} declares no suites")
endif()

# What the lanes' project holds, less its builds and root (fixtures of its suites). CTest
# notes the tests it lists in the Testing/ of the folder it is given: the lanes' project is
# listed through a folder of this test's own, so that the run going on there keeps its log.
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/CTestTestfile.cmake "subdirs(\"${LANES_DIR}\")\n")
ctest_list(${WORK} lanes_json)
ctest_tests("${lanes_json}" held)

lane_faults("${lanes}" tree held faults)
if(faults)
  string(REPLACE ";" "\n  " text "${faults}")
  message(FATAL_ERROR "every-suite: the lanes do not run what the tree declares "
                      "(${CATALOGUE}):\n  ${text}")
endif()
list(LENGTH lanes lane_count)
list(LENGTH tree_names suite_count)
string(REPLACE ";" ", " names "${tree_names}")
message(STATUS "every-suite: each of the ${lane_count} lanes holds the tree's ${suite_count} suites: ${names}")
