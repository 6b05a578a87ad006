// The horizontal scroll ranges of both lists, against the shared width oracle, which measures
// in a font made the same way as the program's (fonts differ between machines: no pixel
// numbers here). Titles of our own windows start with "VxWid ".
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/DialogDriver.h"
#include "tests/support/Imports.h"
#include "tests/support/TestWindow.h"
#include "tests/support/Text.h"
#include "tests/support/Widths.h"

using namespace vtest;

namespace {

constexpr char kPrefix[] = "VxWid ";

std::vector<std::string> Mine(const std::vector<std::string>& entries)
{
    return WithPrefix(entries, kPrefix);
}

// The scroll bars a list shows; the platform keeps the bar bits of its style in step with them.
enum class Bars { None, Vertical, Horizontal, Both };

const char* Name(Bars bars)
{
    switch (bars) {
    case Bars::None:
        return "no bar";
    case Bars::Vertical:
        return "a vertical bar";
    case Bars::Horizontal:
        return "a horizontal bar";
    case Bars::Both:
        return "both bars";
    }
    return "?";
}

Bars BarsOf(HWND list)
{
    const LONG style = ::GetWindowLongA(list, GWL_STYLE);
    const bool vertical = (style & WS_VSCROLL) != 0;
    const bool horizontal = (style & WS_HSCROLL) != 0;
    return vertical ? (horizontal ? Bars::Both : Bars::Vertical) : (horizontal ? Bars::Horizontal : Bars::None);
}

// Titles that make a list of this size show the bars: more entries than it shows for the
// vertical one, a title far wider than it for the horizontal one.
std::vector<std::string> TitlesShowing(Bars bars)
{
    const bool vertical = bars == Bars::Vertical || bars == Bars::Both;
    const bool horizontal = bars == Bars::Horizontal || bars == Bars::Both;
    std::vector<std::string> titles;
    for (int i = 0; i < (vertical ? 14 : 1); ++i)
        titles.push_back("VxWid before " + std::to_string(10 + i));
    if (horizontal)
        titles.push_back("VxWid before " + std::string(80, 'W'));
    return titles;
}

class WidthTest : public testing::Test {
protected:
    int TextWidth(const std::string& text) const { return vtest::TextWidth(dlg.hwnd(), text); }
    int Measured(const std::string& title) const { return ExpectedTitleWidth(dlg.hwnd(), title); }
    std::string TitleMeasuring(const std::string& start, int width) const
    {
        return vtest::TitleMeasuring(dlg.hwnd(), start, width);
    }

    // The open list's client width, after a rebuild that lists nothing of ours.
    int OpenClientWidth()
    {
        dlg.dlg.RefreshOpenWindows();
        return EmptyListClientWidth(dlg.openList());
    }

