// The scan, the blocked list and the sweep, driven through a real main dialog, with real
// top-level windows as the desktop it works on. Titles of our own windows start with "VxBlk "
// so that windows of other processes on the desktop cannot change a verdict; where a title
// must be exact (the skipped texts), counts are compared with a baseline taken first.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/CloseBound.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/HungTarget.h"
#include "tests/support/MessageBoxWatcher.h"
#include "tests/support/ModalGuard.h"
#include "tests/support/Pump.h"
#include "tests/support/SentRecorder.h"
#include "tests/support/TestWindow.h"
#include "tests/support/Widths.h"

using namespace vtest;

namespace {

constexpr char kPrefix[] = "VxBlk ";
// The platform counts a window's thread hung once it has fetched no message for 5 s.
constexpr DWORD kHungAfterMs = 5000;
// A tick that sends nothing that waits, or sends only to a target known to be hung. One that
// waited on a target would take the whole close bound; half of it leaves room for load.
constexpr DWORD kQuickTickMs = kCloseBoundMs / 2;

std::vector<std::string> Mine(const std::vector<std::string>& entries)
{
    return WithPrefix(entries, kPrefix);
}

DWORD TimedTick(HWND dialog, UINT timerId = SWEEP_TIMER_ID)
{
    const DWORD start = ::GetTickCount();
    SendTick(dialog, timerId);
    return ::GetTickCount() - start;
}

// The scan reads every top-level window's title; for a window of this process that read is a
// WM_GETTEXT message, which the sweep's lookup never sends. So a probe window counts rebuilds.
size_t TitleReads(const TestWindow& probe)
{
    return probe.received(WM_GETTEXT).size();
}

long LastTitleRead(const TestWindow& probe)
{
    const std::vector<Received> reads = probe.received(WM_GETTEXT);
    return reads.empty() ? 0 : reads.back().sequence;
}

std::vector<long> CloseSequences(const TestWindow& window)
{
    std::vector<long> sequences;
    for (const Received& r : window.closeCommandsReceived())
        sequences.push_back(r.sequence);
    return sequences;
}

std::string Padded(const std::string& start, size_t length)
{
    std::string title = start;
    for (char c = 'a'; title.size() < length; c = c == 'z' ? 'a' : static_cast<char>(c + 1))
        title += c;
    return title;
}

// Should a tick not return (a sweep that waits without bound), a watchdog frees it after this,
// so that the test fails on its time bound instead of holding the whole run.
constexpr DWORD kRescueAfterMs = 20000;

// A tick that must wait out one close bound, and no more, is timed on a fresh target up to
// this many times until one is within its allowance: a stall of the machine holds one tick
// for seconds now and then, while a sweep that waits twice, or without a bound, is over it
// every time.
constexpr int kBoundAttempts = 3;

// Runs attempt (a fresh target set up, its tick timed) until a tick is within allowedMs, at
// most kBoundAttempts times, and returns each attempt's time.
std::vector<DWORD> TimedUntilWithin(DWORD allowedMs, const std::function<DWORD()>& attempt)
{
    std::vector<DWORD> times;
    do {
        times.push_back(attempt());
    } while (times.back() > allowedMs && times.size() < static_cast<size_t>(kBoundAttempts));
    return times;
}

std::string Listed(const std::vector<DWORD>& times)
{
    std::string text;
    for (DWORD ms : times)
        text += (text.empty() ? "" : ", ") + std::to_string(ms) + " ms";
    return text;
}

class BlockingTest : public testing::Test {
protected:
    void Block(const std::string& title) { dlg.dlg.m_blockedList.AddString(title.c_str()); }

    // What may be added to the close bound: four times what a sweep costs here and now with
    // nothing to wait for (a lookup, one command to a window that goes at once, one rebuild),
    // and never less than the least margin.
    DWORD SweepMarginMs(const std::function<DWORD()>& tickMs)
    {
        const std::string title = "VxBlk reference";
        Block(title);
        TestWindow closing({ title });
        const DWORD referenceMs = tickMs();
        EXPECT_FALSE(closing.exists()) << "the reference sweep closed its window";
        dlg.dlg.m_blockedList.DeleteString(dlg.dlg.m_blockedList.FindStringExact(-1, title.c_str()));
        return std::max<DWORD>(kLeastSweepMarginMs, 4 * referenceMs);
    }

