#include "platform/framework/Font.h"
#include "platform/framework/Dc.h"

CFont::~CFont()
{
    if (m_hObject != nullptr)
        ::DeleteObject(m_hObject);
}

BOOL CFont::CreatePointFont(int pointSize, const char* faceName, CDC* dc)
{
    LOGFONTA logFont = {};
    logFont.lfCharSet = DEFAULT_CHARSET;
    ::lstrcpynA(logFont.lfFaceName, faceName, LF_FACESIZE);

    HDC measured = dc ? dc->m_hDC : ::GetDC(nullptr);
    logFont.lfHeight = -(::GetDeviceCaps(measured, LOGPIXELSY) * pointSize / 720);
    if (dc == nullptr)
        ::ReleaseDC(nullptr, measured);
    return CreateFontIndirect(&logFont);
}

BOOL CFont::CreateFontIndirect(const LOGFONTA* logFont)
{
    if (m_hObject != nullptr)
        ::DeleteObject(m_hObject);
    m_hObject = ::CreateFontIndirectA(logFont);
    return m_hObject != nullptr;
}
