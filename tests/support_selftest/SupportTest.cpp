// The test windows, the box watcher, the modal guard and the dialog driver are what every
// other suite's verdicts rest on: these cases catch a recorder that misses or misorders, a hang
// that still pumps, a watcher that reads the wrong text or cannot dismiss, a modal run nothing
// ends that still holds the suite (the real program's box too), and a real tick that could
// come into a test's counts.
#include <gtest/gtest.h>

#include <gtest/gtest-spi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/DialogDriver.h"
#include "tests/support/MessageBoxWatcher.h"
#include "tests/support/ModalGuard.h"
#include "tests/support/Lists.h"
#include "tests/support/Pump.h"
#include "tests/support/RunningVindrel.h"
#include "tests/support/TestWindow.h"

using namespace vtest;

// The screen's resolution is the one the test prefix was set up with (the scripts export it
// as VINDREL_DPI): a run meant for 120 pixels per inch on a prefix left at 96 would pass for
// it. A run outside the scripts has no such figure.
TEST(TestPrefixTest, TheScreenHasThePixelsPerInchThePrefixWasSetUpWith)
{
    const char* asked = std::getenv("VINDREL_DPI");
    // An empty value counts as unset; otherwise atoi would make it 0 and the comparison would
    // fail.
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

// SendMessageA returns only after the receiving handler has finished, so both commands are already
// logged when they are counted. The second window is told first, so its sequence number must be
// the lower one although it was created later.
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

// The owner is declared first and therefore destroyed last. Were it to go earlier, Windows would
// destroy its pop-up and its child along with it.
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
    // GetParent also returns the owner of a pop-up, so the style has to confirm that this one is a
    // real child.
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
    // Zero means that no answer came within 300 ms. The same call after unhang() must return
    // nonzero, which shows that the hang was the cause.
    EXPECT_EQ(::SendMessageTimeoutA(window.hwnd(), WM_NULL, 0, 0, SMTO_NORMAL, 300, &result), 0);
    window.unhang();
    EXPECT_NE(::SendMessageTimeoutA(window.hwnd(), WM_NULL, 0, 0, SMTO_NORMAL, 2000, &result), 0);
}

// Three things are checked on one Close command: the sender is held for the busy time, a message
// from another thread is answered during it, and the window is gone at the end.
TEST(TestWindowTest, ABusyHandlerHoldsTheSenderAnswersOthersMeanwhileThenCloses)
{
    constexpr DWORD kBusyMs = 1000;
    TestWindow window({ "support busy", true, nullptr, nullptr, OnClose::BusyThenClose, kBusyMs });
    bool answered = false;
    std::thread other([&] {
        // The command is logged before the busy loop starts, so once it is counted the WM_NULL
        // goes to a window already inside its handler.
        WaitFor([&] { return window.closeCommands() == 1; }, 5000);
        DWORD_PTR result = 0;
        answered = ::SendMessageTimeoutA(window.hwnd(), WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result) != 0;
    });
    const DWORD start = ::GetTickCount();
    ::SendMessageA(window.hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);
    const DWORD heldMs = ::GetTickCount() - start;
    // The join comes before answered is read, since the other thread writes that plain bool.
    other.join();
    // The 50 ms of slack allow for the coarse steps in which GetTickCount advances.
    EXPECT_GE(heldMs, kBusyMs - 50);
    EXPECT_TRUE(answered) << "a message sent while it was busy";
    const std::vector<Received> nulls = window.received(WM_NULL);
    const std::vector<Received> destroys = window.received(WM_DESTROY);
    ASSERT_EQ(nulls.size(), 1u);
    ASSERT_EQ(destroys.size(), 1u);
    // The handler destroys the window only after its busy loop, so a WM_NULL numbered below
    // WM_DESTROY was taken during the loop.
    EXPECT_LT(nulls[0].sequence, destroys[0].sequence) << "answered before the handler's end";
    EXPECT_FALSE(window.exists());
}

// The watcher is set up before the command goes out. The command is posted, not sent: a sent one
// would hold this thread until the question had been answered, and the waiting below could not
// begin.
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
    EXPECT_FALSE(box.showsIcon) << "asked without an icon";
    EXPECT_TRUE(window.waitDestroyed(3000)) << "Yes closes the window";
}

