/*
 * Times a product against its floor in pairs and prints the result as Markdown table rows. Timed
 * wraps a piece of work into a sample, ComparePairs calls two such samples in turn until the
 * median ratio is narrow enough or a limit is reached, and PrintRow shows the Comparison it
 * returns. A negative sample means failed work throughout: it is counted, and its pair stays out
 * of the figures.
 */
#include "bench/Figures.h"
#include "tests/support/Pump.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vbench {

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    // An even count takes the mean of the middle two: 1, 2, 3, 4 gives mid 2 and (2 + 3) / 2 =
    // 2.5.
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

Sample Timed(const Run& run, int inner)
{
    return [run, inner] {
        if (run.prepare)
            run.prepare();
        // Messages already queued are handled before the clock starts, or their cost would fall
        // into the timed work.
        vtest::PumpPending();
        const double start = NowUs();
        for (int i = 0; i < inner; ++i)
            run.timed();
        const double elapsed = NowUs() - start;
        const bool done = !run.check || run.check();
        // Painting that the run left queued is nobody's figure: it is done here, untimed.
        vtest::PumpPending();
        return done ? elapsed / inner : -1.0;
    };
}

// The values must be sorted and not empty, as size() - 1 would wrap round. For 10, 20, 30, 40 and
// q 0.25, at is 0.75 and the result 17.5.
double Quantile(const std::vector<double>& sorted, double q)
{
    const double at = q * static_cast<double>(sorted.size() - 1);
    const size_t below = static_cast<size_t>(at);
    const size_t above = std::min(below + 1, sorted.size() - 1);
    return sorted[below] + (sorted[above] - sorted[below]) * (at - static_cast<double>(below));
}

namespace {

// Half the width of the median's 95 % confidence interval, from the order statistics that
// bound it (the normal approximation of the binomial count below the median).
double MedianHalfWidth(const std::vector<double>& sorted)
{
    const double n = static_cast<double>(sorted.size());
    // For 40 ratios reach is about 6.2, so the bounds are sorted[13] and sorted[27]. A single
    // ratio gives a width of 0, which is why ComparePairs also asks for minPairs.
    const double reach = 1.96 * std::sqrt(n) / 2;
    const size_t low = static_cast<size_t>(std::max(0.0, std::floor(n / 2 - reach)));
    const size_t high = static_cast<size_t>(std::min(n - 1, std::ceil(n / 2 + reach)));
    return (sorted[high] - sorted[low]) / 2;
}

}  // namespace

Comparison ComparePairs(const PairPlan& plan, const Sample& product, const Sample& floor,
                        bool warmUp)
{
    Comparison result;
    if (warmUp) {
        result.failed += product() < 0 ? 1 : 0;
        result.failed += floor() < 0 ? 1 : 0;
    }
    std::vector<double> productTimes, floorTimes, ratios, sorted;
    const double start = NowUs();
    for (int attempt = 0; attempt < plan.maxPairs; ++attempt) {
        const bool productFirst = attempt % 2 == 0;
        const double first = productFirst ? product() : floor();
        const double second = productFirst ? floor() : product();
        const double p = productFirst ? first : second;
        const double f = productFirst ? second : first;
        if (p < 0 || f <= 0) {
            result.failed += (p < 0 ? 1 : 0) + (f < 0 ? 1 : 0);
            // A failed pair skips the stopping test below, so the budget is checked here too;
            // otherwise work that keeps failing would go on to maxPairs.
            if ((NowUs() - start) / 1e6 >= plan.budgetSeconds)
                break;
            continue;
        }
        productTimes.push_back(p);
        floorTimes.push_back(f);
        ratios.push_back(p / f);

        if (static_cast<int>(ratios.size()) < plan.minPairs)
            continue;
        sorted = ratios;
        std::sort(sorted.begin(), sorted.end());
        if (MedianHalfWidth(sorted) <= kRatioHalfWidth
            || (NowUs() - start) / 1e6 >= plan.budgetSeconds)
            break;
    }
    // Quantile cannot take an empty list; the caller gets pairs 0 and the failures counted so far.
    if (ratios.empty())
        return result;
    sorted = ratios;
    std::sort(sorted.begin(), sorted.end());
    result.product = Median(productTimes);
    result.floor = Median(floorTimes);
    // Not the quotient of the two medians: the pairs 10/10, 30/10 and 40/20 give a ratio of 2,
    // while their medians give 30/10 = 3.
    result.ratio = Quantile(sorted, 0.5);
    result.q1 = Quantile(sorted, 0.25);
    result.q3 = Quantile(sorted, 0.75);
    result.halfWidth = MedianHalfWidth(sorted);
    result.pairs = static_cast<int>(ratios.size());
    return result;
}

void PrintHeader()
{
    std::printf("| case | N | Vindrel | floor | unit | ratio | IQR of ratios | ±95 %% | pairs |\n");
    std::printf("|---|---:|---:|---:|---|---:|---:|---:|---:|\n");
    std::fflush(stdout);
}

// Samples are in microseconds, so a perUnit of 1000 shows milliseconds; the ratio and its spread
// have no unit and stay undivided.
void PrintRow(const char* name, int n, const char* unit, double perUnit, const Comparison& c)
{
    std::printf("| %s | %d | %.1f | %.1f | %s | %.3f | %.3f–%.3f | %.3f | %d |\n", name, n,
                c.product / perUnit, c.floor / perUnit, unit, c.ratio, c.q1, c.q3, c.halfWidth,
                c.pairs);
    std::fflush(stdout);
}

}  // namespace vbench
