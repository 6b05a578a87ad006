// A menu handle. Attached to a window menu, it owns nothing: the window destroys its menu.
#pragma once
#include <windows.h>

class CMenu {
public:
    BOOL Attach(HMENU menu);
    BOOL AppendMenu(UINT flags, UINT_PTR idNewItem = 0, const char* newItem = nullptr);

    HMENU m_hMenu = nullptr;
};
