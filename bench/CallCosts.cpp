#include "bench/CallCosts.h"
#include "bench/Figures.h"
#include "bench/Floor.h"
#include "bench/WindowHost.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "resource.h"

namespace vbench {

namespace {

BOOL CALLBACK Collect(HWND window, LPARAM lParam)
{
    reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(window);
    return TRUE;
}

BOOL CALLBACK Nothing(HWND, LPARAM)
{
    return TRUE;
}

// Median over a few passes of calls made count times in one pass.
void Cost(const char* name, int count, const std::function<void()>& pass)
{
    std::vector<double> perCall;
    for (int rep = 0; rep < 5; ++rep) {
        const double start = NowUs();
        pass();
        perCall.push_back((NowUs() - start) / count);
    }
    std::printf("  %-52s %10.2f µs\n", name, Median(perCall));
    std::fflush(stdout);
}

}  // namespace

void PrintCallCosts(HWND dialog, int windows)
{
    WindowHost host;
    std::vector<std::string> titles;
    for (int i = 0; i < windows; ++i)
        titles.push_back("call cost window " + std::to_string(i));
    host.Create(titles);
    PumpPending();

    std::vector<HWND> all;
    ::EnumWindows(&Collect, reinterpret_cast<LPARAM>(&all));
    int visible = 0;
    for (HWND window : all)
        visible += ::IsWindowVisible(window) ? 1 : 0;
    std::printf("Call costs with %d bench windows (%d top-level windows, %d visible):\n", windows,
                static_cast<int>(all.size()), visible);

    const HWND list = ::GetDlgItem(dialog, IDC_OPEN_LIST);
    const int n = static_cast<int>(all.size());
    char buffer[150];
    Cost("EnumWindows, per window", n, [] { ::EnumWindows(&Nothing, 0); });
    Cost("GetWindowTextA (window of another thread)", n, [&] {
        for (HWND window : all)
            ::GetWindowTextA(window, buffer, sizeof buffer);
    });
    Cost("IsWindowVisible", n, [&] {
        for (HWND window : all)
            ::IsWindowVisible(window);
    });
    Cost("LB_ADDSTRING, redraw off (with LB_RESETCONTENT)", windows, [&] {
        ::SendMessageA(list, WM_SETREDRAW, FALSE, 0);
        ::SendMessageA(list, LB_RESETCONTENT, 0, 0);
        for (const std::string& title : titles)
            ::SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(title.c_str()));
        ::SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    });
    Cost("LB_GETCOUNT + LB_GETTEXTLEN + LB_GETTEXT", windows, [&] {
        for (int i = 0; i < windows; ++i) {
            ::SendMessageA(list, LB_GETCOUNT, 0, 0);
            ::SendMessageA(list, LB_GETTEXTLEN, i, 0);
            ::SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(buffer));
        }
    });
    const LOGFONTA logFont = MeasuringFont();
    Cost("CreateFontIndirectA + DeleteObject", windows, [&] {
        for (int i = 0; i < windows; ++i)
            ::DeleteObject(::CreateFontIndirectA(&logFont));
    });
    Cost("GetDC(dialog) + ReleaseDC", windows, [&] {
        for (int i = 0; i < windows; ++i)
            ::ReleaseDC(dialog, ::GetDC(dialog));
    });
    Cost("GetDC(NULL) + GetDeviceCaps(LOGPIXELSY) + ReleaseDC", windows, [&] {
        for (int i = 0; i < windows; ++i) {
            HDC screen = ::GetDC(nullptr);
            ::GetDeviceCaps(screen, LOGPIXELSY);
            ::ReleaseDC(nullptr, screen);
        }
    });
    Cost("CreateCompatibleDC(NULL) + GetDeviceCaps + DeleteDC", windows, [&] {
        for (int i = 0; i < windows; ++i) {
            HDC memory = ::CreateCompatibleDC(nullptr);
            ::GetDeviceCaps(memory, LOGPIXELSY);
            ::DeleteDC(memory);
        }
    });
    Cost("CreateICA(DISPLAY) + GetDeviceCaps + DeleteDC", windows, [&] {
        for (int i = 0; i < windows; ++i) {
            HDC info = ::CreateICA("DISPLAY", nullptr, nullptr, nullptr);
            ::GetDeviceCaps(info, LOGPIXELSY);
            ::DeleteDC(info);
        }
    });
    Cost("one measurement: font, DC, select, extent, release", windows, [&] {
        for (const std::string& title : titles) {
            HFONT font = ::CreateFontIndirectA(&logFont);
            HDC dc = ::GetDC(dialog);
            ::SelectObject(dc, font);
            SIZE size;
            ::GetTextExtentPointA(dc, title.c_str(), static_cast<int>(title.size()), &size);
            ::ReleaseDC(dialog, dc);
            ::DeleteObject(font);
        }
    });
    Cost("FindWindowA, no such title", 100, [] {
        for (int i = 0; i < 100; ++i)
            ::FindWindowA(nullptr, "no window has this title");
    });
    ::SendMessageA(list, LB_RESETCONTENT, 0, 0);
}

}  // namespace vbench
