// A long day of use in a few minutes: the open list rebuilt and the blocked list refitted tens of
// thousands of times, as ticks and activation changes do over a day. Every rebuild and
// refit makes and frees a font and a display context per title, and strings for the titles,
// so a leak of any would pile up here; the widths, the counts of the process's GDI and USER
// objects and of its heaps' blocks, and its private bytes show it.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/reliability/GuiObjects.h"
#include "tests/reliability/HeapBlocks.h"
#include "tests/reliability/Titles.h"
#include "tests/reliability/WindowCrowd.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/PrivateBytes.h"
#include "tests/support/Pump.h"
#include "tests/support/Widths.h"

namespace {

constexpr int kRebuilds = 20000;
constexpr int kRefits = 20000;
constexpr int kWindows = 50;
// Room for objects made once, on first use, by the platform; a leak of one object per
// rebuild or refit would show as thousands.
constexpr long kSlack = 8;
// Private bytes are read at the ends of stretches of the run. A leak adds to every stretch,
// while memory taken once, whenever in the run, adds to one; so the run's growth is judged
// by its steadier stretches, the largest few set aside.
constexpr int kStretches = 10;
constexpr size_t kStretchesSetAside = 2;

// What the run grew by, as its stretches but the largest few show it: the rest scaled up
// to stand for all of them.
long long SteadyGrowth(std::vector<long long> stretches, size_t setAside)
{
    std::sort(stretches.begin(), stretches.end());
    const size_t kept = stretches.size() - setAside;
    long long growth = 0;
    for (size_t i = 0; i < kept; ++i)
        growth += stretches[i];
    return growth * static_cast<long long>(stretches.size()) / static_cast<long long>(kept);
}

std::string InKiB(const std::vector<long long>& bytes)
{
    std::string text;
    for (long long each : bytes)
        text += (text.empty() ? "" : " ") + std::to_string(each / 1024);
    return text;
}

// The count probe must see objects come and go, or a flat count would prove nothing. Menus
// have no owner to tell them by, so another process of the session that makes or frees one
// meanwhile (its start-up, on a loaded machine) moves the count: a reading that is off is
// taken again, up to three times, while a probe that does not see objects is off every time.
TEST(GuiObjectCountTest, SeesObjectsBeingMadeAndFreed)
{
    // A thread's first window brings the platform's own helper windows with it.
    HWND keeper = ::CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    struct Reading {
        long gdiMade, userMade, gdiLeft, userLeft;
        bool operator==(const Reading& o) const
        {
            return gdiMade == o.gdiMade && userMade == o.userMade && gdiLeft == o.gdiLeft && userLeft == o.userLeft;
        }
    };
    const Reading expected = { 16, 4, 0, 0 };
    // Made and left over: what 16 brushes, 3 windows and a menu add, and what is left once
    // they are freed.
    const auto read = [] {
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
        return Reading{ during.gdi - before.gdi, during.user - before.user,
                        after.gdi - before.gdi, after.user - before.user };
    };
    std::vector<Reading> readings;
    for (int attempt = 0; attempt < 3; ++attempt) {
        readings.push_back(read());
        if (readings.back() == expected)
            break;
    }
    ::DestroyWindow(keeper);

    std::string seen;
    for (const Reading& r : readings)
        seen += " [made " + std::to_string(r.gdiMade) + " GDI, " + std::to_string(r.userMade) +
                " USER; left " + std::to_string(r.gdiLeft) + " GDI, " + std::to_string(r.userLeft) + " USER]";
    const Reading& last = readings.back();
    EXPECT_EQ(last.gdiMade, expected.gdiMade) << "readings:" << seen;
    EXPECT_EQ(last.userMade, expected.userMade) << "readings:" << seen;
    EXPECT_EQ(last.gdiLeft, expected.gdiLeft) << "readings:" << seen;
    EXPECT_EQ(last.userLeft, expected.userLeft) << "readings:" << seen;
}

// The windows belong to the test's own thread: a title read from another thread's window
// costs a thread switch under Wine, which would make the run many times longer while
// proving nothing more about the dialog.
class LongRunTest : public testing::Test {
protected:
    LongRunTest()
        : m_prefix(reltest::UniquePrefix("run")), m_crowd(MakeTitles(m_prefix), 0)
    {
    }

