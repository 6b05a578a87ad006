#include "tests/support/WorkArea.h"

#include <gtest/gtest.h>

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
    // What the users rely on, checked on the work area in force rather than on the one asked:
    // an origin and a centre of its own.
    const RECT now = WorkArea();
    const RECT screen = { 0, 0, width, height };
    const bool sameOrigin = now.left == screen.left && now.top == screen.top;
    const bool sameCentre = now.left + now.right == screen.left + screen.right
                            && now.top + now.bottom == screen.top + screen.bottom;
    if (sameOrigin || sameCentre) {
        // A fatal failure, so that the test's body does not run on.
        [&] {
            FAIL() << "the work area in force, " << Describe(now) << ", has the screen's "
                   << (sameOrigin && sameCentre ? "origin and centre" : sameOrigin ? "origin" : "centre")
                   << " (the screen " << Describe(screen) << ", the area asked " << Describe(m_area)
                   << "): a centring in it cannot be told from one on the screen";
        }();
        m_refused = "no smaller work area was set";
    } else if (!::EqualRect(&now, &m_area))
        m_refused = "SPI_SETWORKAREA with " + Describe(m_area) + " succeeded, but SPI_GETWORKAREA reads " +
                    Describe(now) + ": the platform keeps no smaller work area";
}

SmallerWorkArea::~SmallerWorkArea()
{
    if (m_set)
        ::SystemParametersInfoA(SPI_SETWORKAREA, 0, &m_before, 0);
}

}  // namespace vtest
