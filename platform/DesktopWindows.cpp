/*
 * Stateless wrappers over the ANSI window calls; the close sweep pairs FindByTitle with
 * SendCloseCommand.
 */
#include "platform/DesktopWindows.h"

namespace DesktopWindows {

void EnumTopLevel(WNDENUMPROC proc, LPARAM lParam)
{
    ::EnumWindows(proc, lParam);
}

void GetTitle(HWND window, char (&title)[kTitleBufferSize])
{
    // Leaves an empty string if the read below writes nothing.
    title[0] = '\0';
    ::GetWindowTextA(window, title, kTitleBufferSize);
}

BOOL IsVisible(HWND window)
{
    return ::IsWindowVisible(window);
}

HWND FindByTitle(const char* title)
{
    return ::FindWindowA(nullptr, title);
}

void SendCloseCommand(HWND window)
{
    // Never read: callers cannot tell a handled command from a timeout.
    DWORD_PTR ignored;
    ::SendMessageTimeoutA(window, WM_SYSCOMMAND, SC_CLOSE, 0, SMTO_ABORTIFHUNG, kCloseTimeoutMs,
                          &ignored);
}

}  // namespace DesktopWindows
