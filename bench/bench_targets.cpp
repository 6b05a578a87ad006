// The bench's target windows, in a process of their own as a user's real windows are. The
// bench starts it with its own process id, asks it through TargetProtocol.h's messages to
// make and destroy windows, and ends it; it also ends by itself as soon as the bench's
// process has ended, however that ended.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/TargetProtocol.h"

namespace {

constexpr char kTargetClass[] = "VindrelBenchTarget";

std::vector<HWND> targets;

// Everything already queued, paints included, so that none of it runs inside a timed run.
void DrainQueue()
{
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
}

LRESULT MakeWindows(const COPYDATASTRUCT& data)
{
    const char* title = static_cast<const char*>(data.lpData);
    const char* end = title + data.cbData;
    LRESULT made = 0;
    for (; title < end; title += std::strlen(title) + 1) {
        // Small windows spread over the desktop, so that few of them cover each other.
        const int i = static_cast<int>(targets.size());
        HWND window = ::CreateWindowExA(0, kTargetClass, title, WS_POPUP, (i * 37) % 980,
                                        (i * 53) % 720, 24, 16, nullptr, nullptr,
                                        ::GetModuleHandleA(nullptr), nullptr);
        if (window == nullptr)
            continue;
        ::ShowWindow(window, SW_SHOWNOACTIVATE);
        targets.push_back(window);
        ++made;
    }
    DrainQueue();
    return made;
}

void DestroyAll()
{
    for (HWND window : targets)
        if (::IsWindow(window))
            ::DestroyWindow(window);
    targets.clear();
    DrainQueue();
}

LRESULT LiveCount()
{
    LRESULT live = 0;
    for (HWND window : targets)
        live += ::IsWindow(window) ? 1 : 0;
    return live;
}

LRESULT CALLBACK ControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COPYDATA: {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        return data->dwData == vbench::kMakeWindowsData ? MakeWindows(*data) : 0;
    }
    case vbench::kDestroyAllMessage:
        DestroyAll();
        return 0;
    case vbench::kLiveCountMessage:
        return LiveCount();
    case WM_CLOSE:
        ::PostQuitMessage(0);
        return 0;
    default:
        return ::DefWindowProcA(window, message, wParam, lParam);
    }
}

bool RegisterClasses(HINSTANCE instance)
{
    WNDCLASSA target = {};
    target.lpfnWndProc = ::DefWindowProcA;
    target.hInstance = instance;
    // No background brush: erasing costs time and shows nothing useful.
    target.lpszClassName = kTargetClass;
    WNDCLASSA control = {};
    control.lpfnWndProc = &ControlProc;
    control.hInstance = instance;
    control.lpszClassName = vbench::kTargetControlClass;
    return ::RegisterClassA(&target) != 0 && ::RegisterClassA(&control) != 0;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int)
{
    const DWORD benchId = std::strtoul(commandLine, nullptr, 10);
    HANDLE bench = ::OpenProcess(SYNCHRONIZE, FALSE, benchId);
    if (bench == nullptr || !RegisterClasses(instance))
        return 2;
    HWND control = ::CreateWindowExA(0, vbench::kTargetControlClass, "", 0, 0, 0, 0, 0,
                                     HWND_MESSAGE, nullptr, instance, nullptr);
    if (control == nullptr)
        return 2;

    for (;;) {
        if (::MsgWaitForMultipleObjects(1, &bench, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0)
            break;  // the bench has gone without ending us
        MSG msg;
        bool quit = false;
        while (!quit && ::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            quit = msg.message == WM_QUIT;
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
        if (quit)
            break;
    }
    DestroyAll();
    ::DestroyWindow(control);
    ::CloseHandle(bench);
    return 0;
}