    OpenBlockerDlg dlg;
};

TEST_F(WidthTest, ATitleMeasuresItsTextWidthPlusTheMarginOnce)
{
    const std::string titles[] = { "", "i", "VxWid Mixed Case 123", std::string(149, 'W') };
    for (const std::string& title : titles) {
        SCOPED_TRACE("\"" + title + "\"");
        EXPECT_EQ(dlg.dlg.MeasureTitleWidth(vtest::MakeCString(title.c_str())), TextWidth(title) + kTitleMargin);
    }
    EXPECT_EQ(dlg.dlg.MeasureTitleWidth(vtest::MakeCString("")), 5);
    EXPECT_GT(TextWidth("VxWid Mixed Case 123"), 0) << "the font measures at all";
}

TEST_F(WidthTest, OpenListExtentIsTheWidestTitleWiderThanTheList)
{
    const int client = OpenClientWidth();
    for (const std::string& foreign : dlg.openEntries())
        if (Measured(foreign) > client)
            GTEST_SKIP() << "another program's window is wider than the list: " << foreign;

    const std::string wide(60, 'W');
    const std::string wider(80, 'W');
    const std::string equal = TitleMeasuring("VxWid equal ", client);
    const std::string oneOver = TitleMeasuring("VxWid over ", client + 1);

    struct Case {
        const char* what;
        std::vector<std::string> titles;
        std::string setsExtent;  // empty: the extent stays 0
    };
    const std::vector<Case> cases = {
        { "nothing of ours (an empty list, unless other programs show windows)", {}, "" },
        { "nothing over-wide", { "VxWid short a", "VxWid short b" }, "" },
        { "exactly the client width", { equal }, "" },
        { "one pixel over", { oneOver }, oneOver },
        { "wider first", { "VxWid a " + wider, "VxWid b " + wide }, "VxWid a " + wider },
        { "narrower first", { "VxWid a " + wide, "VxWid b " + wider }, "VxWid b " + wider },
        { "wide, then narrower over-wide, then short",
          { "VxWid a " + wider, "VxWid b " + wide, "VxWid c" }, "VxWid a " + wider },
        { "nothing over-wide after wide entries", { "VxWid short" }, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (std::find(c.titles.begin(), c.titles.end(), "") != c.titles.end())
            continue;  // no title of that width in this font: reported as a skip below
        std::vector<std::unique_ptr<TestWindow>> windows;
        for (const std::string& title : c.titles)
            windows.push_back(std::make_unique<TestWindow>(WindowTraits{ title }));
        dlg.dlg.RefreshOpenWindows();

        ASSERT_EQ(Mine(dlg.openEntries()).size(), c.titles.size()) << "all of ours are listed";
        const LRESULT expected = c.setsExtent.empty() ? 0 : Measured(c.setsExtent);
        EXPECT_EQ(HorizontalExtent(dlg.openList()), expected);
        if (!c.setsExtent.empty())
            EXPECT_GT(expected, client);
    }
    if (equal.empty() || oneOver.empty())
        GTEST_SKIP() << "this font gives no title of exactly the client width (" << client
                     << ") or one pixel more; the other rows ran";
    EXPECT_EQ(Measured(equal), client);
}

// The open list's range depends on the titles it lists and on nothing the previous rebuild
// left: whatever bars the old content showed, the bound is the client width of the empty
// list. The new widest title lies within a bar's width of that bound, on either side of it.
TEST_F(WidthTest, OpenListExtentDependsOnItsTitlesNotOnThePreviousRebuildsBars)
{
    const int client = OpenClientWidth();
    ASSERT_EQ(BarsOf(dlg.openList()), Bars::None) << "other programs' windows fill the list";
    const int bar = ::GetSystemMetrics(SM_CXVSCROLL);
    const Bars befores[] = { Bars::Vertical, Bars::Horizontal, Bars::Both, Bars::None };
    const int offsets[] = { -(bar - 1), 0, 1, bar - 1 };

    int unmade = 0;
    for (Bars before : befores) {
        for (int offset : offsets) {
            SCOPED_TRACE(testing::Message() << "after a rebuild with " << Name(before) << ", the widest new title "
                                            << offset << " px from the client width " << client);
            const std::string widest = TitleMeasuring("VxWid after ", client + offset);
            if (widest.empty()) {
                ++unmade;
                continue;
            }
            {
                std::vector<std::unique_ptr<TestWindow>> windows;
                for (const std::string& title : TitlesShowing(before))
                    windows.push_back(std::make_unique<TestWindow>(WindowTraits{ title }));
                dlg.dlg.RefreshOpenWindows();
                ASSERT_EQ(BarsOf(dlg.openList()), before) << "the previous rebuild shows the bars it should";
                EXPECT_EQ(EmptyListClientWidth(dlg.openList()), client) << "the oracle sees through the bars";
            }
            TestWindow wide({ widest });
            TestWindow narrow({ "VxWid after short" });
            dlg.dlg.RefreshOpenWindows();

            const std::vector<std::string> entries = dlg.openEntries();
            ASSERT_EQ(Mine(entries).size(), 2u);
            EXPECT_EQ(HorizontalExtent(dlg.openList()), offset > 0 ? client + offset : 0);
            EXPECT_EQ(HorizontalExtent(dlg.openList()), ExpectedOpenExtent(dlg.hwnd(), entries, client));
        }
    }
    if (unmade > 0)
        GTEST_SKIP() << unmade << " rows had no title of their width in this font; the others ran";
}

// The blocked list's range is its widest title's width, over-wide or not: it reads no client
// width, so the bars of the content it had before cannot move it either.
TEST_F(WidthTest, BlockedListExtentDependsOnItsTitlesNotOnThePreviousContent)
{
    RECT rect;
    ::GetClientRect(dlg.blockedList(), &rect);
    const int client = rect.right;
    ASSERT_EQ(BarsOf(dlg.blockedList()), Bars::None);
    const int bar = ::GetSystemMetrics(SM_CXVSCROLL);
    const Bars befores[] = { Bars::Vertical, Bars::Horizontal, Bars::Both, Bars::None };
    const int offsets[] = { -(bar - 1), 1 };

    int unmade = 0;
    for (Bars before : befores) {
        for (int offset : offsets) {
            SCOPED_TRACE(testing::Message() << "after content with " << Name(before) << ", the widest new title "
                                            << offset << " px from the client width " << client);
            const std::string widest = TitleMeasuring("VxWid after ", client + offset);
            if (widest.empty()) {
                ++unmade;
                continue;
            }
            const std::vector<std::string> old = TitlesShowing(before);
            for (const std::string& title : old)
                dlg.dlg.m_blockedList.AddString(title.c_str());
            dlg.dlg.FitBlockedListWidth();
            ASSERT_EQ(BarsOf(dlg.blockedList()), before) << "the old content shows the bars it should";

            // The new titles are blocked, then the old ones unblocked one by one, as a user would.
            dlg.dlg.m_blockedList.AddString(widest.c_str());
            dlg.dlg.m_blockedList.AddString("VxWid after short");
            dlg.dlg.FitBlockedListWidth();
            for (const std::string& title : old)
                PickEntry(dlg.blockedList(), IndexOf(dlg.blockedEntries(), title));

            const std::vector<std::string> entries = dlg.blockedEntries();
            ASSERT_EQ(entries.size(), 2u);
            EXPECT_EQ(HorizontalExtent(dlg.blockedList()), client + offset);
            EXPECT_EQ(HorizontalExtent(dlg.blockedList()), ExpectedBlockedExtent(dlg.hwnd(), entries));
            dlg.dlg.m_blockedList.ResetContent();
        }
    }
    if (unmade > 0)
        GTEST_SKIP() << unmade << " rows had no title of their width in this font; the others ran";
}

TEST_F(WidthTest, BlockedListExtentIsItsWidestTitleWhetherOrNotAnyIsOverWide)
{
    const std::string wide = "VxWid " + std::string(60, 'W');
    struct Step {
        const char* what;
        std::vector<std::string> add;
        std::string remove;  // picked in the blocked list after adding, if not empty
        std::string widest;  // empty: the extent is 0
    };
    const Step steps[] = {
        { "empty", {}, "", "" },
        { "one short title, which fits", { "VxWid ab" }, "", "VxWid ab" },
        { "several that fit", { "VxWid a", "VxWid b WWW" }, "", "VxWid b WWW" },
        { "an equally wide one", { "VxWid ba" }, "", "VxWid b WWW" },
        { "an over-wide one", { wide }, "", wide },
        { "the widest removed", {}, wide, "VxWid b WWW" },
        { "the next widest removed", {}, "VxWid b WWW", "VxWid ab" },
        { "one of two equally wide removed", {}, "VxWid ab", "VxWid ba" },
        { "the other removed", {}, "VxWid ba", "VxWid a" },
        { "the last removed", {}, "VxWid a", "" },
    };
    ASSERT_EQ(TextWidth("VxWid ab"), TextWidth("VxWid ba")) << "the font measures no pairs";

    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        ::SendMessageA(dlg.blockedList(), LB_SETHORIZONTALEXTENT, 1, 0);
        for (const std::string& title : s.add)
            dlg.dlg.m_blockedList.AddString(title.c_str());
        if (!s.remove.empty()) {
            const std::vector<std::string> entries = dlg.blockedEntries();
            const auto at = std::find(entries.begin(), entries.end(), s.remove);
            ASSERT_NE(at, entries.end());
            PickEntry(dlg.blockedList(), static_cast<int>(at - entries.begin()));
        } else
            dlg.dlg.FitBlockedListWidth();
        EXPECT_EQ(HorizontalExtent(dlg.blockedList()), s.widest.empty() ? 0 : Measured(s.widest));
    }
    EXPECT_TRUE(dlg.blockedEntries().empty());
}

// For its scope, the program's GetDC, ReleaseDC and DeleteObject on this thread are watched:
// which display contexts it holds, and each font it deletes, with whether one of those still
// has that font selected.
class FontDeletionWatch {
public:
    FontDeletionWatch()
    {
        s_thread = ::GetCurrentThreadId();
        s_held.clear();
        s_fontsDeleted = 0;
        s_deletedWhileSelected = 0;
    }
    FontDeletionWatch(const FontDeletionWatch&) = delete;
    FontDeletionWatch& operator=(const FontDeletionWatch&) = delete;

