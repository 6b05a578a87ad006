// A GDI font, deleted with the object.
#pragma once
#include <windows.h>

class CFont {
public:
    CFont() = default;
    CFont(const CFont&) = delete;
    CFont& operator=(const CFont&) = delete;
    ~CFont();

    // A font of pointSize tenths of a point in the face, converted to pixels for the
    // screen. Every other font property is zero.
    BOOL CreatePointFont(int pointSize, const char* faceName);
    BOOL CreateFontIndirect(const LOGFONTA* logFont);

    HFONT m_hObject = nullptr;
};
