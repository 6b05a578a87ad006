// A long day of use in a few minutes: the open list rebuilt and the blocked list refitted tens of
// thousands of times, as ticks and activation changes do over a day. Every rebuild and
// refit makes and frees a font and a display context per title, so a leak of either would
// pile up here; the widths and the counts of the process's GDI and USER objects show it.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/reliability/GuiObjects.h"
#include "tests/reliability/Titles.h"
#include "tests/reliability/WindowCrowd.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/Pump.h"

namespace {

constexpr int kRebuilds = 20000;
constexpr int kRefits = 20000;
constexpr int kWindows = 50;
// Room for objects made once, on first use, by the platform; a leak of one object per
// rebuild or refit would show as thousands.
constexpr long kSlack = 8;

// The count probe must see objects come and go, or a flat count would prove nothing.
TEST(GuiObjectCountTest, SeesObjectsBeingMadeAndFreed)
{
    // A thread's first window brings the platform's own helper windows with it.
    HWND keeper = ::CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    const reltest::GuiObjectCount before = reltest::CountGuiObjects();
    std::vector<HBRUSH> brushes;
    for (int i = 0; i < 16; ++i)
        brushes.push_back(::CreateSolidBrush(RGB(i, 0, 0)));
    std::vector<HWND> windows;
    for (int i = 0; i < 3; ++i)
        windows.push_back(::CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr));
    HMENU menu = ::CreatePopupMenu();
    const reltest::GuiObjectCount during = reltest::CountGuiObjects();
    for (HBRUSH brush : brushes)
        ::DeleteObject(brush);
    for (HWND window : windows)
        ::DestroyWindow(window);
    ::DestroyMenu(menu);
    const reltest::GuiObjectCount after = reltest::CountGuiObjects();
    ::DestroyWindow(keeper);

    EXPECT_EQ(during.gdi - before.gdi, 16);
    EXPECT_EQ(during.user - before.user, 4);
    EXPECT_EQ(after.gdi, before.gdi);
    EXPECT_EQ(after.user, before.user);
}

// The open list's range as its rule gives it from the entries it holds: the width of the
// last entry, in list order, wider than the list's client area, or 0.
int ExpectedOpenExtent(HWND dialog, const std::vector<std::string>& entries, int clientWidth)
{
    int extent = 0;
    for (const std::string& entry : entries) {
        const int width = reltest::ExpectedTitleWidth(dialog, entry);
        if (width > clientWidth)
            extent = width;
    }
    return extent;
}

int ExpectedBlockedExtent(HWND dialog, const std::vector<std::string>& entries)
{
    int extent = 0;
    for (const std::string& entry : entries)
        extent = std::max(extent, reltest::ExpectedTitleWidth(dialog, entry));
    return extent;
}

// The windows belong to the test's own thread: a title read from another thread's window
// costs a thread switch under Wine (about 170 microseconds), which would make the run
// last many minutes while proving nothing more about the dialog.
class LongRunTest : public testing::Test {
protected:
    LongRunTest()
        : m_prefix(reltest::UniquePrefix("run")), m_crowd(MakeTitles(m_prefix), 0)
    {
    }

    // All narrower than the list: a title that does not fit makes every rebuild hide and
    // show the list's horizontal scroll bar, which costs the platform about 15 ms a time and
    // would stretch the run to many minutes. The open list's fitting is checked after the
    // run with a window that does not fit.
    static std::vector<std::string> MakeTitles(const std::string& prefix)
    {
        std::vector<std::string> titles;
        for (int i = 0; i < kWindows; ++i)
            titles.push_back(prefix + "item " + std::to_string(10 + i));
        return titles;
    }