    bool found() const { return m_getDC.found() && m_releaseDC.found() && m_deleteObject.found(); }
    int fontsDeleted() const { return s_fontsDeleted; }
    int deletedWhileSelected() const { return s_deletedWhileSelected; }
    size_t held() const { return s_held.size(); }

private:
    using GetDCFunction = HDC(WINAPI*)(HWND);
    using ReleaseDCFunction = int(WINAPI*)(HWND, HDC);
    using DeleteObjectFunction = BOOL(WINAPI*)(HGDIOBJ);

    static HDC WINAPI GetDCWatched(HWND window)
    {
        HDC dc = s_getDC(window);
        if (::GetCurrentThreadId() == s_thread && dc != nullptr)
            s_held.push_back(dc);
        return dc;
    }
    static int WINAPI ReleaseDCWatched(HWND window, HDC dc)
    {
        if (::GetCurrentThreadId() == s_thread)
            s_held.erase(std::remove(s_held.begin(), s_held.end(), dc), s_held.end());
        return s_releaseDC(window, dc);
    }
    static BOOL WINAPI DeleteObjectWatched(HGDIOBJ object)
    {
        if (::GetCurrentThreadId() == s_thread && ::GetObjectType(object) == OBJ_FONT) {
            ++s_fontsDeleted;
            for (HDC dc : s_held)
                if (::GetCurrentObject(dc, OBJ_FONT) == object)
                    ++s_deletedWhileSelected;
        }
        return s_deleteObject(object);
    }

