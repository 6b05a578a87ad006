// The thin wrappers whose results the program uses as data: list-box text, the point font
// it measures with, the window menu it extends, and the display contexts it paints and
// measures through.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/framework/ClientDc.h"
#include "platform/framework/Dc.h"
#include "platform/framework/Font.h"
#include "platform/framework/ListBox.h"
#include "platform/framework/Menu.h"
#include "platform/framework/PaintDc.h"
#include "tests/framework/FwSupport.h"
#include "tests/support/Pump.h"
#include "tests/support/Text.h"

using namespace fwtest;

namespace {

// The probe dialog, modeless, for one test.
struct OpenProbe {
    OpenProbe()
    {
        dlg.safetyMs = 0;
        EXPECT_TRUE(dlg.Create());
        // Messages left in the queue by creation run here, so that a test starts on a settled
        // dialog; the destructor pumps again for the same reason, to leave nothing queued for the
        // next test.
        vtest::PumpPending();
    }
    ~OpenProbe()
    {
        ::DestroyWindow(dlg.m_hWnd);
        vtest::PumpPending();
    }
    CScriptedDlg dlg;
};

}  // namespace

TEST(ListBoxTextTest, GetTextGivesTheWholeEntryAndTheEmptyTextPastTheEnd)
{
    OpenProbe probe;
    // Declared after the probe and so destroyed before it, while the control whose handle it holds
    // still exists.
    CListBox list;
    list.m_hWnd = ::GetDlgItem(probe.dlg.m_hWnd, IDC_FW_LIST_A);
    struct Case {
        const char* name;
        std::string entry;
    };
    const Case cases[] = {
        { "149 characters, the longest title", std::string(149, 'T') },
        { "high-bit bytes", "Caf\xE9 \xC4\xD6\xDC \xE4\xF6\xFC\xDF \xA9" },
        { "one character", "x" },
        { "empty entry", "" },
    };
    // One string across the rows, so that each fetch must replace a longer earlier text.
    CString text = vtest::MakeCString("left over from before");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list.ResetContent();
        // Index 0 is asserted because the fetch below reads that index; with the list just
        // emptied, a lone entry lands there whether or not the list sorts.
        ASSERT_EQ(list.AddString(c.entry.c_str()), 0);
        list.GetText(0, text);
        EXPECT_EQ(std::string(static_cast<const char*>(text)), c.entry);
        EXPECT_EQ(text.GetLength(), static_cast<int>(c.entry.size()));

        // With one entry only index 0 is valid: 1 is just past the end, 2 is further out and -1
        // lies before the start. Each try gets a fresh non-empty string, so a fetch that left its
        // argument alone would be noticed.
        for (int past : { 1, 2, -1 }) {
            SCOPED_TRACE(past);
            CString stale = vtest::MakeCString("not empty");
            list.GetText(past, stale);
            EXPECT_TRUE(stale.IsEmpty());
            EXPECT_STREQ(static_cast<const char*>(stale), "");
        }
    }
    list.ResetContent();
    CString stale = vtest::MakeCString("not empty");
    list.GetText(0, stale);
    EXPECT_TRUE(stale.IsEmpty()) << "an empty list holds no index";
}

