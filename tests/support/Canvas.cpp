#include "tests/support/Canvas.h"

#include <algorithm>

namespace vtest {

Canvas::Canvas(int width, int height, DWORD fill, POINT origin)
    : m_width(width), m_height(height), m_origin(origin)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down: row 0 first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    m_dc = ::CreateCompatibleDC(nullptr);
    m_bitmap = ::CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&m_bits), nullptr, 0);
    if (m_bits == nullptr)
        return;
    m_old = ::SelectObject(m_dc, m_bitmap);
    std::fill(m_bits, m_bits + width * height, fill);
    ::SetViewportOrgEx(m_dc, origin.x, origin.y, nullptr);
}

Canvas::~Canvas()
{
    if (m_old != nullptr)
        ::SelectObject(m_dc, m_old);
    if (m_bitmap != nullptr)
        ::DeleteObject(m_bitmap);
    ::DeleteDC(m_dc);
}

DWORD Canvas::colourAt(int x, int y) const
{
    ::GdiFlush();
    return m_bits[(y + m_origin.y) * m_width + x + m_origin.x] & 0x00FFFFFF;
}

std::vector<DWORD> Canvas::pixels() const
{
    ::GdiFlush();
    if (m_bits == nullptr)
        return {};
    return std::vector<DWORD>(m_bits, m_bits + m_width * m_height);
}

}  // namespace vtest
