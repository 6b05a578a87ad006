#include "tests/support/WorkArea.h"

#include <cstdio>

namespace vtest {

namespace {

std::string Describe(const RECT& r)
{
    char text[64];
    std::snprintf(text, sizeof text, "(%ld,%ld)-(%ld,%ld)", static_cast<long>(r.left), static_cast<long>(r.top),
                  static_cast<long>(r.right), static_cast<long>(r.bottom));
    return text;
}

}  // namespace

RECT WorkArea()
{
    RECT area = {};
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    return area;
}

SmallerWorkArea::SmallerWorkArea()
{
    m_before = WorkArea();
    const int width = ::GetSystemMetrics(SM_CXSCREEN);
    const int height = ::GetSystemMetrics(SM_CYSCREEN);
    // An eighth of the screen: well over any rounding a centring check allows.
    m_area = { 0, height / 8, width, height };
    // No SPIF_UPDATEINIFILE: nothing of it is written to the prefix's settings.
    if (!::SystemParametersInfoA(SPI_SETWORKAREA, 0, &m_area, 0)) {
        m_refused = "SystemParametersInfo(SPI_SETWORKAREA, " + Describe(m_area) + ") failed, error " +
                    std::to_string(::GetLastError()) + ": the work area stays the whole screen";
        return;
    }
    m_set = true;
    const RECT now = WorkArea();
    if (!::EqualRect(&now, &m_area))
        m_refused = "SPI_SETWORKAREA with " + Describe(m_area) + " succeeded, but SPI_GETWORKAREA reads " +
                    Describe(now) + ": the platform keeps no smaller work area";
}

SmallerWorkArea::~SmallerWorkArea()
{
    if (m_set)
        ::SystemParametersInfoA(SPI_SETWORKAREA, 0, &m_before, 0);
}

}  // namespace vtest
