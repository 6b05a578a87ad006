/*
 * Leaves one line, such as "0 12" for status 0 after twelve tests.
 */
#include "tests/support/SuiteMark.h"

#include <cstdio>
#include <cstdlib>

namespace vtest {

void WriteSuiteMark(int status, int ran)
{
    const char* mark = std::getenv("VINDREL_SUITE_MARK");
    if (!mark || !*mark)
        return;
    if (FILE* file = std::fopen(mark, "wb")) {
        std::fprintf(file, "%d %d\n", status, ran);
        std::fclose(file);
    }
}

}  // namespace vtest
