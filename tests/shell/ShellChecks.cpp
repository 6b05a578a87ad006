#include "tests/shell/ShellChecks.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// What the platform adds to every dialog it creates: top-level windows clip their
// siblings, dialogs of programs of version 4 and later get the three-dimensional look.
constexpr DWORD kDialogStyles = WS_CLIPSIBLINGS | DS_3DLOOK;
constexpr DWORD kDialogExStyles = WS_EX_CONTROLPARENT;
// ... and to a dialog with a modal frame and a caption.
constexpr DWORD kModalFrameExStyles = WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
// What the dialog manager adds to every control it creates; with the three-dimensional
// look a border is drawn as a sunken client edge.
constexpr DWORD kControlExStyles = WS_EX_NOPARENTNOTIFY;
constexpr DWORD kBorderExStyles = WS_EX_CLIENTEDGE;
// Bits that Wine's list box drops from its run-time style (the template keeps them).
constexpr DWORD kListBoxDroppedStyles = WS_BORDER | WS_VSCROLL | WS_HSCROLL;

}  // namespace

std::vector<MenuItem> MenuItems(HMENU menu)
{
    std::vector<MenuItem> items;
    const int count = ::GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        char text[256] = {};
        MENUITEMINFOA info = {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING;
        info.dwTypeData = text;
        info.cch = sizeof text;
        EXPECT_TRUE(::GetMenuItemInfoA(menu, i, TRUE, &info)) << "item " << i;
        items.push_back({ info.fType, info.wID, text });
    }
    return items;
}

std::vector<MenuItem> PlatformWindowMenu()
{
    HWND plain = ::CreateWindowExA(0, "Static", "shell plain window", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                                   0, 0, 100, 100, nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr);
    EXPECT_NE(plain, nullptr);
    std::vector<MenuItem> items = MenuItems(::GetSystemMenu(plain, FALSE));
    ::DestroyWindow(plain);
    return items;
}

bool operator==(const MenuItem& a, const MenuItem& b)
{
    return a.type == b.type && a.id == b.id && a.text == b.text;
}

void ExpectStyles(const vtest::DialogSnapshot& dialog, const vtest::TemplateDialog& layout, DWORD extraStyle)
{
    const DWORD templateStyle = layout.style | extraStyle;
    const DWORD templateExStyle = layout.exStyle;
    EXPECT_EQ(dialog.style, templateStyle | kDialogStyles) << std::hex << "style 0x" << dialog.style;
    const DWORD added = kDialogExStyles | ((templateStyle & DS_MODALFRAME) ? kModalFrameExStyles : 0);
    EXPECT_EQ(dialog.exStyle, templateExStyle | added) << std::hex << "exstyle 0x" << dialog.exStyle;
}

void ExpectControls(const vtest::DialogSnapshot& dialog, HWND mapper, const vtest::TemplateDialog& layout)
{
    ASSERT_EQ(dialog.controls.size(), layout.controls.size());
    for (size_t i = 0; i < layout.controls.size(); ++i) {
        const vtest::ControlSnapshot& actual = dialog.controls[i];
        const vtest::TemplateControl& e = layout.controls[i];
        SCOPED_TRACE(testing::Message() << "control #" << i + 1 << " (" << e.className << " " << e.id << ")");
        // A plain template keeps 16-bit ids, so IDC_STATIC reads back as 0xFFFF there.
        EXPECT_EQ(static_cast<WORD>(actual.id), static_cast<WORD>(e.id));
        EXPECT_EQ(lstrcmpiA(actual.className.c_str(), e.className), 0) << actual.className;
        if (e.text != nullptr)
            EXPECT_EQ(actual.text, e.text);
        DWORD style = e.style;
        DWORD shown = actual.style;
        if (lstrcmpiA(e.className, "ListBox") == 0) {
            style &= ~kListBoxDroppedStyles;
            shown &= ~kListBoxDroppedStyles;
        }
        EXPECT_EQ(shown, style) << std::hex << "style 0x" << actual.style;
        const DWORD exStyle = kControlExStyles | ((e.style & WS_BORDER) ? kBorderExStyles : 0);
        EXPECT_EQ(actual.exStyle, exStyle) << std::hex << "exstyle 0x" << actual.exStyle;

        // The dialog manager turns the position and the size into pixels each on its own.
        RECT place = { e.x, e.y, e.cx, e.cy };
        ::MapDialogRect(mapper, &place);
        EXPECT_EQ(actual.rect.left, place.left);
        EXPECT_EQ(actual.rect.top, place.top);
        if (!e.sizedToContent) {
            EXPECT_EQ(actual.rect.right - actual.rect.left, place.right) << "width";
            EXPECT_EQ(actual.rect.bottom - actual.rect.top, place.bottom) << "height";
        }
    }
}

void ExpectCentredOver(const RECT& inner, const RECT& outer)
{
    const int innerX = (inner.left + inner.right) / 2, innerY = (inner.top + inner.bottom) / 2;
    const int outerX = (outer.left + outer.right) / 2, outerY = (outer.top + outer.bottom) / 2;
    EXPECT_LE(std::abs(innerX - outerX), 1) << "centre x " << innerX << " over " << outerX;
    EXPECT_LE(std::abs(innerY - outerY), 1) << "centre y " << innerY << " over " << outerY;
}

void ExpectSameDialog(const vtest::DialogSnapshot& a, const vtest::DialogSnapshot& b)
{
    EXPECT_EQ(a.caption, b.caption);
    EXPECT_EQ(a.style, b.style);
    EXPECT_EQ(a.exStyle, b.exStyle);
    EXPECT_EQ(a.rect.right - a.rect.left, b.rect.right - b.rect.left);
    EXPECT_EQ(a.rect.bottom - a.rect.top, b.rect.bottom - b.rect.top);
    ASSERT_EQ(a.controls.size(), b.controls.size());
    for (size_t i = 0; i < a.controls.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "control #" << i + 1);
        const vtest::ControlSnapshot& x = a.controls[i];
        const vtest::ControlSnapshot& y = b.controls[i];
        EXPECT_EQ(x.id, y.id);
        EXPECT_EQ(x.className, y.className);
        EXPECT_EQ(x.text, y.text);
        EXPECT_EQ(x.style, y.style);
        EXPECT_EQ(x.exStyle, y.exStyle);
        EXPECT_TRUE(::EqualRect(&x.rect, &y.rect));
    }
}