TEST(PointFontTest, TheRequestHasTheHeightForTheScreenTheFaceAndNothingElse)
{
    HDC screen = ::GetDC(nullptr);
    // The expected heights are worked out from the screen's own vertical resolution, so the test
    // does not depend on one display setting.
    const int logPixelsY = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);

    struct Case {
        const char* name;
        int pointSize;
        const char* face;
        const char* expectedFace;
    };
    const char* longFace = "A face name longer than the thirty-one characters kept";
    // Sizes are in tenths of a point. At 96 pixels per inch the rows give 96 * 80 / 720 = 10, then
    // 13, 12 and 16 pixels; the 9.5 point row is 12.67 before truncation, so rounding would give
    // 13 and fail. The cut face keeps 31 characters, because the 32-character field also needs its
    // terminator.
    const Case cases[] = {
        { "8 points, the measuring font", 80, "MS Sans Serif", "MS Sans Serif" },
        { "10 points", 100, "MS Sans Serif", "MS Sans Serif" },
        { "9.5 points: the pixel height is truncated", 95, "Arial", "Arial" },
        { "12 points", 120, "Courier New", "Courier New" },
        { "a face longer than the field is cut", 80, longFace, "A face name longer than the thi" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFont font;
        ASSERT_TRUE(font.CreatePointFont(c.pointSize, c.face));
        LOGFONTA got = {};
        ASSERT_EQ(::GetObjectA(font.m_hObject, sizeof got, &got), static_cast<int>(sizeof got));

        // The height is negative because GDI reads a negative value as character height and a
        // positive one as cell height.
        EXPECT_EQ(got.lfHeight, -(logPixelsY * c.pointSize / 720));
        EXPECT_EQ(got.lfCharSet, DEFAULT_CHARSET);
        EXPECT_STREQ(got.lfFaceName, c.expectedFace);
        // The fields checked above are blanked in a copy, and the remainder is compared with zero
        // byte by byte, so a value set in any other field fails. The whole face array is cleared,
        // since bytes after the terminator count in the comparison too.
        LOGFONTA rest = got;
        rest.lfHeight = 0;
        rest.lfCharSet = 0;
        ZeroMemory(rest.lfFaceName, sizeof rest.lfFaceName);
        const LOGFONTA zero = {};
        EXPECT_EQ(memcmp(&rest, &zero, sizeof rest), 0)
            << "width " << rest.lfWidth << ", weight " << rest.lfWeight << ", quality " << int(rest.lfQuality)
            << ", pitch and family " << int(rest.lfPitchAndFamily);
    }
}

TEST(PointFontTest, TheFontIsDeletedWithTheObjectAndWhenReplaced)
{
    HFONT first = nullptr;
    HFONT second = nullptr;
    {
        CFont font;
        ASSERT_TRUE(font.CreatePointFont(80, "MS Sans Serif"));
        // The handle value is kept here because the next CreatePointFont puts another one in
        // m_hObject. GetObjectType returns 0 for a handle that no longer names an object, which is
        // how both deletions are seen.
        first = font.m_hObject;
        ASSERT_TRUE(font.CreatePointFont(100, "MS Sans Serif"));
        second = font.m_hObject;
        EXPECT_EQ(::GetObjectType(first), 0u) << "the replaced font was deleted";
        EXPECT_EQ(::GetObjectType(second), static_cast<DWORD>(OBJ_FONT));
    }
    EXPECT_EQ(::GetObjectType(second), 0u) << "the object's font went with it";
}

TEST(WindowMenuTest, AppendedItemsJoinTheDialogsOwnWindowMenu)
{
    OpenProbe probe;
    CMenu menu;
    EXPECT_FALSE(menu.Attach(nullptr));
    ASSERT_TRUE(menu.Attach(probe.dlg.GetSystemMenu(FALSE)));
    const HMENU handle = menu.m_hMenu;
    // Menu positions count from zero, so this count is also the position of the first appended
    // item: the separator is looked up at before and the text item at before + 1.
    const int before = ::GetMenuItemCount(handle);
    ASSERT_GT(before, 0);

    EXPECT_TRUE(menu.AppendMenu(MF_SEPARATOR));
    // Window menu commands arrive as WM_SYSCOMMAND, whose low four bits the system uses itself, so
    // an item's identifier must have them clear and stay below 0xF000; 0x0010 meets both.
    EXPECT_TRUE(menu.AppendMenu(MF_STRING, 0x0010, "&About fw..."));

    const HMENU current = probe.dlg.GetSystemMenu(FALSE);
    EXPECT_EQ(current, handle) << "the window keeps the same, changed copy";
    ASSERT_EQ(::GetMenuItemCount(current), before + 2);
    EXPECT_NE(::GetMenuState(current, before, MF_BYPOSITION) & MF_SEPARATOR, 0u);
    EXPECT_EQ(::GetMenuItemID(current, before + 1), 0x0010u);
    char text[64] = {};
    ::GetMenuStringA(current, before + 1, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "&About fw...");
}

