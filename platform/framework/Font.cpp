#include "platform/framework/Font.h"

CFont::~CFont()
{
    if (m_hObject != nullptr)
        ::DeleteObject(m_hObject);
}

namespace {

// The screen's pixels per inch, asked once: the value is fixed for the life of a program
// that is not aware of display scaling, and a screen DC costs several times a whole title
// measurement, which every rebuild makes once per title.
int ScreenPixelsPerInchY()
{
    static int pixelsPerInch = 0;
    if (pixelsPerInch == 0) {
        HDC screen = ::GetDC(nullptr);
        pixelsPerInch = ::GetDeviceCaps(screen, LOGPIXELSY);
        ::ReleaseDC(nullptr, screen);
    }
    return pixelsPerInch;
}

}  // namespace

BOOL CFont::CreatePointFont(int pointSize, const char* faceName)
{
    LOGFONTA logFont = {};
    logFont.lfCharSet = DEFAULT_CHARSET;
    ::lstrcpynA(logFont.lfFaceName, faceName, LF_FACESIZE);

    logFont.lfHeight = -(ScreenPixelsPerInchY() * pointSize / 720);
    return CreateFontIndirect(&logFont);
}

BOOL CFont::CreateFontIndirect(const LOGFONTA* logFont)
{
    if (m_hObject != nullptr)
        ::DeleteObject(m_hObject);
    m_hObject = ::CreateFontIndirectA(logFont);
    return m_hObject != nullptr;
}