TEST(MessageBoxWatcherTest, AnsweringNoLeavesTheWindow)
{
    TestWindow window({ "support declining", true, nullptr, nullptr, OnClose::Ask });
    MessageBoxWatcher watcher(window.hwnd(), IDNO);
    ::PostMessageA(window.hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_TRUE(watcher.waitSeen(1, 5000));
    // The question must be gone before the window is checked; until then the window would exist
    // whatever the answer was going to do.
    EXPECT_TRUE(PumpUntil([&] { return FindOwnedDialog(window.hwnd()) == nullptr; }, 3000));
    EXPECT_TRUE(window.exists());
}

TEST(MessageBoxWatcherTest, ReadsTheIconOfABoxThatShowsOne)
{
    TestWindow owner({ "support box owner" });
    MessageBoxWatcher watcher(owner.hwnd(), IDOK);
    {
        // MessageBoxA holds this thread until the box ends. The guard lives only for this block,
        // so a watcher that fails to answer costs a failed test and not a stuck suite.
        ModalGuard guard("a warning box, for the watcher to read and answer");
        EXPECT_EQ(::MessageBoxA(owner.hwnd(), "Read me", "Support warning", MB_OK | MB_ICONEXCLAMATION), IDOK);
    }
    ASSERT_EQ(watcher.seen().size(), 1u);
    EXPECT_TRUE(watcher.seen().front().showsIcon);
    EXPECT_EQ(watcher.seen().front().text, "Read me") << "the icon control is not taken for the text";
}

namespace {

// A dialog that takes every command and the Close request and does nothing with them.
INT_PTR CALLBACK DeafDialogProc(HWND, UINT message, WPARAM, LPARAM)
{
    // True tells the dialog manager that the message was dealt with, so its default handling,
    // which turns Close into a Cancel command, does not run. Nothing here calls EndDialog, so the
    // dialog has to be ended from outside.
    return message == WM_INITDIALOG || message == WM_COMMAND || message == WM_CLOSE
           || message == WM_SYSCOMMAND;
}

BOOL CALLBACK CollectVisible(HWND hwnd, LPARAM lParam)
{
    if (::IsWindowVisible(hwnd))
        reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(hwnd);
    // TRUE keeps the enumeration going; FALSE would stop it at this window.
    return TRUE;
}

std::vector<HWND> VisibleThreadWindows()
{
    std::vector<HWND> windows;
    ::EnumThreadWindows(::GetCurrentThreadId(), &CollectVisible, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

}  // namespace

// Each case starts a modal run that cannot end by itself, under a guard with a limit of 300 ms.
// The guard's failure is caught instead of counted, its text is compared with the case, and then
// the thread is checked for anything the forced end left behind.
TEST(ModalGuardTest, ARunNothingEndsIsEndedByForceAndFailsSayingWhatItWaitedFor)
{
    // Made visible and before any guard, so it should be the one window VisibleThreadWindows finds
    // after each case.
    HWND owner = ::CreateWindowExA(0, "STATIC", "guard owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 300,
                                   200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    struct Case {
        const char* what;
        std::function<void()> run;
        const char* opened;   // how the run's window is described, or "none"
        const char* endedBy;
    };
    const Case cases[] = {
        { "a message box nobody answers",
          [] { ::MessageBoxA(nullptr, "nobody answers", "guard box", MB_OK); },
          "\"guard box\" (#32770, owner none, enabled, visible)", "EndDialog" },
        { "a dialog deaf to every command and to Close",
          [owner] {
              ::DialogBoxParamA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_ABOUTBOX), owner,
                                &DeafDialogProc, 0);
          },
          "(#32770, owner \"guard owner\", enabled, visible)", "EndDialog" },
        { "a message loop of its own, with no window",
          [] {
              // With no window to close, this loop ends only when GetMessageA returns 0 for
              // WM_QUIT, or -1 on an error.
              MSG msg;
              while (::GetMessageA(&msg, nullptr, 0, 0) > 0)
                  ::DispatchMessageA(&msg);
          },
          "none", "WM_QUIT" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TestPartResultArray failures;
        {
            // Declared before the guard and so destroyed after it: a failure reported as late as
            // the guard's destructor still lands in the array. Only failures raised on this thread
            // are caught.
            testing::ScopedFakeTestPartResultReporter reporter(
                testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
            ModalGuard guard(std::string("the end of ") + c.what, 300);
            c.run();
        }
        // The reporter is gone by now, so this and the later checks count as real results. It must
        // be an ASSERT, because the next line reads entry 0.
        ASSERT_EQ(failures.size(), 1) << "one failure, from the guard";
        const std::string message = failures.GetTestPartResult(0).message();
        EXPECT_NE(message.find(std::string("waited 300 ms for the end of ") + c.what), std::string::npos) << message;
        EXPECT_NE(message.find(c.opened), std::string::npos) << message;
        EXPECT_NE(message.find(c.endedBy), std::string::npos) << message;

        MSG msg;
        // A WM_QUIT left in the queue would end the next message loop on this thread at once, in
        // this case or in a later test.
        EXPECT_FALSE(::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE)) << "no quit left for the next loop";
        EXPECT_TRUE(::IsWindow(owner)) << "a window open before the guard is left alone";
        // A modal box or dialog disables its owner while it is up, so an end by force has to
        // enable it again.
        EXPECT_TRUE(::IsWindowEnabled(owner)) << "the owner is enabled again";
        EXPECT_EQ(VisibleThreadWindows(), std::vector<HWND>{ owner }) << "the run's windows are gone";
    }
    ::DestroyWindow(owner);
    PumpPending();
}

TEST(ModalGuardTest, ARunThatIsAnsweredInTimeFailsNothing)
{
    HWND owner = ::CreateWindowExA(0, "STATIC", "guard owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 300,
                                   200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    MessageBoxWatcher watcher(owner, IDOK);
    int answer = 0;
    {
        ModalGuard guard("a box the watcher answers");
        // Two buttons make the answer telling: a box with OK alone returns IDOK even when it is
        // merely closed, while this one would return IDCANCEL.
        answer = ::MessageBoxA(owner, "answered", "guard answered", MB_OKCANCEL);
    }
    EXPECT_EQ(answer, IDOK);
    ASSERT_EQ(watcher.seen().size(), 1u);
    EXPECT_EQ(watcher.seen().front().caption, "guard answered");
    ::DestroyWindow(owner);
    PumpPending();
}

// A box the real program opens while it handles a pick sent from here holds this thread in
// SendMessage, where neither EndDialog (this process's windows only) nor a quit to this thread
// reaches it. A second pick of a blocked title opens the program's duplicate-title box.
TEST(ModalGuardTest, ABoxOfTheRealProgramNobodyAnswersIsClosedFromOutsideAndNamed)
{
    RunningVindrel vindrel;
    ASSERT_TRUE(vindrel.running());
    TestWindow target({ "guard duplicate target" });
    vindrel.rescan();
    ASSERT_TRUE(vindrel.pickOpen(target.title()));

    // How long the box takes to come and be answered in this run, so that the guard's bound
    // is not over before the box it should name is up.
    DWORD answeredMs = 0;
    {
        MessageBoxWatcher watcher(vindrel.dialog());
        const DWORD pickedAt = ::GetTickCount();
        ASSERT_TRUE(vindrel.pickOpen(target.title()));
        answeredMs = ::GetTickCount() - pickedAt;
        ASSERT_EQ(watcher.seen().size(), 1u) << "a second pick of a blocked title opened no box";
        ASSERT_TRUE(WaitFor([&] { return FindOwnedDialog(vindrel.dialog()) == nullptr; }, 5000));
    }
    const DWORD boundMs = std::max<DWORD>(1000, 4 * answeredMs);

    testing::TestPartResultArray failures;
    {
        testing::ScopedFakeTestPartResultReporter reporter(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        ModalGuard guard("the duplicate box, which nobody answers", boundMs, vindrel.openList());
        vindrel.pickOpen(target.title());
    }
    ASSERT_GE(failures.size(), 1) << "the guard did not fire";
    const std::string message = failures.GetTestPartResult(0).message();
    EXPECT_NE(message.find("waited " + std::to_string(boundMs) + " ms for the duplicate box"), std::string::npos)
        << message;
    EXPECT_NE(message.find("\"Duplicate Title\" (#32770, owner \"Vindrel\", enabled, visible)"
                           " saying \"That Title Is Already In List\""),
              std::string::npos)
        << message;
    EXPECT_NE(message.find("Ended by WM_CLOSE to its boxes"), std::string::npos) << message;
    EXPECT_FALSE(vindrel.process().waitExit(0)) << "the program was ended, not its box";
    EXPECT_EQ(FindOwnedDialog(vindrel.dialog()), nullptr) << "the box is still up";
    EXPECT_TRUE(::IsWindowEnabled(vindrel.dialog())) << "its owner is enabled again";
    EXPECT_EQ(vindrel.blockedEntries(), std::vector<std::string>{ target.title() });
}

// KillTimer returns nonzero only when the window had a timer with that id, so it serves as the
// probe in both halves. The inner block destroys the first dialog before the second one is opened.
TEST(OpenBlockerDlgTest, StopsTheSweepTimerUnlessTheTestAsksForIt)
{
    {
        OpenBlockerDlg stopped;
        EXPECT_FALSE(::KillTimer(stopped.hwnd(), SWEEP_TIMER_ID)) << "the timer was left running";
    }
    OpenBlockerDlg running(SweepTimer::Running);
    // The probe also stops the timer it finds, so no sweep tick follows from it.
    EXPECT_TRUE(::KillTimer(running.hwnd(), SWEEP_TIMER_ID)) << "the dialog's own timer was stopped";
}
