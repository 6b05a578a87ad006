// The entry point of every test executable.
#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/framework/WinApp.h"

// The dialogs under test find the program's icon through the current application object,
// as they do in the program.
static CWinApp testApp;

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // The runner counts a suite as finished only when this mark is there: a program whose
    // session is ended from outside can exit with status 0 in the middle of a test.
    if (const char* mark = std::getenv("VINDREL_SUITE_MARK")) {
        if (FILE* file = std::fopen(mark, "wb")) {
            std::fprintf(file, "%d\n", result);
            std::fclose(file);
        }
    }
    return result;
}
