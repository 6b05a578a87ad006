// The program behind vtest::HungTarget: a top-level window that never fetches a message
// until released. Command line: <event suffix> <title>. Signals VindrelHungReady<suffix>
// once the window is shown, then waits for VindrelHungRelease<suffix>.
#include <windows.h>

#include <string>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int)
{
    const std::string line = commandLine;
    const size_t space = line.find(' ');
    if (space == std::string::npos)
        return 2;
    const std::string suffix = line.substr(0, space);
    const std::string title = line.substr(space + 1);

    WNDCLASSA wc = {};
    wc.lpfnWndProc = ::DefWindowProcA;
    wc.hInstance = instance;
    wc.lpszClassName = "VindrelHungTarget";
    ::RegisterClassA(&wc);
    HWND window = ::CreateWindowExA(0, wc.lpszClassName, title.c_str(), WS_OVERLAPPEDWINDOW, 60, 60,
                                    240, 120, nullptr, nullptr, instance, nullptr);
    if (window == nullptr)
        return 3;
    ::ShowWindow(window, SW_SHOWNOACTIVATE);

    HANDLE ready = ::OpenEventA(EVENT_MODIFY_STATE, FALSE, ("VindrelHungReady" + suffix).c_str());
    HANDLE release = ::OpenEventA(SYNCHRONIZE, FALSE, ("VindrelHungRelease" + suffix).c_str());
    if (ready == nullptr || release == nullptr)
        return 4;
    ::SetEvent(ready);
    ::WaitForSingleObject(release, 120000);
    ::DestroyWindow(window);
    return 0;
}