    OpenBlockerDlg dlg;
};

// ---- The open-window scan ----

enum class Kind { TopLevel, Hidden, Minimised, ToolWindow, Child, OwnedPopup };

struct ScanCase {
    const char* what;
    std::string title;
    Kind kind;
    int copies;
    std::string listedAs;
    int listed;  // entries equal to listedAs that these windows add
};

TEST_F(BlockingTest, ScanListsVisibleTopLevelTitlesExceptTheThreeSkippedTexts)
{
    const std::string title149 = Padded("VxBlk full ", 149);
    const std::string title150 = Padded("VxBlk cut150 ", 150);
    const std::string title200 = Padded("VxBlk cut200 ", 200);
    const ScanCase cases[] = {
        { "empty title", "", Kind::TopLevel, 1, "", 0 },
        { "own caption", "Vindrel", Kind::TopLevel, 1, "Vindrel", 0 },
        { "own caption, lower case", "vindrel", Kind::TopLevel, 1, "vindrel", 1 },
        { "own caption, upper case", "VINDREL", Kind::TopLevel, 1, "VINDREL", 1 },
        { "own caption, trailing space", "Vindrel ", Kind::TopLevel, 1, "Vindrel ", 1 },
        { "desktop shell", "Program Manager", Kind::TopLevel, 1, "Program Manager", 0 },
        { "desktop shell, lower case", "program manager", Kind::TopLevel, 1, "program manager", 1 },
        { "desktop shell, upper case", "PROGRAM MANAGER", Kind::TopLevel, 1, "PROGRAM MANAGER", 1 },
        { "desktop shell, trailing space", "Program Manager ", Kind::TopLevel, 1, "Program Manager ", 1 },
        { "hidden", "VxBlk hidden", Kind::Hidden, 1, "VxBlk hidden", 0 },
        // A minimised window and a tool window still have the visible style: a user picks
        // a pop-up that was minimised, or one without a taskbar button, as any other.
        { "minimised", "VxBlk minimised", Kind::Minimised, 1, "VxBlk minimised", 1 },
        { "tool window", "VxBlk tool window", Kind::ToolWindow, 1, "VxBlk tool window", 1 },
        { "child", "VxBlk child", Kind::Child, 1, "VxBlk child", 0 },
        { "owned pop-up", "VxBlk popup", Kind::OwnedPopup, 1, "VxBlk popup", 1 },
        { "two windows, one title", "VxBlk twin", Kind::TopLevel, 2, "VxBlk twin", 2 },
        { "149 characters, whole", title149, Kind::TopLevel, 1, title149, 1 },
        { "150 characters, cut", title150, Kind::TopLevel, 1, title150.substr(0, 149), 1 },
        { "200 characters, cut", title200, Kind::TopLevel, 1, title200.substr(0, 149), 1 },
    };

    dlg.dlg.RefreshOpenWindows();
    const std::vector<std::string> baseline = dlg.openEntries();

    TestWindow owner({ "VxBlk owner" });
    std::vector<std::unique_ptr<TestWindow>> windows;
    for (const ScanCase& c : cases) {
        WindowTraits options{ c.title };
        options.visible = c.kind != Kind::Hidden;
        options.minimised = c.kind == Kind::Minimised;
        if (c.kind == Kind::ToolWindow)
            options.exStyle = WS_EX_TOOLWINDOW;
        if (c.kind == Kind::Child)
            options.parent = owner.hwnd();
        if (c.kind == Kind::OwnedPopup)
            options.owner = owner.hwnd();
        for (int i = 0; i < c.copies; ++i)
            windows.push_back(std::make_unique<TestWindow>(options));
        if (c.kind == Kind::Minimised)
            ASSERT_TRUE(::IsIconic(windows.back()->hwnd())) << "the window was shown minimised";
    }
    dlg.dlg.RefreshOpenWindows();
    const std::vector<std::string> entries = dlg.openEntries();

    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Count(entries, c.listedAs) - Count(baseline, c.listedAs), c.listed);
    }
    EXPECT_EQ(Count(entries, "VxBlk owner"), 1);
    EXPECT_EQ(Count(entries, title150), 0) << "no entry is longer than 149 characters";
    EXPECT_EQ(Count(entries, title200), 0);
}

