// Programs that nobody here wrote, as targets: Wine's own notepad and clock, started in the
// same prefix, are listed, blocked by a pick and closed by a sweep; notepad holding unsaved
// text asks its question, and Vindrel stays responsive meanwhile.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/CloseBound.h"
#include "tests/support/Lists.h"
#include "tests/support/Pump.h"
#include "tests/support/RunningVindrel.h"
#include "tests/support/WindowNames.h"

using namespace vtest;

namespace {

struct RealProgram {
    const char* commandLine;
    const char* windowClass;  // of its main window, as Wine's program registers it
};

const RealProgram kNotepad = { "notepad.exe", "Notepad" };
const RealProgram kClock = { "clock.exe", "CLClass" };

// A real program started for the test, with its main window found by process id.
struct Started {
    explicit Started(const RealProgram& program)
        : process(program.commandLine),
          window(process.started()
                     ? WaitForWindowOf(process.pid(), program.windowClass, nullptr, 10000)
                     : nullptr),
          title(window != nullptr ? WindowTitle(window) : std::string())
    {
    }

    ChildProcess process;
    HWND window;
    std::string title;
};

}  // namespace

TEST(RealProgramsEndToEnd, NotepadAndClockAreListedBlockedByAPickAndClosedByASweep)
{
    const RealProgram programs[] = { kNotepad, kClock };
    std::vector<std::unique_ptr<Started>> started;
    for (const RealProgram& program : programs) {
        started.push_back(std::make_unique<Started>(program));
        ASSERT_NE(started.back()->window, nullptr) << program.commandLine << " showed no window";
        ASSERT_FALSE(started.back()->title.empty());
    }

    RunningVindrel vindrel;
    ASSERT_TRUE(vindrel.running());
    vindrel.rescan();
    std::vector<std::string> titles;
    for (const auto& program : started) {
        SCOPED_TRACE(program->title);
        ASSERT_TRUE(vindrel.pickOpen(program->title)) << "not in the open list";
        titles.push_back(program->title);
    }
    std::sort(titles.begin(), titles.end());
    EXPECT_EQ(vindrel.blockedEntries(), titles);

    vindrel.tick();
    for (const auto& program : started) {
        SCOPED_TRACE(program->title);
        EXPECT_TRUE(program->process.waitExit(5000)) << "the Close command did not end it";
        EXPECT_EQ(FindEntry(vindrel.openList(), program->title), -1);
    }
    EXPECT_EQ(vindrel.blockedEntries(), titles);
}

TEST(RealProgramsEndToEnd, NotepadAskingAboutUnsavedTextDoesNotHoldVindrel)
{
    Started notepad(kNotepad);
    ASSERT_NE(notepad.window, nullptr);
    HWND edit = ::FindWindowExA(notepad.window, nullptr, "Edit", nullptr);
    ASSERT_NE(edit, nullptr);
    ::SendMessageA(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("words nobody saved"));
    ASSERT_NE(::SendMessageA(edit, EM_GETMODIFY, 0, 0), 0) << "the typed text left notepad unmodified";

    RunningVindrel vindrel;
    ASSERT_TRUE(vindrel.running());
    // A rebuild, timed: what the sweep adds to its wait follows how fast this machine runs now.
    const DWORD rescanAt = ::GetTickCount();
    vindrel.rescan();
    const DWORD marginMs = std::max<DWORD>(kLeastSweepMarginMs, 4 * (::GetTickCount() - rescanAt));
    ASSERT_TRUE(vindrel.pickOpen(notepad.title));

    // Posted, as the timer's own tick is: this thread stays free to watch.
    const DWORD tickAt = ::GetTickCount();
    ::PostMessageA(vindrel.dialog(), WM_TIMER, 1, 0);
    HWND question = WaitForWindowOf(notepad.process.pid(), "#32770", nullptr, 5000);
    ASSERT_NE(question, nullptr) << "notepad did not ask about its unsaved text";

    DWORD_PTR answer = 0;
    EXPECT_NE(::SendMessageTimeoutA(vindrel.dialog(), WM_NULL, 0, 0, SMTO_NORMAL, 7000, &answer), 0)
        << "Vindrel does not answer while notepad asks";

    // A message posted behind the tick is handled only once the sweep has given the dialog's
    // loop back: within the 5 s close bound and the margin. The blocked list's selection is
    // something no scan resets.
    ::PostMessageA(vindrel.blockedList(), LB_SETCURSEL, 0, 0);
    const DWORD sinceTick = ::GetTickCount() - tickAt;
    const DWORD allowedMs = kCloseBoundMs + marginMs;
    EXPECT_TRUE(WaitFor([&] { return ::SendMessageA(vindrel.blockedList(), LB_GETCURSEL, 0, 0) == 0; },
                        sinceTick < allowedMs ? allowedMs - sinceTick : 0))
        << "the sweep still holds the dialog " << ::GetTickCount() - tickAt << " ms after the tick";

    // A later tick reaches notepad again while it still asks, and does not freeze anew.
    const DWORD laterAt = ::GetTickCount();
    EXPECT_NE(::SendMessageTimeoutA(vindrel.dialog(), WM_TIMER, 1, 0, SMTO_NORMAL, 10000, &answer), 0);
    EXPECT_LT(::GetTickCount() - laterAt, kCloseBoundMs / 2) << "the later tick was held";
    EXPECT_TRUE(::IsWindow(question)) << "the question is still up";

    HWND dontSave = ::GetDlgItem(question, IDNO);
    ASSERT_NE(dontSave, nullptr) << "notepad's question has no No button";
    ::PostMessageA(dontSave, BM_CLICK, 0, 0);
    EXPECT_TRUE(notepad.process.waitExit(5000)) << "notepad did not end after Don't Save";
}
