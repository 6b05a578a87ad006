/*
 * Turns performance-counter readings into microseconds, with NowUs going through CounterUs so that
 * both share one scale.
 */
#include "bench/Clock.h"

namespace vbench {

double CounterUs(LONGLONG counter)
{
    // Worked out on the first call only: 10,000,000 ticks a second give 10 per microsecond.
    static const double ticksPerUs = [] {
        LARGE_INTEGER frequency;
        ::QueryPerformanceFrequency(&frequency);
        return static_cast<double>(frequency.QuadPart) / 1e6;
    }();
    return static_cast<double>(counter) / ticksPerUs;
}

double NowUs()
{
    LARGE_INTEGER now;
    ::QueryPerformanceCounter(&now);
    return CounterUs(now.QuadPart);
}

}  // namespace vbench
