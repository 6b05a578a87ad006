// Timing, per-pair ratios and the one Markdown table that every benchmark prints into.
#pragma once
#include <windows.h>

#include "bench/Clock.h"

#include <functional>
#include <vector>

namespace vbench {

double Median(std::vector<double> values);

// The q-quantile of sorted values, interpolated between neighbours.
double Quantile(const std::vector<double>& sorted, double q);

struct Run {
    std::function<void()> prepare;  // untimed, before each timed run (may be empty)
    std::function<void()> timed;
    std::function<bool()> check;    // untimed, after each run: did it do its work?
};

// One timed run in microseconds per piece of work, or a negative figure when the run did
// not do its work.
using Sample = std::function<double()>;

// A sample of run: prepare, then the timed work repeated inner times, then the check and
// whatever painting the run left queued, both untimed.
Sample Timed(const Run& run, int inner);

// How many pairs a row takes: at least minPairs, then more until the median ratio is known
// to within kRatioHalfWidth (95 % confidence), or maxPairs are done, or the row has taken
// budgetSeconds.
struct PairPlan {
    int minPairs;
    int maxPairs;
    double budgetSeconds;
};
constexpr double kRatioHalfWidth = 0.008;

struct Comparison {
    double product = 0;    // median of the product's samples
    double floor = 0;      // median of the floor's samples
    double ratio = 0;      // median of the per-pair ratios product / floor
    double q1 = 0;         // their interquartile range
    double q3 = 0;
    double halfWidth = 0;  // 95 % confidence half-width of that median
    int pairs = 0;
    int failed = 0;        // samples that did not do their work (their pairs are left out)
};

// Times product and floor one right after the other, as a pair, swapping which goes first
// from one pair to the next, so that both see the same moment of the machine; a pair's
// ratio cancels whatever slowed both. With warmUp each is run once untimed first.
Comparison ComparePairs(const PairPlan& plan, const Sample& product, const Sample& floor,
                        bool warmUp = true);

void PrintHeader();
// One row: product and floor are shown divided by perUnit, in unit.
void PrintRow(const char* name, int n, const char* unit, double perUnit, const Comparison& c);

}  // namespace vbench
