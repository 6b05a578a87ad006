// The program behind vtest::TargetProcess: target windows made and destroyed on request.
// Command line: the id of the process that started it; it ends on WM_CLOSE to its control
// window, or by itself as soon as that process has ended, however that ended.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "tests/support/TargetProcess.h"

namespace {

constexpr char kTargetClass[] = "VindrelTarget";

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
        return data->dwData == vtest::kMakeWindowsData ? MakeWindows(*data) : 0;
    }
    case vtest::kDestroyAllMessage:
        DestroyAll();
        return 0;
    case vtest::kLiveCountMessage:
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
    control.lpszClassName = vtest::kTargetControlClass;
    return ::RegisterClassA(&target) != 0 && ::RegisterClassA(&control) != 0;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int)
{
    const DWORD starterId = std::strtoul(commandLine, nullptr, 10);
    HANDLE starter = ::OpenProcess(SYNCHRONIZE, FALSE, starterId);
    if (starter == nullptr || !RegisterClasses(instance))
        return 2;
    HWND control = ::CreateWindowExA(0, vtest::kTargetControlClass, "", 0, 0, 0, 0, 0,
                                     HWND_MESSAGE, nullptr, instance, nullptr);
    if (control == nullptr)
        return 2;

    for (;;) {
        if (::MsgWaitForMultipleObjects(1, &starter, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0)
            break;  // the process that started it has gone without ending it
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
    ::CloseHandle(starter);
    return 0;
}