TEST_F(BlockingTest, EntriesStandInSortedOrderNotInEnumerationOrder)
{
    // Created out of order: the enumeration gives them by z-order, newest first.
    TestWindow b({ "VxBlk sort b" });
    TestWindow c({ "VxBlk sort c" });
    TestWindow a({ "VxBlk sort a" });
    dlg.dlg.RefreshOpenWindows();
    EXPECT_EQ(Mine(dlg.openEntries()),
              (std::vector<std::string>{ "VxBlk sort a", "VxBlk sort b", "VxBlk sort c" }));
}

TEST_F(BlockingTest, ARebuildStartsFromAnEmptyListWithNothingSelected)
{
    dlg.dlg.RefreshOpenWindows();
    const std::vector<std::string> baseline = dlg.openEntries();

    auto stale = std::make_unique<TestWindow>(WindowTraits{ "VxBlk stale" });
    TestWindow hiding({ "VxBlk hiding" });
    dlg.dlg.RefreshOpenWindows();
    ASSERT_EQ(Mine(dlg.openEntries()), (std::vector<std::string>{ "VxBlk hiding", "VxBlk stale" }));

    ::SendMessageA(dlg.openList(), LB_SETCURSEL, FindEntry(dlg.openList(), "VxBlk stale"), 0);
    dlg.dlg.RefreshOpenWindows();
    EXPECT_EQ(::SendMessageA(dlg.openList(), LB_GETCURSEL, 0, 0), LB_ERR);

    // Nothing of ours passes any more: one window gone, one hidden, and new ones that never pass.
    stale.reset();
    ::ShowWindow(hiding.hwnd(), SW_HIDE);
    TestWindow hidden({ "VxBlk never shown", false });
    TestWindow child({ "VxBlk child", true, nullptr, hiding.hwnd() });
    TestWindow untitled({ "" });
    dlg.dlg.RefreshOpenWindows();
    EXPECT_EQ(dlg.openEntries(), baseline);
    EXPECT_EQ(::SendMessageA(dlg.openList(), LB_GETCURSEL, 0, 0), LB_ERR);
    // Redraw is off only during the rebuild: afterwards a change to the list repaints it.
    ::ValidateRect(dlg.openList(), nullptr);
    ::SendMessageA(dlg.openList(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("VxBlk drawn"));
    EXPECT_NE(::GetUpdateRect(dlg.openList(), nullptr, FALSE), FALSE);
}

// What the rebuild sends the open list, as the list gets it: redraw off before the list is
// emptied, every title added with redraw still off, and redraw on again after the last one.
// With redraw on, a visible list repaints at every add: it flickers, and a long rebuild is
// slow.
TEST_F(BlockingTest, ARebuildAddsEveryTitleWithTheListsRedrawOff)
{
    TestWindow a({ "VxBlk redraw a" });
    TestWindow b({ "VxBlk redraw b" });
    SentRecorder recorder(dlg.openList());
    dlg.dlg.RefreshOpenWindows();

    // The redraw switches and the changes to the content, in order, a run of adds as one step.
    std::vector<std::string> steps;
    size_t adds = 0;
    for (const CWPSTRUCT& m : recorder.seen()) {
        std::string step;
        if (m.message == WM_SETREDRAW)
            step = m.wParam ? "redraw on" : "redraw off";
        else if (m.message == LB_RESETCONTENT)
            step = "reset";
        else if (m.message == LB_ADDSTRING)
            step = "adds";
        else
            continue;
        if (m.message == LB_ADDSTRING)
            ++adds;
        if (steps.empty() || steps.back() != step)
            steps.push_back(step);
    }
    EXPECT_EQ(steps, (std::vector<std::string>{ "redraw off", "reset", "adds", "redraw on" }));
    EXPECT_EQ(adds, dlg.openEntries().size());
    EXPECT_EQ(Mine(dlg.openEntries()), (std::vector<std::string>{ "VxBlk redraw a", "VxBlk redraw b" }));
}

// ---- Blocking and unblocking ----

TEST_F(BlockingTest, PickingBlocksANewTitleAndRefusesAWholeBlockedTitleInAnyLetterCase)
{
    TestWindow alpha({ "VxBlk block Alpha" });
    TestWindow alphaUpper({ "VXBLK BLOCK ALPHA" });
    TestWindow beta({ "VxBlk block Beta" });
    TestWindow alphaStart({ "VxBlk block Alph" });
    TestWindow alphaStartUpper({ "VXBLK BLOCK AL" });
    dlg.dlg.RefreshOpenWindows();
    MessageBoxWatcher watcher(dlg.hwnd());

    struct Case {
        const char* what;
        const char* pick;  // null: the notification comes with nothing selected
        bool duplicate;
        std::vector<std::string> blocked;
    };
    const Case cases[] = {
        { "new title", "VxBlk block Alpha", false, { "VxBlk block Alpha" } },
        { "same title again", "VxBlk block Alpha", true, { "VxBlk block Alpha" } },
        { "same title, other letter case", "VXBLK BLOCK ALPHA", true, { "VxBlk block Alpha" } },
        { "nothing selected", nullptr, false, { "VxBlk block Alpha" } },
        { "second new title", "VxBlk block Beta", false, { "VxBlk block Alpha", "VxBlk block Beta" } },
        // Only a whole title is a duplicate: one that begins a blocked title is new.
        { "the start of a blocked title", "VxBlk block Alph", false,
          { "VxBlk block Alph", "VxBlk block Alpha", "VxBlk block Beta" } },
        { "the start of a blocked title, other letter case", "VXBLK BLOCK AL", false,
          { "VXBLK BLOCK AL", "VxBlk block Alph", "VxBlk block Alpha", "VxBlk block Beta" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t boxesBefore = watcher.seen().size();
        // An extent no fitting gives shows whether the refit ran.
        ::SendMessageA(dlg.blockedList(), LB_SETHORIZONTALEXTENT, 1, 0);
        const int index = c.pick != nullptr ? FindEntry(dlg.openList(), c.pick) : -1;
        if (c.pick != nullptr)
            ASSERT_GE(index, 0) << "listed by the last rebuild";
        {
            ModalGuard guard("the pick's duplicate-title box, if any, for the watcher to dismiss");
            PickEntry(dlg.openList(), index);
        }

        // The box is modal inside the handler: by now it has come and gone, or never came.
        const std::vector<MessageBoxInfo> boxes = watcher.seen();
        ASSERT_EQ(boxes.size() - boxesBefore, c.duplicate ? 1u : 0u);
        if (c.duplicate) {
            const MessageBoxInfo& box = boxes.back();
            EXPECT_EQ(box.caption, "Duplicate Title");
            EXPECT_EQ(box.text, "That Title Is Already In List");
            ASSERT_EQ(box.buttons.size(), 1u);
            EXPECT_EQ(box.buttons[0].first, IDOK);
            EXPECT_EQ(box.buttons[0].second, "OK");
            EXPECT_FALSE(box.showsIcon) << "a notice, not a warning";
        }
        EXPECT_EQ(dlg.blockedEntries(), c.blocked);
        EXPECT_EQ(HorizontalExtent(dlg.blockedList()), ExpectedBlockedExtent(dlg.hwnd(), c.blocked));
    }
}

TEST_F(BlockingTest, PickingABlockedTitleUnblocksItAtOnceAndNoSelectionUnblocksNothing)
{
    Block("VxBlk un A");
    Block("VxBlk un B");
    Block("VxBlk un C");

    ::SendMessageA(dlg.blockedList(), LB_SETHORIZONTALEXTENT, 1, 0);
    PickEntry(dlg.blockedList(), 1);
    EXPECT_EQ(dlg.blockedEntries(), (std::vector<std::string>{ "VxBlk un A", "VxBlk un C" }));
    EXPECT_EQ(::SendMessageA(dlg.blockedList(), LB_GETCURSEL, 0, 0), LB_ERR);
    EXPECT_EQ(HorizontalExtent(dlg.blockedList()), ExpectedBlockedExtent(dlg.hwnd(), dlg.blockedEntries()));

    ::SendMessageA(dlg.blockedList(), LB_SETHORIZONTALEXTENT, 1, 0);
    PickEntry(dlg.blockedList(), -1);
    EXPECT_EQ(dlg.blockedEntries(), (std::vector<std::string>{ "VxBlk un A", "VxBlk un C" }));
    EXPECT_NE(HorizontalExtent(dlg.blockedList()), 1) << "refitted";
}

// ---- The close sweep ----

TEST_F(BlockingTest, ATickWithNothingToCloseSendsNothingAndLeavesTheOpenList)
{
    struct Case {
        const char* what;
        std::vector<std::string> blocked;
    };
    const Case cases[] = {
        { "empty blocked list", {} },
        { "no blocked title matches", { "VxBlk nobody a", "VxBlk nobody b" } },
    };
    TestWindow probe({ "VxBlk probe", true, nullptr, nullptr, OnClose::Refuse });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& title : c.blocked)
            Block(title);
        auto leaving = std::make_unique<TestWindow>(WindowTraits{ "VxBlk leaving" });
        dlg.dlg.RefreshOpenWindows();
        const std::vector<std::string> before = dlg.openEntries();
        leaving.reset();
        TestWindow late({ "VxBlk late", true, nullptr, nullptr, OnClose::Refuse });
        const size_t reads = TitleReads(probe);

        EXPECT_LT(TimedTick(dlg.hwnd()), kQuickTickMs);
        EXPECT_EQ(dlg.openEntries(), before) << "not rebuilt";
        EXPECT_EQ(TitleReads(probe), reads) << "not rebuilt";
        EXPECT_EQ(late.closeCommands(), 0);
        EXPECT_EQ(probe.closeCommands(), 0);
        dlg.dlg.m_blockedList.ResetContent();
    }
}

TEST_F(BlockingTest, AMatchInOtherLetterCaseAndAHiddenMatchAreClosed)
{
    Block("VxBlk case match");
    Block("VxBlk hidden match");
    TestWindow cased({ "VXBLK Case MATCH" });
    TestWindow hidden({ "VxBlk hidden match", false });
    TestWindow bystander({ "VxBlk bystander", true, nullptr, nullptr, OnClose::Refuse });

    SendTick(dlg.hwnd());
    // The command is synchronous: both are gone before the tick returns, and the rebuild
    // that followed them no longer shows the visible one.
    EXPECT_FALSE(cased.exists());
    EXPECT_FALSE(hidden.exists());
    EXPECT_EQ(Mine(dlg.openEntries()), (std::vector<std::string>{ "VxBlk bystander" }));
    EXPECT_EQ(bystander.closeCommands(), 0);
    EXPECT_EQ(dlg.blockedEntries(),
              (std::vector<std::string>{ "VxBlk case match", "VxBlk hidden match" }))
        << "a closed window's title stays blocked";
}

TEST_F(BlockingTest, TwoWindowsWithOneTitleCloseOnTwoSuccessiveTicks)
{
    Block("VxBlk twin");
    TestWindow first({ "VxBlk twin" });
    TestWindow second({ "VxBlk twin" });

    SendTick(dlg.hwnd());
    EXPECT_EQ(first.exists() + second.exists(), 1) << "one lookup per title per tick";
    EXPECT_EQ(Count(dlg.openEntries(), "VxBlk twin"), 1);
    SendTick(dlg.hwnd());
    EXPECT_FALSE(first.exists());
    EXPECT_FALSE(second.exists());
    EXPECT_EQ(Count(dlg.openEntries(), "VxBlk twin"), 0);
}

TEST_F(BlockingTest, RefusingWindowsGetTheCommandAtEveryTickEachFollowedByARebuild)
{
    Block("VxBlk refuse A");
    Block("VxBlk refuse B");
    Block("VxBlk refuse nobody");
    TestWindow a({ "VxBlk refuse A", true, nullptr, nullptr, OnClose::Refuse });
    TestWindow b({ "VxBlk refuse B", true, nullptr, nullptr, OnClose::Refuse });
    TestWindow probe({ "VxBlk probe" });
    dlg.dlg.RefreshOpenWindows();

    for (int tick = 1; tick <= 3; ++tick) {
        SCOPED_TRACE(testing::Message() << "tick " << tick);
        const std::string arrivalTitle = "VxBlk arrived " + std::to_string(tick);
        TestWindow arrival({ arrivalTitle });
        const size_t reads = TitleReads(probe);

        SendTick(dlg.hwnd());
        const std::vector<long> toA = CloseSequences(a);
        const std::vector<long> toB = CloseSequences(b);
        ASSERT_EQ(toA.size(), static_cast<size_t>(tick));
        ASSERT_EQ(toB.size(), static_cast<size_t>(tick));
        EXPECT_EQ(TitleReads(probe) - reads, 2u) << "one rebuild per command, none for no match";
        // In list order: A's command, a rebuild, B's command, a rebuild.
        const std::vector<Received> readsNow = probe.received(WM_GETTEXT);
        const long firstRead = readsNow[readsNow.size() - 2].sequence;
        EXPECT_LT(toA.back(), firstRead);
        EXPECT_LT(firstRead, toB.back());
        EXPECT_LT(toB.back(), LastTitleRead(probe));
        EXPECT_EQ(Count(dlg.openEntries(), arrivalTitle), 1) << "the rebuilt list shows it";
        EXPECT_TRUE(a.exists());
        EXPECT_TRUE(b.exists());
    }
}

// A window that takes 3 s over its Close command is slow, not hung (the platform calls it
// hung after 5 s without a message fetched): the sweep waits for it before it sends the next
// title's command, so a bound shorter than that window's time fails here. Meanwhile the dialog
// answers what another thread or program sends it (a broadcast, a read of its title): a wait
// that took no sent messages would hold every such sender until the slow window was done.
TEST_F(BlockingTest, ASlowTargetHoldsTheSweepUntilItHasClosedWhileTheDialogAnswersOthers)
{
    constexpr DWORD kSlowCloseMs = 3000;
    Block("VxBlk slow");
    Block("VxBlk slow zafter");  // after the slow one in list order
    TestWindow slow({ "VxBlk slow", true, nullptr, nullptr, OnClose::BusyThenClose, kSlowCloseMs });
    TestWindow after({ "VxBlk slow zafter" });

    // Sent from another thread as soon as the slow window has its command, so while the
    // sweep waits on it; each wait gives up within its own bound.
    bool commandSeen = false;
    bool answered = false;
    DWORD sentAt = 0;
    DWORD answeredAt = 0;
    long answeredSequence = 0;
    std::atomic<bool> senderDone{ false };
    std::thread sender([&] {
        commandSeen = WaitFor([&] { return slow.closeCommands() > 0; }, kRescueAfterMs);
        if (commandSeen) {
            sentAt = ::GetTickCount();
            DWORD_PTR ignored;
            answered = ::SendMessageTimeoutA(dlg.hwnd(), WM_NULL, 0, 0, SMTO_NORMAL, kRescueAfterMs, &ignored) != 0;
            answeredAt = ::GetTickCount();
            answeredSequence = NextSequence();
        }
        senderDone = true;
    });
    SendTick(dlg.hwnd());
    // Pumped meanwhile: a send that comes only after the tick is answered here.
    PumpUntil([&] { return senderDone.load(); }, 2 * kRescueAfterMs + 1000);
    sender.join();

    ASSERT_TRUE(slow.waitDestroyed(2 * kSlowCloseMs)) << "the slow window closed";
    const std::vector<Received> toSlow = slow.closeCommandsReceived();
    const std::vector<Received> slowGone = slow.received(WM_DESTROY);
    const std::vector<Received> toAfter = after.closeCommandsReceived();
    ASSERT_EQ(toSlow.size(), 1u);
    ASSERT_EQ(toAfter.size(), 1u) << "the same sweep went on to the next title";
    const DWORD heldMs = slowGone[0].tickCount - toSlow[0].tickCount;
    EXPECT_LT(slowGone[0].sequence, toAfter[0].sequence)
        << "the next title's command came " << toAfter[0].tickCount - toSlow[0].tickCount
        << " ms after the slow window's, which took " << heldMs << " ms";
    EXPECT_FALSE(after.exists());

    ASSERT_TRUE(commandSeen) << "the slow window got its command within " << kRescueAfterMs << " ms";
    ASSERT_TRUE(answered) << "the dialog answered the WM_NULL sent to it within " << kRescueAfterMs << " ms";
    const DWORD answerMs = answeredAt - sentAt;
    EXPECT_LT(answeredSequence, slowGone[0].sequence)
        << "the dialog answered only once the slow window had gone: after " << answerMs
        << " ms, sent " << sentAt - toSlow[0].tickCount << " ms into its " << heldMs << " ms";
    // Half of the wait this sweep showed: far above an answer's milliseconds, and far below
    // what a sender held for the rest of the wait is kept.
    EXPECT_LT(answerMs, heldMs / 2) << "the slow window held the sweep " << heldMs << " ms";
    std::printf("slow target held the sweep %lu ms; the dialog answered in %lu ms\n", heldMs, answerMs);
}

TEST_F(BlockingTest, ATimerMessageWithAnyIdSweeps)
{
    const UINT ids[] = { 0, 2, 0xBEEF };
    for (UINT id : ids) {
        SCOPED_TRACE(testing::Message() << "timer id " << id);
        const std::string title = "VxBlk timer " + std::to_string(id);
        Block(title);
        TestWindow target({ title });
        SendTick(dlg.hwnd(), id);
        EXPECT_FALSE(target.exists());
    }
}

// A message-only window on the dialog's thread. A message posted to it after a tick is taken
// only when the thread is back in its message loop, which is when the dialog can answer its
// user again. (A tick that is sent shows only when the sweep returns: while the sweep waits in
// its own send, the thread still handles messages that other threads send it.)
class QueueProbe {
public:
    QueueProbe()
    {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = &QueueProbe::WndProc;
        wc.hInstance = ::GetModuleHandleA(nullptr);
        wc.lpszClassName = "VindrelEngQueueProbe";
        ::RegisterClassA(&wc);
        m_hwnd = ::CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                   wc.hInstance, nullptr);
        ::SetWindowLongPtrA(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~QueueProbe() { ::DestroyWindow(m_hwnd); }
    QueueProbe(const QueueProbe&) = delete;
    QueueProbe& operator=(const QueueProbe&) = delete;

    // Posts a tick as the sweep timer does, and returns how long the thread took to come
    // back to its queue.
    DWORD tickAnswerMs(HWND dialog)
    {
        m_answered = false;
        const DWORD start = ::GetTickCount();
        ::PostMessageA(dialog, WM_TIMER, SWEEP_TIMER_ID, 0);
        ::PostMessageA(m_hwnd, kProbe, 0, 0);
        PumpUntil([this] { return m_answered; }, 2 * kRescueAfterMs);
        return m_answered ? m_answeredAt - start : INFINITE;
    }

private:
    static constexpr UINT kProbe = WM_APP + 40;

    static LRESULT CALLBACK WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto* self = reinterpret_cast<QueueProbe*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA));
        if (message == kProbe && self != nullptr) {
            self->m_answered = true;
            self->m_answeredAt = ::GetTickCount();
            return 0;
        }
        return ::DefWindowProcA(hwnd, message, wParam, lParam);
    }

    HWND m_hwnd = nullptr;
    bool m_answered = false;
    DWORD m_answeredAt = 0;
};

