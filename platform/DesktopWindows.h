// The desktop's top-level windows as the main dialog reaches them: other programs' windows
// are read and closed only through these calls, and no handle is kept past the call.
#pragma once
#include <windows.h>

namespace DesktopWindows {

// Window titles are read into buffers of this size: at most 149 characters and the zero.
constexpr int kTitleBufferSize = 150;

// How long the Close command may hold the sweep: 5000 ms is the platform's own threshold
// for calling a window "not responding", so a target that needs longer counts as hung.
constexpr UINT kCloseTimeoutMs = 5000;

// Calls proc once for each top-level window before it returns.
void EnumTopLevel(WNDENUMPROC proc, LPARAM lParam);

// The title as the window manager holds it, cut to 149 characters, always terminated.
void GetTitle(HWND window, char (&title)[kTitleBufferSize]);

// Nonzero when the window has the visible style, also when it is minimised or covered.
BOOL IsVisible(HWND window);

// A top-level window of any class, visible or hidden, whose whole title equals title,
// letter case ignored; null when there is none.
HWND FindByTitle(const char* title);

// The window's Close command, as if chosen from its window menu. Returns when the target
// has handled it, or at once when the target is hung, or after kCloseTimeoutMs.
void SendCloseCommand(HWND window);

}  // namespace DesktopWindows
