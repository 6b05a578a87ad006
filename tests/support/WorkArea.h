// The desktop's work area made smaller than the screen, for centring tests: with a work area
// that is the whole screen, centring in one and on the other cannot be told apart.
#pragma once
#include <windows.h>

#include <string>

namespace vtest {

// The calling process's work area as SPI_GETWORKAREA reads it.
RECT WorkArea();

// For its scope, the work area is the screen less a band along its top, as a taskbar there
// leaves it: its centre and its origin both differ from the screen's. Set with
// SPI_SETWORKAREA, not asked to be saved; the work area as it was comes back at the end.
// Under Wine, SPI_GETWORKAREA then reads it in this process, while the monitor's rcWork
// (GetMonitorInfo) stays the whole screen. A work area in force that has the screen's origin
// or centre fails the test that made it, since its centring checks would prove nothing.
class SmallerWorkArea {
public:
    SmallerWorkArea();
    ~SmallerWorkArea();
    SmallerWorkArea(const SmallerWorkArea&) = delete;
    SmallerWorkArea& operator=(const SmallerWorkArea&) = delete;

    // Why the platform gave no smaller work area, or "" when it did: a test that needs one
    // skips with this reason.
    const std::string& refused() const { return m_refused; }
    const RECT& area() const { return m_area; }

private:
    RECT m_before = {};
    RECT m_area = {};
    bool m_set = false;
    std::string m_refused;
};

}  // namespace vtest
