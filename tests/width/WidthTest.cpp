// The horizontal scroll ranges of both lists, against the shared width oracle, which measures
// in a font made the same way as the program's (fonts differ between machines: no pixel
// numbers here). Titles of our own windows start with "VxWid ".
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/DialogDriver.h"
#include "tests/support/TestWindow.h"
#include "tests/support/Widths.h"

using namespace vtest;

namespace {

constexpr char kPrefix[] = "VxWid ";

std::vector<std::string> Mine(const std::vector<std::string>& entries)
{
    return WithPrefix(entries, kPrefix);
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
        EXPECT_EQ(dlg.dlg.MeasureTitleWidth(title.c_str()), TextWidth(title) + kTitleMargin);
    }
    EXPECT_EQ(dlg.dlg.MeasureTitleWidth(""), 5);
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
            windows.push_back(std::make_unique<TestWindow>(WindowSpec{ title }));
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

// Each measurement makes its own font and display context. Leaking either once per call
// would exhaust Wine's 65,536-entry GDI handle table within these 70,000 calls: creation would
// then fail (Wine says "out of GDI object handles" on a stderr this test cannot read) and titles
// would be measured in the wrong font. So: every result right, fresh objects can still be made,
// and a fresh object's handle reuses a freed table entry instead of creeping upwards.
TEST_F(WidthTest, SeventyThousandMeasurementsLeakNoGdiObject)
{
    const std::string title = "VxWid leak Wide Title 0123456789";
    const int expected = Measured(title);
    const auto freshHandleIndex = [] {
        HFONT font = CreateMeasuringFont();
        const unsigned index = LOWORD(reinterpret_cast<UINT_PTR>(font));
        ::DeleteObject(font);
        return index;
    };
    const unsigned indexBefore = freshHandleIndex();

    int wrong = 0;
    for (int i = 0; i < 70000; ++i)
        if (dlg.dlg.MeasureTitleWidth(title.c_str()) != expected)
            ++wrong;
    EXPECT_EQ(wrong, 0);
    const unsigned indexAfter = freshHandleIndex();
    EXPECT_LT(indexAfter > indexBefore ? indexAfter - indexBefore : indexBefore - indexAfter, 64u)
        << "handle index before " << indexBefore << ", after " << indexAfter;

    std::vector<HGDIOBJ> made;
    for (int i = 0; i < 200; ++i) {
        made.push_back(CreateMeasuringFont());
        made.push_back(::CreateSolidBrush(RGB(i, 0, 0)));
    }
    EXPECT_EQ(std::count(made.begin(), made.end(), nullptr), 0);
    for (HGDIOBJ object : made)
        ::DeleteObject(object);

    EXPECT_EQ(dlg.dlg.MeasureTitleWidth(title.c_str()), expected);
    dlg.dlg.m_blockedList.AddString(title.c_str());
    dlg.dlg.FitBlockedListWidth();
    EXPECT_EQ(HorizontalExtent(dlg.blockedList()), expected);
}

}  // namespace
