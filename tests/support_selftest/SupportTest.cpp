// The test windows, the box watcher and the dialog driver are what every other suite's
// verdicts rest on: these cases catch a recorder that misses or misorders, a hang that still
// pumps, a watcher that reads the wrong text or cannot dismiss, and a real tick that could
// come into a test's counts.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "tests/support/DialogDriver.h"
#include "tests/support/MessageBoxWatcher.h"
#include "tests/support/Pump.h"
#include "tests/support/TestWindow.h"

using namespace vtest;

// The screen's resolution is the one the test prefix was set up with (the scripts export it
// as VINDREL_DPI): a run meant for 120 pixels per inch on a prefix left at 96 would pass for
// it. A run outside the scripts has no such figure.
TEST(TestPrefixTest, TheScreenHasThePixelsPerInchThePrefixWasSetUpWith)
{
    const char* asked = std::getenv("VINDREL_DPI");
    if (asked == nullptr || *asked == '\0')
        GTEST_SKIP() << "VINDREL_DPI is not set: not run by the scripts";
    const int expected = std::atoi(asked);
    HDC screen = ::GetDC(nullptr);
    const int x = ::GetDeviceCaps(screen, LOGPIXELSX);
    const int y = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    std::printf("screen: %d x %d pixels per inch\n", x, y);
    EXPECT_EQ(x, expected);
    EXPECT_EQ(y, expected);
}

TEST(TestWindowTest, RecordsCloseCommandsInOrderOfArrivalAcrossWindows)
{
    TestWindow first({ "support first", true, nullptr, nullptr, OnClose::Refuse });
    TestWindow second({ "support second", true, nullptr, nullptr, OnClose::Close });

    ::SendMessageA(second.hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);
    ::SendMessageA(first.hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);

    ASSERT_EQ(first.closeCommands(), 1);
    ASSERT_EQ(second.closeCommands(), 1);
    EXPECT_LT(second.received(WM_SYSCOMMAND).front().sequence,
              first.received(WM_SYSCOMMAND).front().sequence);
    EXPECT_TRUE(first.exists()) << "a refusing window stays";
    EXPECT_TRUE(second.waitDestroyed(2000)) << "a closing window goes";
}

TEST(TestWindowTest, HiddenChildAndOwnedWindowsAreMadeAsAsked)
{
    TestWindow owner({ "support owner" });
    TestWindow hidden({ "support hidden", false });
    TestWindow popup({ "support popup", true, owner.hwnd() });
    TestWindow child({ "support child", true, nullptr, owner.hwnd() });

    EXPECT_TRUE(::IsWindowVisible(owner.hwnd()));
    EXPECT_FALSE(::IsWindowVisible(hidden.hwnd()));
    EXPECT_EQ(::GetWindow(popup.hwnd(), GW_OWNER), owner.hwnd());
    EXPECT_EQ(::GetParent(child.hwnd()), owner.hwnd());
    EXPECT_NE(::GetWindowLongA(child.hwnd(), GWL_STYLE) & WS_CHILD, 0);
    char title[64] = {};
    ::GetWindowTextA(popup.hwnd(), title, sizeof title);
    EXPECT_STREQ(title, "support popup");
}

TEST(TestWindowTest, AHungWindowAnswersNothingUntilReleased)
{
    TestWindow window({ "support hung" });
    window.hang();
    DWORD_PTR result = 0;
    EXPECT_EQ(::SendMessageTimeoutA(window.hwnd(), WM_NULL, 0, 0, SMTO_NORMAL, 300, &result), 0);
    window.unhang();
    EXPECT_NE(::SendMessageTimeoutA(window.hwnd(), WM_NULL, 0, 0, SMTO_NORMAL, 2000, &result), 0);
}

TEST(TestWindowTest, BlockingHandlerHoldsTheSenderThenCloses)
{
    TestWindow window({ "support blocking", true, nullptr, nullptr, OnClose::BlockThenClose, 300 });
    const DWORD start = ::GetTickCount();
    ::SendMessageA(window.hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_GE(::GetTickCount() - start, 250u);
    EXPECT_FALSE(window.exists());
}

TEST(MessageBoxWatcherTest, ReadsAndAnswersTheQuestionOfAWindowAskedToClose)
{
    TestWindow window({ "support asking", true, nullptr, nullptr, OnClose::Ask });
    MessageBoxWatcher watcher(window.hwnd(), IDYES);
    ::PostMessageA(window.hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);

    ASSERT_TRUE(watcher.waitSeen(1, 5000));
    const MessageBoxInfo box = watcher.seen().front();
    EXPECT_EQ(box.caption, "Question");
    EXPECT_EQ(box.text, "Close this window?");
    ASSERT_EQ(box.buttons.size(), 2u);
    EXPECT_EQ(box.buttons[0].first, IDYES);
    EXPECT_EQ(box.buttons[1].first, IDNO);
    EXPECT_TRUE(window.waitDestroyed(3000)) << "Yes closes the window";
}

TEST(MessageBoxWatcherTest, AnsweringNoLeavesTheWindow)
{
    TestWindow window({ "support declining", true, nullptr, nullptr, OnClose::Ask });
    MessageBoxWatcher watcher(window.hwnd(), IDNO);
    ::PostMessageA(window.hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_TRUE(watcher.waitSeen(1, 5000));
    EXPECT_TRUE(PumpUntil([&] { return FindOwnedDialog(window.hwnd()) == nullptr; }, 3000));
    EXPECT_TRUE(window.exists());
}

TEST(OpenBlockerDlgTest, StopsTheSweepTimerUnlessTheTestAsksForIt)
{
    {
        OpenBlockerDlg stopped;
        EXPECT_FALSE(::KillTimer(stopped.hwnd(), SWEEP_TIMER_ID)) << "the timer was left running";
    }
    OpenBlockerDlg running(SweepTimer::Running);
    EXPECT_TRUE(::KillTimer(running.hwnd(), SWEEP_TIMER_ID)) << "the dialog's own timer was stopped";
}
