#include "bench/Figures.h"

#include <algorithm>
#include <cstdio>

namespace vbench {

double NowUs()
{
    static const double ticksPerUs = [] {
        LARGE_INTEGER frequency;
        ::QueryPerformanceFrequency(&frequency);
        return static_cast<double>(frequency.QuadPart) / 1e6;
    }();
    LARGE_INTEGER now;
    ::QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / ticksPerUs;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

void PumpPending()
{
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
}

namespace {

double TimeOnce(const Run& run, int inner, int* failedChecks)
{
    if (run.prepare)
        run.prepare();
    PumpPending();
    const double start = NowUs();
    for (int i = 0; i < inner; ++i)
        run.timed();
    const double elapsed = NowUs() - start;
    if (run.check && !run.check())
        ++*failedChecks;
    // Painting that the run left queued is nobody's figure: it is done here, untimed.
    PumpPending();
    return elapsed / inner;
}

}  // namespace

Comparison Compare(int reps, int inner, const Run& product, const Run& floor, bool warmUp)
{
    Comparison result;
    if (warmUp) {
        TimeOnce(product, 1, &result.failedChecks);
        TimeOnce(floor, 1, &result.failedChecks);
    }
    std::vector<double> productTimes, floorTimes;
    for (int rep = 0; rep < reps; ++rep) {
        if (rep % 2 == 0) {
            productTimes.push_back(TimeOnce(product, inner, &result.failedChecks));
            floorTimes.push_back(TimeOnce(floor, inner, &result.failedChecks));
        } else {
            floorTimes.push_back(TimeOnce(floor, inner, &result.failedChecks));
            productTimes.push_back(TimeOnce(product, inner, &result.failedChecks));
        }
    }
    result.product = Median(productTimes);
    result.floor = Median(floorTimes);
    result.reps = reps;
    return result;
}

void PrintHeader()
{
    std::printf("%-34s %6s %12s %12s %7s  %-12s %4s\n", "case", "N", "product", "floor", "ratio",
                "unit", "reps");
    std::fflush(stdout);
}

void PrintRow(const char* name, int n, double product, double floor, const char* unit, int reps)
{
    const double ratio = floor > 0 ? product / floor : 0;
    std::printf("%-34s %6d %12.2f %12.2f %7.3f  %-12s %4d\n", name, n, product, floor, ratio, unit,
                reps);
    std::fflush(stdout);
}

void PrintNote(const char* text)
{
    std::printf("  %s\n", text);
    std::fflush(stdout);
}

}  // namespace vbench