    // All narrower than the list: a title that does not fit makes every rebuild hide and
    // show the list's horizontal scroll bar, a repaint that would dwarf the rebuild itself.
    // The open list's fitting is checked after the run with a window that does not fit.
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
        const std::vector<std::string> openEntries = m_dlg.openEntries();
        EXPECT_EQ(vtest::HorizontalExtent(open),
                  vtest::ExpectedOpenExtent(m_dlg.hwnd(), openEntries, vtest::EmptyListClientWidth(open)));
        EXPECT_EQ(vtest::HorizontalExtent(m_dlg.blockedList()),
                  vtest::ExpectedBlockedExtent(m_dlg.hwnd(), m_dlg.blockedEntries()));
        EXPECT_EQ(vtest::WithPrefix(openEntries, m_prefix).size(), listed);
    }

    void Pick(const std::string& title)
    {
        const int index = vtest::IndexOf(m_dlg.openEntries(), title);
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
    m_dlg.dlg.RefreshOpenWindows();
    for (const char* which : { "item 10", "item 33", "item 47", "item 59" })
        Pick(m_prefix + which);
    ASSERT_EQ(vtest::WithPrefix(m_dlg.blockedEntries(), m_prefix).size(), 4u);
    ExpectWidthsRight("before the run", kWindows);

    // Whatever the platform makes once, on first use, is made before the count is taken.
    for (int i = 0; i < 100; ++i) {
        m_dlg.dlg.RefreshOpenWindows();
        m_dlg.dlg.FitBlockedListWidth();
    }
    vtest::PumpPending();
    const reltest::GuiObjectCount before = reltest::CountGuiObjects();
    const reltest::HeapBlockCount heapBefore = reltest::CountHeapBlocks();
    const long long privateBefore = vtest::PrivateBytes();

    // The heaps are counted halfway as well: by then a block kept at every rebuild has taken up
    // whatever room the heap had, so in the second half each such block adds room of its own.
    reltest::HeapBlockCount heapHalfway;
    std::vector<long long> stretches;
    long long privateAtStretch = privateBefore;
    const DWORD start = ::GetTickCount();
    for (int i = 0; i < std::max(kRebuilds, kRefits); ++i) {
        if (i < kRebuilds)
            m_dlg.dlg.RefreshOpenWindows();
        if (i < kRefits)
            m_dlg.dlg.FitBlockedListWidth();
        if (i % 500 == 0)
            vtest::PumpPending();
        if ((i + 1) % (kRebuilds / kStretches) == 0 && i < kRebuilds) {
            vtest::PumpPending();
            const long long now = vtest::PrivateBytes();
            stretches.push_back(now - privateAtStretch);
            privateAtStretch = now;
        }
        if (i + 1 == kRebuilds / 2) {
            vtest::PumpPending();
            // The walk's own memory is no part of the stretch it falls in.
            const long long beforeWalk = vtest::PrivateBytes();
            heapHalfway = reltest::CountHeapBlocks();
            privateAtStretch += vtest::PrivateBytes() - beforeWalk;
        }
    }
    const DWORD elapsed = ::GetTickCount() - start;
    vtest::PumpPending();
    const reltest::GuiObjectCount after = reltest::CountGuiObjects();
    const reltest::HeapBlockCount heapAfter = reltest::CountHeapBlocks();
    const long long privateAfter = vtest::PrivateBytes();
    // What one block per rebuild of the second half adds, of the smallest size and of the
    // shortest title's text, where the heap has no room left for them: measured now, with the
    // heap as the run left it.
    const std::string shortestTitle = m_prefix + "item 10";
    const reltest::HeapBlockCount smallestBlocks = reltest::GrowthOfFreshBlocks(1, kRebuilds / 2);
    const reltest::HeapBlockCount titleBlocks = reltest::GrowthOfFreshBlocks(shortestTitle.size() + 1, kRebuilds / 2);
    // The text of one title per rebuild of the whole run. Private bytes must follow that much
    // memory held on fresh pages, where no room the run left in the heap can take it in.
    const long long titleText = kRebuilds * static_cast<long long>(shortestTitle.size() + 1);
    const long long titlesOnFreshPages = vtest::GrowthOfFreshPages(static_cast<size_t>(titleText));
    std::printf("%d rebuilds of %d+ windows and %d refits: %lu ms; GDI objects %ld -> %ld, USER %ld -> %ld; "
                "heap blocks %lld -> %lld -> %lld (%lld -> %lld -> %lld bytes), where %d blocks held beyond the "
                "heap's room added %lld (%lld bytes) of the smallest size, %lld (%lld bytes) of the shortest title; "
                "private bytes %lld -> %lld KiB (by stretches of %d rebuilds: %s KiB), where a title per rebuild "
                "would hold %lld KiB and as many fresh pages added %lld KiB\n",
                kRebuilds, kWindows, kRefits, elapsed, before.gdi, after.gdi, before.user, after.user,
                heapBefore.blocks, heapHalfway.blocks, heapAfter.blocks, heapBefore.bytes, heapHalfway.bytes,
                heapAfter.bytes, kRebuilds / 2, smallestBlocks.blocks, smallestBlocks.bytes, titleBlocks.blocks,
                titleBlocks.bytes, privateBefore / 1024, privateAfter / 1024, kRebuilds / kStretches,
                InKiB(stretches).c_str(), titleText / 1024, titlesOnFreshPages / 1024);

    ASSERT_TRUE(::IsWindow(m_dlg.hwnd()));
    DWORD_PTR answer = 0;
    EXPECT_NE(::SendMessageTimeoutA(m_dlg.hwnd(), WM_NULL, 0, 0, SMTO_NORMAL, 2000, &answer), 0);
    ExpectWidthsRight("after the run", kWindows);
    // Two titles that do not fit, in both orders: the wider one decides, first or last.
    const std::string wide = m_prefix + "wide " + std::string(60, 'W');
    const std::string wider = m_prefix + "wider " + std::string(80, 'W');
    struct Case {
        const char* what;
        std::vector<std::string> titles;  // in list order
        std::string widest;
    };
    const Case cases[] = {
        { "after the run, the wider over-wide title first", { "a " + wider, "b " + wide }, "a " + wider },
        { "after the run, the wider over-wide title last", { "a " + wide, "b " + wider }, "b " + wider },
    };
    for (const Case& c : cases) {
        reltest::WindowCrowd overWide(c.titles, 0);
        m_dlg.dlg.RefreshOpenWindows();
        ExpectWidthsRight(c.what, kWindows);
        EXPECT_EQ(vtest::HorizontalExtent(m_dlg.openList()), vtest::ExpectedTitleWidth(m_dlg.hwnd(), c.widest))
            << c.what;
    }
    EXPECT_LE(after.gdi, before.gdi + kSlack) << "GDI objects held grew over the run";
    EXPECT_LE(after.user, before.user + kSlack) << "USER objects held grew over the run";
    // Each reading must see all of the memory it is shown being held, or its flat figure would
    // prove nothing; then the run may add less than half of what a leak of one block, or of one
    // title's text, at every rebuild would. The heap count catches a block kept at every
    // rebuild however small it is and wherever it lands, and a block that grows at every
    // rebuild by a title's text; private bytes, a leak of memory that is no heap block.
    ASSERT_GE(heapHalfway.blocks, 0) << "a heap of the process could not be walked";
    ASSERT_GE(heapAfter.blocks, 0) << "a heap of the process could not be walked";
    ASSERT_GT(smallestBlocks.blocks, 0) << "the heap walk did not follow small blocks being held";
    ASSERT_GT(titleBlocks.bytes, 0) << "the heap walk did not follow the bytes of the blocks being held";
    EXPECT_LT(2 * (heapAfter.blocks - heapHalfway.blocks), smallestBlocks.blocks)
        << "the heaps' busy blocks grew over the second half of the run by " << heapAfter.blocks - heapHalfway.blocks
        << ", half of what a leak of one block per rebuild would add or more";
    EXPECT_LT(2 * (heapAfter.bytes - heapHalfway.bytes), titleBlocks.bytes)
        << "the heaps' busy blocks grew over the second half of the run by " << heapAfter.bytes - heapHalfway.bytes
        << " bytes, half of what a leak of one title per rebuild would add or more";
    ASSERT_GT(privateBefore, 0);
    ASSERT_GE(titlesOnFreshPages, titleText) << "private bytes did not follow memory being held";
    ASSERT_EQ(stretches.size(), static_cast<size_t>(kStretches));
    const long long steadyGrowth = SteadyGrowth(stretches, kStretchesSetAside);
    EXPECT_LT(2 * steadyGrowth, titleText)
        << "private bytes grew over the run by " << steadyGrowth << " bytes, as its stretches but the "
        << kStretchesSetAside << " largest show it, half of what a leak of one title per rebuild would hold or more "
        << "(by stretches of " << kRebuilds / kStretches << " rebuilds: " << InKiB(stretches) << " KiB)";
    // And the handle tables still have room: a fresh font can be made.
    HFONT fresh = ::CreateFontA(-10, 0, 0, 0, 0, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
    EXPECT_NE(fresh, nullptr);
    ::DeleteObject(fresh);
}

}  // namespace
