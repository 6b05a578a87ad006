// What a window is called, as tests read it: its title, its class, and whether that class is
// the platform's dialog class (message boxes, the About box and our main dialog alike).
#pragma once
#include <windows.h>

#include <string>

namespace vtest {

// The title, or a static control's text; up to 1,023 characters.
std::string WindowTitle(HWND window);

std::string ClassOf(HWND window);

bool IsDialog(HWND window);

}  // namespace vtest
