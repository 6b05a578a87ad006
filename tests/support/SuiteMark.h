// The mark a test program leaves for the runner (tests/support/run-suite.sh) once its tests
// have all run: a program whose session is ended from outside can exit with status 0 in the
// middle of a test, and a filter that matches nothing exits 0 having tested nothing.
#pragma once

namespace vtest {

// Writes "STATUS RAN\n" to the file that VINDREL_SUITE_MARK names, if it names one: the exit
// status the program is about to return and how many tests (or benchmark cases) it ran.
void WriteSuiteMark(int status, int ran);

}  // namespace vtest
