// The entry point of every test executable.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>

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
    // Ended here, not through ExitProcess, whose detaching of DLLs now and then kills Wine's
    // loader by SIGSEGV on busy CPUs, after every test has run. The C run-time's own end still
    // runs first (exit handlers, static destructors, streams flushed), so a fault there still
    // ends the program with its exception's code.
    _cexit();
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(result));
    return result;
}