TEST_F(BlockingTest, AHungTargetHoldsTheSweepAtMostTheBoundAndLaterTicksNotAtAll)
{
    enum class Delivery { Sent, Posted };
    struct Case {
        const char* what;
        Delivery delivery;
    };
    const Case cases[] = {
        { "sent: held until the sweep returns", Delivery::Sent },
        { "posted: held until the thread is back in its message loop", Delivery::Posted },
    };
    const std::string hungTitle = "VxBlk hung target";
    const std::string afterTitle = "VxBlk hung zafter";  // after the hung one in list order
    QueueProbe queue;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto tickMs = [&] {
            return c.delivery == Delivery::Sent ? TimedTick(dlg.hwnd()) : queue.tickAnswerMs(dlg.hwnd());
        };
        const DWORD allowedMs = kCloseBoundMs + SweepMarginMs(tickMs);
        Block(hungTitle);
        Block(afterTitle);
        TestWindow probe({ "VxBlk probe" });

        // Not yet known hung: the command waits, but no longer than its bound.
        std::unique_ptr<HungTarget> target;
        std::unique_ptr<TestWindow> afterWindow;
        size_t reads = 0;
        const std::vector<DWORD> firstMs = TimedUntilWithin(allowedMs, [&] {
            afterWindow.reset();
            target.reset();
            target = std::make_unique<HungTarget>(hungTitle);
            if (target->window() == nullptr)
                return DWORD{ 0 };
            afterWindow = std::make_unique<TestWindow>(WindowTraits{ afterTitle });
            reads = TitleReads(probe);
            Watchdog watchdog(kRescueAfterMs, [&] { target->release(); });
            return tickMs();
        });
        HungTarget& hung = *target;
        ASSERT_NE(hung.window(), nullptr) << "the helper process showed no window: " << hung.failure();
        EXPECT_LE(firstMs.back(), allowedMs) << "each time: " << Listed(firstMs);
        TestWindow& after = *afterWindow;
        EXPECT_FALSE(after.exists()) << "the sweep went on to the next title";
        EXPECT_EQ(TitleReads(probe) - reads, 2u) << "rebuilt after each command, the unanswered one too";
        EXPECT_EQ(Mine(dlg.openEntries()), (std::vector<std::string>{ hungTitle, "VxBlk probe" }));

        // Known hung once it has fetched no message for 5 s: later ticks do not wait for it.
        ASSERT_TRUE(PumpUntil([&] { return ::IsHungAppWindow(hung.window()) != FALSE; }, 2 * kHungAfterMs));
        Watchdog watchdog(kRescueAfterMs, [&] { hung.release(); });
        for (int tick = 1; tick <= 3; ++tick) {
            SCOPED_TRACE(testing::Message() << "later tick " << tick);
            EXPECT_LT(tickMs(), kQuickTickMs);
        }
        // The sweeps ran to their end: the title is still blocked and its window still listed.
        EXPECT_EQ(dlg.blockedEntries(), (std::vector<std::string>{ hungTitle, afterTitle }));
        EXPECT_GE(IndexOf(dlg.openEntries(), hungTitle), 0);
        std::printf("%s: first tick %s (allowed %lu ms)\n", c.what, Listed(firstMs).c_str(), allowedMs);
        dlg.dlg.m_blockedList.ResetContent();
    }
}

