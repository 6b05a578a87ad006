// A display context handle and the drawing calls the program makes on it.
#pragma once
#include <windows.h>

class CFont;

class CDC {
public:
    CDC() = default;
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // Selects the font and returns the one it replaced.
    HGDIOBJ SelectObject(CFont* font);
    BOOL DrawIcon(int x, int y, HICON icon);

    HDC m_hDC = nullptr;
};
