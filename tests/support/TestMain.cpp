// The entry point of every test executable.
#include <gtest/gtest.h>

#include "platform/framework/WinApp.h"
#include "tests/support/SuiteMark.h"

// The dialogs under test find the program's icon through the current application object,
// as they do in the program.
static CWinApp testApp;

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // The runner counts a suite as finished only when this mark is there, and as tested only
    // when it names a test that ran.
    vtest::WriteSuiteMark(result, testing::UnitTest::GetInstance()->test_to_run_count());
    return result;
}