    void ExpectWidthsRight(const char* when, size_t listed)
    {
        SCOPED_TRACE(when);
        HWND open = m_dlg.openList();
        // The rebuild takes the client width while the list is empty, before a vertical
        // scroll bar can narrow it.
        RECT client;
        ::GetClientRect(open, &client);
        int clientWidth = client.right;
        if (::GetWindowLongA(open, GWL_STYLE) & WS_VSCROLL)
            clientWidth += ::GetSystemMetrics(SM_CXVSCROLL);
        const std::vector<std::string> openEntries = m_dlg.openEntries();
        EXPECT_EQ(::SendMessageA(open, LB_GETHORIZONTALEXTENT, 0, 0),
                  ExpectedOpenExtent(m_dlg.hwnd(), openEntries, clientWidth));
        EXPECT_EQ(::SendMessageA(m_dlg.blockedList(), LB_GETHORIZONTALEXTENT, 0, 0),
                  ExpectedBlockedExtent(m_dlg.hwnd(), m_dlg.blockedEntries()));
        EXPECT_EQ(reltest::WithPrefix(openEntries, m_prefix).size(), listed);
    }

    void Pick(const std::string& title)
    {
        const int index = reltest::IndexOf(m_dlg.openEntries(), title);
        ASSERT_GE(index, 0) << title;
        vtest::PickEntry(m_dlg.openList(), index);
    }

    std::string m_prefix;
    reltest::WindowCrowd m_crowd;
    vtest::OpenBlockerDlg m_dlg;
};

TEST_F(LongRunTest, ManyRebuildsAndRefitsKeepWidthsRightAndHoldNoMoreObjects)
{
    ASSERT_EQ(m_crowd.created(), static_cast<size_t>(kWindows));
    // Its ticks would close the blocked windows halfway; the sweep is not what runs long here.
    ::KillTimer(m_dlg.hwnd(), SWEEP_TIMER_ID);
    m_dlg.dlg.RefreshOpenWindows();
    for (const char* which : { "item 10", "item 33", "item 47", "item 59" })
        Pick(m_prefix + which);
    ASSERT_EQ(reltest::WithPrefix(m_dlg.blockedEntries(), m_prefix).size(), 4u);
    ExpectWidthsRight("before the run", kWindows);

    // Whatever the platform makes once, on first use, is made before the count is taken.
    for (int i = 0; i < 100; ++i) {
        m_dlg.dlg.RefreshOpenWindows();
        m_dlg.dlg.FitBlockedListWidth();
    }
    vtest::PumpPending();
    const reltest::GuiObjectCount before = reltest::CountGuiObjects();

    const DWORD start = ::GetTickCount();
    for (int i = 0; i < std::max(kRebuilds, kRefits); ++i) {
        if (i < kRebuilds)
            m_dlg.dlg.RefreshOpenWindows();
        if (i < kRefits)
            m_dlg.dlg.FitBlockedListWidth();
        if (i % 500 == 0)
            vtest::PumpPending();
    }
    const DWORD elapsed = ::GetTickCount() - start;
    vtest::PumpPending();
    const reltest::GuiObjectCount after = reltest::CountGuiObjects();
    std::printf("%d rebuilds of %d+ windows and %d refits: %lu ms; GDI objects %ld -> %ld, USER %ld -> %ld\n",
                kRebuilds, kWindows, kRefits, elapsed, before.gdi, after.gdi, before.user, after.user);

    ASSERT_TRUE(::IsWindow(m_dlg.hwnd()));
    DWORD_PTR answer = 0;
    EXPECT_NE(::SendMessageTimeoutA(m_dlg.hwnd(), WM_NULL, 0, 0, SMTO_NORMAL, 2000, &answer), 0);
    ExpectWidthsRight("after the run", kWindows);
    {
        reltest::WindowCrowd wide({ m_prefix + "wide " + std::string(60, 'W') }, 0);
        m_dlg.dlg.RefreshOpenWindows();
        ExpectWidthsRight("after the run, with a title that does not fit", kWindows + 1);
        EXPECT_GT(::SendMessageA(m_dlg.openList(), LB_GETHORIZONTALEXTENT, 0, 0), 0);
    }
    EXPECT_LE(after.gdi, before.gdi + kSlack) << "GDI objects held grew over the run";
    EXPECT_LE(after.user, before.user + kSlack) << "USER objects held grew over the run";
    // And the handle tables still have room: a fresh font can be made.
    HFONT fresh = ::CreateFontA(-10, 0, 0, 0, 0, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
    EXPECT_NE(fresh, nullptr);
    ::DeleteObject(fresh);
}

}  // namespace
