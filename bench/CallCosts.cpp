#include "bench/CallCosts.h"
#include "bench/Figures.h"
#include "bench/Floor.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/BlockerDlg.h"
#include "resource.h"
#include "tests/support/Pump.h"
#include "tests/support/TargetProcess.h"

namespace vbench {

namespace {

constexpr int kPasses = 5;
// A closing sweep rebuilds the list after every Close command; this many titles keep one
// sweep within seconds.
constexpr int kMaxSweepTitles = 100;

// Median of each figure over the passes.
template <typename Phases>
Phases MedianPhases(const std::vector<Phases>& passes, std::vector<double Phases::*> figures)
{
    Phases result = passes.front();
    for (double Phases::*figure : figures) {
        std::vector<double> values;
        for (const Phases& pass : passes)
            values.push_back(pass.*figure);
        result.*figure = Median(values);
    }
    return result;
}

double TimeUs(const std::function<void()>& work)
{
    const double start = NowUs();
    work();
    return NowUs() - start;
}

class CallCosts {
public:
    explicit CallCosts(CBlockerDlg& dlg)
        : m_dlg(dlg)
    {
        m_floor = FloorTargetsOf(dlg.m_hWnd);
    }

    int failures() const { return m_failures; }

    struct RebuildCost {
        RebuildPhases floor;
        double product = 0;      // Vindrel's rebuild, whole
        double redrawOn = 0;     // the floor with redraw left on
    };

    RebuildCost Rebuild(vtest::TargetProcess& targets, int windows)
    {
        targets.Create(vtest::NumberedTitles("call cost window", windows));
        std::vector<RebuildPhases> passes;
        std::vector<double> product, redrawOn;
        FloorTargets withRedraw = m_floor;
        withRedraw.suppressRedraw = false;
        for (int pass = 0; pass < kPasses; ++pass) {
            RebuildPhases phases;
            FloorRebuild(m_floor, &phases);
            passes.push_back(phases);
            vtest::PumpPending();
            product.push_back(TimeUs([this] { m_dlg.RefreshOpenWindows(); }));
            vtest::PumpPending();
            if (pass < 2) {
                redrawOn.push_back(TimeUs([&withRedraw] { FloorRebuild(withRedraw); }));
                vtest::PumpPending();
            }
        }
        targets.DestroyAll();
        RebuildCost cost;
        cost.floor = MedianPhases(passes, { &RebuildPhases::title, &RebuildPhases::visibility,
                                            &RebuildPhases::add, &RebuildPhases::measure,
                                            &RebuildPhases::total });
        cost.product = Median(product);
        cost.redrawOn = Median(redrawOn);
        return cost;
    }

    struct SweepCost {
        SweepPhases floor;
        double product = 0;  // Vindrel's tick, whole
        double miss = 0;     // one lookup that matches nothing, the windows still open
    };

    SweepCost Sweep(vtest::TargetProcess& targets, int titles)
    {
        const std::vector<std::string> names = vtest::NumberedTitles("call cost target", titles);
        ::SendMessageA(m_floor.blockedList, LB_RESETCONTENT, 0, 0);
        for (const std::string& name : names)
            ::SendMessageA(m_floor.blockedList, LB_ADDSTRING, 0,
                           reinterpret_cast<LPARAM>(name.c_str()));
        std::vector<SweepPhases> passes;
        std::vector<double> product, miss;
        for (int pass = 0; pass < kPasses; ++pass) {
            targets.Create(names);
            vtest::PumpPending();
            miss.push_back(TimeUs([] { ::FindWindowA(nullptr, "no window has this title"); }));
            SweepPhases phases;
            FloorSweep(m_floor, &phases);
            passes.push_back(phases);
            Closed(targets);
            vtest::PumpPending();

            targets.Create(names);
            vtest::PumpPending();
            product.push_back(TimeUs([this] {
                ::SendMessageA(m_dlg.m_hWnd, WM_TIMER, SWEEP_TIMER_ID, 0);
            }));
            Closed(targets);
            vtest::PumpPending();
        }
        ::SendMessageA(m_floor.blockedList, LB_RESETCONTENT, 0, 0);
        SweepCost cost;
        cost.floor = MedianPhases(passes, { &SweepPhases::lookup, &SweepPhases::close,
                                            &SweepPhases::rebuild, &SweepPhases::total });
        cost.product = Median(product);
        cost.miss = Median(miss);
        return cost;
    }

private:
    void Closed(vtest::TargetProcess& targets)
    {
        if (targets.LiveCount() != 0) {
            std::fprintf(stderr, "bench: a sweep left windows open\n");
            ++m_failures;
        }
        targets.DestroyAll();
    }