    static inline DWORD s_thread = 0;
    static inline std::vector<HDC> s_held;
    static inline int s_fontsDeleted = 0;
    static inline int s_deletedWhileSelected = 0;
    static inline GetDCFunction s_getDC = nullptr;
    static inline ReleaseDCFunction s_releaseDC = nullptr;
    static inline DeleteObjectFunction s_deleteObject = nullptr;
    ImportOverride m_getDC{ "user32.dll", "GetDC", &GetDCWatched, &s_getDC };
    ImportOverride m_releaseDC{ "user32.dll", "ReleaseDC", &ReleaseDCWatched, &s_releaseDC };
    ImportOverride m_deleteObject{ "gdi32.dll", "DeleteObject", &DeleteObjectWatched, &s_deleteObject };
};

// A font may be deleted only once no display context holds it. Windows refuses to delete a
// selected object and keeps it: one GDI object lost at every measurement. Wine deletes it once
// it is deselected, so no count of objects shows the fault there; the calls do.
TEST_F(WidthTest, EachMeasuringFontIsDeletedOnlyOnceNoDisplayContextHoldsIt)
{
    dlg.dlg.m_blockedList.AddString("VxWid font short");
    dlg.dlg.m_blockedList.AddString(("VxWid font " + std::string(60, 'W')).c_str());
    FontDeletionWatch watch;
    ASSERT_TRUE(watch.found()) << "this program imports no GetDC, ReleaseDC or DeleteObject";
    dlg.dlg.FitBlockedListWidth();
    EXPECT_EQ(watch.fontsDeleted(), 2) << "a font for each title";
    EXPECT_EQ(watch.deletedWhileSelected(), 0) << "deleted while a display context still held it";
    EXPECT_EQ(watch.held(), 0u) << "every display context is released";
}

// Each measurement makes its own font and display context. Leaking either once per call
// would exhaust Wine's 65,536-entry GDI handle table within these 70,000 calls: creation would
// then fail (Wine says "out of GDI object handles" on a stderr this test cannot read) and titles
// would be measured in the wrong font. So: every result right, fresh objects can still be made,
// and the used part of the handle table does not grow.
TEST_F(WidthTest, SeventyThousandMeasurementsLeakNoGdiObject)
{
    const std::string title = "VxWid leak Wide Title 0123456789";
    const int expected = Measured(title);
    // Where the handle table's used part ends: the highest entry a batch of fresh objects
    // gets. Which freed entry one fresh object reuses depends on the order things were freed
    // in, but objects that stay alive push the end of the used part up, one entry each.
    const auto usedTableEnd = [] {
        std::vector<HFONT> fonts;
        unsigned highest = 0;
        for (int i = 0; i < 256; ++i) {
            fonts.push_back(CreateMeasuringFont());
            highest = std::max<unsigned>(highest, LOWORD(reinterpret_cast<UINT_PTR>(fonts.back())));
        }
        for (HFONT font : fonts)
            ::DeleteObject(font);
        return highest;
    };
    // The first measurements make objects that the platform then keeps for the process.
    dlg.dlg.MeasureTitleWidth(vtest::MakeCString(title.c_str()));
    const unsigned endBefore = usedTableEnd();

    int wrong = 0;
    for (int i = 0; i < 70000; ++i)
        if (dlg.dlg.MeasureTitleWidth(vtest::MakeCString(title.c_str())) != expected)
            ++wrong;
    EXPECT_EQ(wrong, 0);
    const unsigned endAfter = usedTableEnd();
    EXPECT_LT(endAfter > endBefore ? endAfter - endBefore : endBefore - endAfter, 64u)
        << "the handle table's used part ended at entry " << endBefore << " before, " << endAfter
        << " after";

    std::vector<HGDIOBJ> made;
    for (int i = 0; i < 200; ++i) {
        made.push_back(CreateMeasuringFont());
        made.push_back(::CreateSolidBrush(RGB(i, 0, 0)));
    }
    EXPECT_EQ(std::count(made.begin(), made.end(), nullptr), 0);
    for (HGDIOBJ object : made)
        ::DeleteObject(object);

    EXPECT_EQ(dlg.dlg.MeasureTitleWidth(vtest::MakeCString(title.c_str())), expected);
    dlg.dlg.m_blockedList.AddString(title.c_str());
    dlg.dlg.FitBlockedListWidth();
    EXPECT_EQ(HorizontalExtent(dlg.blockedList()), expected);
}

}  // namespace
