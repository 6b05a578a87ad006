// Real input from the X server (xdotool, run on the host through Wine) into the running
// program: a click on an open entry blocks it, Enter on a list ends the program, and a
// click on the title bar's close button ends it.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "tests/e2e/Remote.h"
#include "tests/support/TestWindow.h"

using namespace e2e;
using namespace vtest;

namespace {

class RealInput : public testing::Test {
protected:
    void SetUp() override
    {
        if (!HostShellAvailable())
            GTEST_SKIP() << "no host shell: not running under Wine";
        if (RunHostShell("command -v xdotool >/dev/null", 10000) != 0)
            GTEST_SKIP() << "xdotool is not installed";
    }

    // A real click at a point of Wine's screen. In Wine's virtual desktop that screen is one
    // X window, and its origin is the screen's origin; without one, X and Wine agree.
    static bool ClickAt(POINT where)
    {
        char command[256];
        std::snprintf(command, sizeof command,
                      "d=$(xdotool search --limit 1 --name 'Wine desktop'); "
                      "xdotool mousemove ${d:+--window $d} %ld %ld click 1",
                      where.x, where.y);
        return RunHostShell(command, 10000) == 0;
    }

    static bool PressKey(const char* key)
    {
        return RunHostShell(std::string("xdotool key ") + key, 10000) == 0;
    }
};

}  // namespace

TEST_F(RealInput, AClickOnAnOpenEntryBlocksItAndEnterOnTheListEndsTheProgram)
{
    RunningVindrel vindrel;
    ASSERT_TRUE(vindrel.running());
    TestWindow popup({ "e2e clicked pop-up" });
    vindrel.rescan();
    const int index = FindEntry(vindrel.openList(), popup.title());
    ASSERT_GE(index, 0);

    const RECT item = RemoteItemScreenRect(vindrel.openList(), index);
    ASSERT_TRUE(ClickAt({ (item.left + item.right) / 2, (item.top + item.bottom) / 2 }));
    EXPECT_TRUE(WaitFor([&] { return FindEntry(vindrel.blockedList(), popup.title()) == 0; }, 5000))
        << "the clicked title did not move into the blocked list";
    EXPECT_EQ(vindrel.blockedEntries().size(), 1u);

    ASSERT_EQ(FocusOf(vindrel.dialog()), vindrel.openList()) << "the click leaves the focus on the list";
    ASSERT_TRUE(PressKey("Return"));
    EXPECT_TRUE(vindrel.process().waitExit(5000)) << "Enter on the list did not end the program";
}

TEST_F(RealInput, AClickOnTheTitleBarCloseButtonEndsTheProgram)
{
    RunningVindrel vindrel;
    ASSERT_TRUE(vindrel.running());
    POINT button = {};
    ASSERT_TRUE(FindCloseButton(vindrel.dialog(), &button));
    ASSERT_TRUE(ClickAt(button));
    EXPECT_TRUE(vindrel.process().waitExit(5000)) << "the close button did not end the program";
}