    CBlockerDlg& m_dlg;
    FloorTargets m_floor;
    int m_failures = 0;
};

void PrintRebuild(int windows, const CallCosts::RebuildCost& cost)
{
    const RebuildPhases& f = cost.floor;
    const double listed = f.listed;
    std::printf("One rebuild of the open list with %d target windows: %d top-level windows, "
                "%d titled, %d listed. µs per listed window; the floor's calls were timed "
                "inside one floor rebuild (median of %d).\n\n",
                windows, f.windows, f.checked, f.listed, kPasses);
    std::printf("| part | whose | µs per listed window | per call |\n");
    std::printf("|---|---|---:|---:|\n");
    auto row = [&](const char* part, const char* whose, double RebuildPhases::*figure, int calls) {
        std::printf("| %s | %s | %.1f | %.1f |\n", part, whose, f.*figure / listed,
                    calls > 0 ? f.*figure / calls : 0);
    };
    row("title: GetWindowTextA", "Wine", &RebuildPhases::title, f.windows);
    row("visibility: IsWindowVisible", "Wine", &RebuildPhases::visibility, f.checked);
    row("add: LB_ADDSTRING", "Wine", &RebuildPhases::add, f.listed);
    row("measure: read back, font, DC, extent", "Wine", &RebuildPhases::measure, f.listed);
    const double rest = f.total - f.title - f.visibility - f.add - f.measure;
    std::printf("| the rest: enumeration, reset, redraw, timing | Wine | %.1f | |\n", rest / listed);
    std::printf("| floor rebuild, whole | Wine | %.1f | |\n", f.total / listed);
    std::printf("| Vindrel's rebuild, whole | | %.1f | |\n", cost.product / listed);
    std::printf("| Vindrel − floor | ours | %.1f | |\n", (cost.product - f.total) / listed);
    std::printf("| floor with redraw left on, whole (what the suppression saves) | | %.1f | |\n\n",
                cost.redrawOn / listed);
}

void PrintSweep(int titles, const CallCosts::SweepCost& c)
{
    const SweepPhases& f = c.floor;
    std::printf("One closing sweep of %d blocked titles, each matching a window of another "
                "process; µs per title (median of %d).\n\n", titles, kPasses);
    std::printf("| part | whose | µs per title |\n|---|---|---:|\n");
    std::printf("| lookup: LB_GETTEXT + FindWindowA, found | Wine | %.1f |\n", f.lookup / titles);
    std::printf("| close command: WM_SYSCOMMAND SC_CLOSE, handled in the other process | Wine | %.1f |\n",
                f.close / titles);
    std::printf("| rebuild after it, over the windows left | Wine | %.1f |\n", f.rebuild / titles);
    std::printf("| floor sweep, whole | Wine | %.1f |\n", f.total / titles);
    std::printf("| Vindrel's sweep, whole | | %.1f |\n", c.product / titles);
    std::printf("| Vindrel − floor | ours | %.1f |\n", (c.product - f.total) / titles);
    std::printf("| lookup that matches nothing, %d windows open: FindWindowA | Wine | %.1f |\n\n",
                titles, c.miss);
}

}  // namespace

int PrintCallCosts(CBlockerDlg& dlg, int windows)
{
    vtest::TargetProcess targets(vtest::BuildTreePath(VINDREL_TARGETS_FROM_BENCH));
    if (!targets.ok())
        return 1;
    CallCosts costs(dlg);
    PrintRebuild(windows, costs.Rebuild(targets, windows));
    const int titles = std::min(windows, kMaxSweepTitles);
    PrintSweep(titles, costs.Sweep(targets, titles));
    return costs.failures();
}

}  // namespace vbench