TEST_F(BlockingTest, ATargetAskingItsOwnQuestionDoesNotDeadlockTheSweep)
{
    const DWORD allowedMs = kCloseBoundMs + SweepMarginMs([&] { return TimedTick(dlg.hwnd()); });
    Block("VxBlk asking");
    std::unique_ptr<TestWindow> window;

    // Its question is up inside its handling of the command: the command waits out its bound.
    // The rescue answers No, which leaves the window as it was.
    const auto answerNo = [&] {
        if (HWND box = FindOwnedDialog(window->hwnd()))
            ::PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED), 0);
    };
    const std::vector<DWORD> firstMs = TimedUntilWithin(allowedMs, [&] {
        if (window) {
            // The question of an attempt over its allowance is answered before its window goes.
            answerNo();
            PumpUntil([&] { return FindOwnedDialog(window->hwnd()) == nullptr; }, 5000);
        }
        window = std::make_unique<TestWindow>(WindowTraits{ "VxBlk asking", true, nullptr, nullptr, OnClose::AskOnWmClose });
        Watchdog watchdog(kRescueAfterMs, answerNo);
        return TimedTick(dlg.hwnd());
    });
    TestWindow& asking = *window;
    EXPECT_LE(firstMs.back(), allowedMs) << "each time: " << Listed(firstMs);
    EXPECT_NE(FindOwnedDialog(asking.hwnd()), nullptr);
    EXPECT_GE(Count(dlg.openEntries(), "Question"), 1) << "rebuilt with the question listed";

    // While the question is up the window is disabled, and the command returns at once.
    {
        Watchdog watchdog(kRescueAfterMs, answerNo);
        EXPECT_LT(TimedTick(dlg.hwnd()), kQuickTickMs);
    }
    EXPECT_EQ(asking.closeCommands(), 2);
    EXPECT_TRUE(asking.exists());

    MessageBoxWatcher watcher(asking.hwnd(), IDYES);
    ASSERT_TRUE(watcher.waitSeen(1, 5000));
    EXPECT_EQ(watcher.seen().front().caption, "Question");
    EXPECT_TRUE(asking.waitDestroyed(5000));
    EXPECT_LT(TimedTick(dlg.hwnd()), kQuickTickMs);
    EXPECT_EQ(watcher.seen().size(), 1u) << "one question, however many commands";
}

}  // namespace
