/*
 * Reads a window's title and class name through zero-filled buffers, so a failed read gives an
 * empty string.
 */
#include "tests/support/WindowNames.h"

namespace vtest {

std::string WindowTitle(HWND window)
{
    char title[1024] = {};
    ::GetWindowTextA(window, title, sizeof title);
    return title;
}

std::string ClassOf(HWND window)
{
    char name[64] = {};
    ::GetClassNameA(window, name, sizeof name);
    return name;
}

bool IsDialog(HWND window)
{
    return ClassOf(window) == "#32770";
}

}  // namespace vtest
