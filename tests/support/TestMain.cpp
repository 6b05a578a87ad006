// The entry point of every test executable.
#include <gtest/gtest.h>

#include "platform/framework/WinApp.h"

// The dialogs under test find the program's icon through the current application object,
// as they do in the program.
static CWinApp testApp;

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
