// The fonts the dialogs were laid out for: the template's face must really be the one Wine
// uses, every static text must fit the control the template gives it, and the caption
// buttons' symbol font must exist. When a face is missing Wine quietly substitutes another,
// and the dialog then shows cut labels and letters on its caption buttons.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "app/AboutDlg.h"
#include "tests/support/DialogDriver.h"

using namespace vtest;

namespace {

// The face the DC really uses with the font selected, which is not always the face asked for.
std::string FaceInUse(HFONT font)
{
    HDC dc = ::GetDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, font);
    char face[LF_FACESIZE] = {};
    ::GetTextFaceA(dc, LF_FACESIZE, face);
    ::SelectObject(dc, old);
    ::ReleaseDC(nullptr, dc);
    return face;
}

std::string FaceInUse(const char* faceName, BYTE charSet)
{
    LOGFONTA request = {};
    request.lfHeight = -11;
    request.lfCharSet = charSet;
    ::lstrcpynA(request.lfFaceName, faceName, LF_FACESIZE);
    HFONT font = ::CreateFontIndirectA(&request);
    const std::string face = FaceInUse(font);
    ::DeleteObject(font);
    return face;
}

HFONT DialogFont(HWND dialog)
{
    return reinterpret_cast<HFONT>(::SendMessageA(dialog, WM_GETFONT, 0, 0));
}

// Each static text of the dialog, drawn as a left-aligned static draws it (word wrapped),
// must fit inside the static's client area.
void ExpectEveryStaticTextFits(HWND dialog)
{
    HDC dc = ::GetDC(dialog);
    HGDIOBJ old = ::SelectObject(dc, DialogFont(dialog));
    int statics = 0;
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        char className[32] = {};
        ::GetClassNameA(child, className, sizeof className);
        const LONG style = ::GetWindowLongA(child, GWL_STYLE);
        if (lstrcmpiA(className, "Static") != 0 || (style & SS_TYPEMASK) != SS_LEFT)
            continue;
        ++statics;
        char text[256] = {};
        ::GetWindowTextA(child, text, sizeof text);
        RECT client;
        ::GetClientRect(child, &client);
        RECT needed = { 0, 0, client.right, 0 };
        ::DrawTextA(dc, text, -1, &needed, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS);
        SIZE oneLine = {};
        ::GetTextExtentPoint32A(dc, text, lstrlenA(text), &oneLine);
        SCOPED_TRACE(testing::Message() << '"' << text << "\" one line " << oneLine.cx
                                        << " px, control " << client.right << " x " << client.bottom);
        EXPECT_LE(needed.right, client.right) << "the text is cut at the side";
        EXPECT_LE(needed.bottom, client.bottom) << "the text wraps onto lines the control cannot show";
    }
    ::SelectObject(dc, old);
    ::ReleaseDC(dialog, dc);
    EXPECT_GT(statics, 0) << "no static text was checked";
}

TEST(DialogFontTest, TheTemplateFaceIsTheFaceInUse)
{
    OpenBlockerDlg d;
    ASSERT_NE(d.hwnd(), nullptr);
    EXPECT_EQ(FaceInUse(DialogFont(d.hwnd())), "MS Sans Serif")
        << "Wine substituted another face for the dialog's font";
    EXPECT_EQ(FaceInUse("MS Sans Serif", DEFAULT_CHARSET), "MS Sans Serif")
        << "Wine substituted another face for the titles' measuring font";
}

TEST(DialogFontTest, TheCaptionButtonsSymbolFontExists)
{
    EXPECT_EQ(FaceInUse("Marlett", SYMBOL_CHARSET), "Marlett")
        << "caption buttons would show letters instead of their glyphs";
}

TEST(DialogFontTest, EveryStaticTextOfTheMainDialogFitsItsControl)
{
    OpenBlockerDlg d;
    ASSERT_NE(d.hwnd(), nullptr);
    ExpectEveryStaticTextFits(d.hwnd());
}

TEST(DialogFontTest, EveryStaticTextOfTheAboutBoxFitsItsControl)
{
    CAboutDlg about;
    ASSERT_TRUE(about.Create());
    ExpectEveryStaticTextFits(about.m_hWnd);
    ::DestroyWindow(about.m_hWnd);
}

}  // namespace