namespace {

// OnPaint copies what it sees into these fields, because its paint context is gone by the time the
// test can look. The test reads them after UpdateWindow returns.
class CPaintingDlg : public CScriptedDlg {
public:
    CPaintingDlg() { safetyMs = 0; }
    int paints = 0;
    // Kept only to compare with a later handle; it must not be drawn with once OnPaint has
    // returned.
    HDC paintDc = nullptr;
    bool hadDc = false;
    BOOL drew = FALSE;
    RECT paintRect = {};

protected:
    void OnPaint()
    {
        ++paints;
        CPaintDC dc(this);
        paintDc = dc.m_hDC;
        // Asking the context for a device value shows that the handle works, not merely that it is
        // non-null.
        hadDc = dc.m_hDC != nullptr && ::GetDeviceCaps(dc.m_hDC, LOGPIXELSY) > 0;
        drew = dc.DrawIcon(0, 0, ::LoadIconA(nullptr, IDI_APPLICATION));
        paintRect = dc.m_ps.rcPaint;
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPaintingDlg, CScriptedDlg)
    ON_WM_PAINT()
END_MESSAGE_MAP()

// Whether the caret is drawn: its pixels are inverted against the dialog's face beside it.
// Drawing it and taking it away are done at once by ShowCaret and HideCaret; only its blinking
// waits for a timer, which nothing pumps between a change and this reading.
bool CaretDrawn(HWND window, const RECT& caret)
{
    HDC dc = ::GetDC(window);
    const int y = (caret.top + caret.bottom) / 2;
    const bool drawn = ::GetPixel(dc, caret.left, y) != ::GetPixel(dc, caret.right + 2, y);
    ::ReleaseDC(window, dc);
    return drawn;
}

}  // namespace

TEST(DisplayContextTest, APaintScopeValidatesWhatItPaintsShowsTheCaretAgainAndAClientScopeGivesItsDcBack)
{
    CPaintingDlg dlg;
    ASSERT_TRUE(dlg.Create());
    vtest::PumpPending();
    dlg.paints = 0;

    const RECT dirty = { 10, 10, 50, 40 };
    ::InvalidateRect(dlg.m_hWnd, &dirty, FALSE);
    ::UpdateWindow(dlg.m_hWnd);
    EXPECT_EQ(dlg.paints, 1);
    EXPECT_TRUE(dlg.hadDc);
    EXPECT_TRUE(dlg.drew);
    EXPECT_TRUE(::EqualRect(&dlg.paintRect, &dirty));
    RECT update;
    EXPECT_FALSE(::GetUpdateRect(dlg.m_hWnd, &update, FALSE));
    vtest::PumpFor(100);
    EXPECT_EQ(dlg.paints, 1) << "the paint was ended: no WM_PAINT follows";

    CFont font;
    ASSERT_TRUE(font.CreatePointFont(80, "MS Sans Serif"));
    HDC first = nullptr;
    {
        CClientDC dc(&dlg);
        first = dc.m_hDC;
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first, dlg.paintDc) << "the paint scope gave its DC back to the window's cache";
        EXPECT_EQ(::WindowFromDC(first), dlg.m_hWnd);
        HGDIOBJ previous = dc.SelectObject(&font);
        EXPECT_NE(previous, nullptr);
        EXPECT_EQ(::GetCurrentObject(first, OBJ_FONT), font.m_hObject);
        ::SelectObject(first, previous);
    }
    {
        CClientDC dc(&dlg);
        EXPECT_EQ(dc.m_hDC, first) << "the first scope gave its DC back to the window's cache";
    }

    // BeginPaint hides the window's caret and only EndPaint shows it again: a scope ended any
    // other way leaves an edit box without its caret. It stands on the face between the two
    // buttons, clear of the area painted.
    RECT caret = { 70, 82, 71, 92 };
    ::MapDialogRect(dlg.m_hWnd, &caret);
    ASSERT_TRUE(::CreateCaret(dlg.m_hWnd, nullptr, caret.right - caret.left, caret.bottom - caret.top));
    ::SetCaretPos(caret.left, caret.top);
    ::ShowCaret(dlg.m_hWnd);
    ASSERT_TRUE(CaretDrawn(dlg.m_hWnd, caret)) << "a shown caret cannot be seen here";
    ::HideCaret(dlg.m_hWnd);
    ASSERT_FALSE(CaretDrawn(dlg.m_hWnd, caret)) << "a hidden caret can still be seen here";
    ::ShowCaret(dlg.m_hWnd);
    ::InvalidateRect(dlg.m_hWnd, &dirty, FALSE);
    ::UpdateWindow(dlg.m_hWnd);
    EXPECT_EQ(dlg.paints, 2);
    EXPECT_TRUE(CaretDrawn(dlg.m_hWnd, caret)) << "the paint was ended with EndPaint: the caret shows again";
    ::DestroyCaret();
    ::DestroyWindow(dlg.m_hWnd);
    vtest::PumpPending();
}
