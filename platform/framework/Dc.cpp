/*
 * Forwards drawing calls to GDI on the handle that derived classes obtain.
 */
#include "platform/framework/Dc.h"
#include "platform/framework/Font.h"

HGDIOBJ CDC::SelectObject(CFont* font)
{
    // The caller needs the returned object to restore the context before the font is deleted.
    return ::SelectObject(m_hDC, font->m_hObject);
}

BOOL CDC::DrawIcon(int x, int y, HICON icon)
{
    return ::DrawIcon(m_hDC, x, y, icon);
}
