#include "bench/Floor.h"

#include <string.h>

namespace vbench {

namespace {

constexpr int kTitleBufferSize = 150;

BOOL CALLBACK FloorEnumProc(HWND window, LPARAM lParam)
{
    char title[kTitleBufferSize];
    title[0] = '\0';
    ::GetWindowTextA(window, title, kTitleBufferSize);
    if (title[0] == '\0' || strcmp(title, "Vindrel") == 0 || strcmp(title, "Program Manager") == 0)
        return TRUE;
    if (!::IsWindowVisible(window))
        return TRUE;
    ::SendMessageA(reinterpret_cast<HWND>(lParam), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(title));
    return TRUE;
}

}  // namespace

LOGFONTA MeasuringFont()
{
    LOGFONTA font = {};
    font.lfCharSet = DEFAULT_CHARSET;
    lstrcpynA(font.lfFaceName, "MS Sans Serif", LF_FACESIZE);
    HDC screen = ::GetDC(nullptr);
    font.lfHeight = -(::GetDeviceCaps(screen, LOGPIXELSY) * 80 / 720);
    ::ReleaseDC(nullptr, screen);
    return font;
}

void FloorRebuild(const FloorTargets& t)
{
    const HWND list = t.openList;
    if (t.suppressRedraw)
        ::SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    ::SendMessageA(list, LB_RESETCONTENT, 0, 0);
    ::SendMessageA(list, LB_SETHORIZONTALEXTENT, 0, 0);
    RECT client;
    ::GetClientRect(list, &client);

    ::EnumWindows(&FloorEnumProc, reinterpret_cast<LPARAM>(list));

    for (int index = 0; index < static_cast<int>(::SendMessageA(list, LB_GETCOUNT, 0, 0)); ++index) {
        // Listed titles come from 150-byte buffers, so they fit this one.
        char text[kTitleBufferSize];
        const int length = static_cast<int>(::SendMessageA(list, LB_GETTEXTLEN, index, 0));
        if (length < 0 || length >= kTitleBufferSize)
            continue;
        ::SendMessageA(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(text));

        HFONT font = ::CreateFontIndirectA(&t.font);
        HDC dc = ::GetDC(t.dialog);
        ::SelectObject(dc, font);
        SIZE size = { 0, 0 };
        ::GetTextExtentPointA(dc, text, length, &size);
        ::ReleaseDC(t.dialog, dc);
        ::DeleteObject(font);

        const int width = size.cx + 5;
        if (width > client.right
            && width > static_cast<int>(::SendMessageA(list, LB_GETHORIZONTALEXTENT, 0, 0)))
            ::SendMessageA(list, LB_SETHORIZONTALEXTENT, width, 0);
    }

    if (t.suppressRedraw)
        ::SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(list, nullptr, TRUE);
}

void FloorSweep(const FloorTargets& t)
{
    const HWND list = t.blockedList;
    for (int index = 0; index < static_cast<int>(::SendMessageA(list, LB_GETCOUNT, 0, 0)); ++index) {
        char title[kTitleBufferSize];
        const int length = static_cast<int>(::SendMessageA(list, LB_GETTEXTLEN, index, 0));
        if (length < 0 || length >= kTitleBufferSize)
            continue;
        ::SendMessageA(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(title));
        HWND target = ::FindWindowA(nullptr, title);
        if (target == nullptr)
            continue;
        DWORD_PTR ignored;
        ::SendMessageTimeoutA(target, WM_SYSCOMMAND, SC_CLOSE, 0, SMTO_ABORTIFHUNG, 5000, &ignored);
        FloorRebuild(t);
    }
}

}  // namespace vbench
