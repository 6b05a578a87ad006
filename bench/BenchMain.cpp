// The benchmarks: the open list's rebuild, the close sweep and the program's start-up, each
// against a floor that makes the same Win32 calls with nothing in between, timed in pairs.
// They print one Markdown table and never fail on time; a non-zero exit means a run did not
// do its work.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/BlockerDlg.h"
#include "bench/CallCosts.h"
#include "bench/Figures.h"
#include "bench/Floor.h"
#include "bench/Memory.h"
#include "bench/Startup.h"
#include "platform/framework/WinApp.h"
#include "resource.h"
#include "tests/support/Pump.h"
#include "tests/support/TargetProcess.h"

// The dialog finds the program's icon through the current application object.
static CWinApp benchApp;

namespace vbench {
namespace {

// Pairs of instrumented starts for the start-up's phases: enough for medians that repeat
// from run to run.
constexpr int kPhasePairs = 40;

// Windows of the target process that stay open while the sweeps look up titles that match
// none of them: a lookup reads every top-level window's title.
constexpr int kBystanders = 20;

int ListCount(HWND list)
{
    return static_cast<int>(::SendMessageA(list, LB_GETCOUNT, 0, 0));
}

class Bench {
public:
    explicit Bench(CBlockerDlg& dlg)
        : m_dlg(dlg)
    {
        m_floor = FloorTargetsOf(dlg.m_hWnd);
        m_dlg.RefreshOpenWindows();
        m_baseline = ListCount(m_floor.openList);
    }

    int failures() const { return m_failures; }

    void Rebuild(vtest::TargetProcess& targets, int n, const PairPlan& plan)
    {
        targets.Create(vtest::NumberedTitles("bench window", n));
        const int expected = m_baseline + targets.LiveCount();
        auto listed = [this, expected] { return ListCount(m_floor.openList) == expected; };
        const Run product{ nullptr, [this] { m_dlg.RefreshOpenWindows(); }, listed };
        const Run floor{ nullptr, [this] { FloorRebuild(m_floor); }, listed };
        Report("rebuild", n, "µs/window", n, ComparePairs(plan, Timed(product, 1), Timed(floor, 1)));
        targets.DestroyAll();
    }

    void SweepNoneMatching(vtest::TargetProcess& targets, int b, const PairPlan& plan)
    {
        FillBlocked(vtest::NumberedTitles("blocked title", b));
        targets.Create(vtest::NumberedTitles("bystander", kBystanders));
        // Ticks that close nothing are short; several make one timed run.
        const int inner = b >= 100 ? 1 : 100 / b;
        const Run product{ nullptr, [this] { Tick(); }, nullptr };
        const Run floor{ nullptr, [this] { FloorSweep(m_floor); }, nullptr };
        Report("sweep, none matching", b, "µs/title", b,
               ComparePairs(plan, Timed(product, inner), Timed(floor, inner)));
        targets.DestroyAll();
    }

    void SweepAllClosing(vtest::TargetProcess& targets, int b, const PairPlan& plan)
    {
        const std::vector<std::string> titles = vtest::NumberedTitles("sweep target", b);
        FillBlocked(titles);
        auto recreate = [&targets, &titles] {
            targets.DestroyAll();
            targets.Create(titles);
        };
        auto allClosed = [&targets] { return targets.LiveCount() == 0; };
        const Run product{ recreate, [this] { Tick(); }, allClosed };
        const Run floor{ recreate, [this] { FloorSweep(m_floor); }, allClosed };
        Report("sweep, all closing", b, "µs/title", b,
               ComparePairs(plan, Timed(product, 1), Timed(floor, 1)));
        targets.DestroyAll();
    }

private:
    void Tick() { ::SendMessageA(m_dlg.m_hWnd, WM_TIMER, SWEEP_TIMER_ID, 0); }

    void FillBlocked(const std::vector<std::string>& titles)
    {
        ::SendMessageA(m_floor.blockedList, LB_RESETCONTENT, 0, 0);
        for (const std::string& title : titles)
            ::SendMessageA(m_floor.blockedList, LB_ADDSTRING, 0,
                           reinterpret_cast<LPARAM>(title.c_str()));
    }

    void Report(const char* name, int n, const char* unit, int perUnit, const Comparison& c)
    {
        PrintRow(name, n, unit, perUnit, c);
        std::fprintf(stderr, "bench: that row took %.0f s\n", (NowUs() - m_rowStart) / 1e6);
        m_rowStart = NowUs();
        if (c.failed != 0) {
            std::fprintf(stderr, "bench: FAILED: %d runs of \"%s\", N %d, did not do their work\n",
                         c.failed, name, n);
            m_failures += c.failed;
        }
    }

    CBlockerDlg& m_dlg;
    FloorTargets m_floor;
    int m_baseline = 0;
    int m_failures = 0;
    double m_rowStart = NowUs();
};

// Every row's size and how many pairs it may take. A sample that lasts longer is hit harder
// by whatever else the machine runs, so the sizes stop where one run takes a few tenths of a
// second: a lookup sweep's cost per title does not grow with the count, and a closing
// sweep's grows as the square of its size (each Close command rebuilds the list over the
// windows left).
int RunRows(CBlockerDlg& dlg)
{
    vtest::TargetProcess targets(vtest::BuildTreePath(VINDREL_TARGETS_FROM_BENCH));
    if (!targets.ok())
        return 1;
    Bench bench(dlg);
    bench.Rebuild(targets, 100, { 30, 400, 20 });
    bench.Rebuild(targets, 1000, { 20, 200, 50 });
    bench.Rebuild(targets, 3000, { 15, 100, 70 });
    bench.SweepNoneMatching(targets, 10, { 30, 400, 20 });
    bench.SweepNoneMatching(targets, 100, { 30, 400, 20 });
    bench.SweepNoneMatching(targets, 300, { 20, 200, 50 });
    bench.SweepAllClosing(targets, 10, { 30, 400, 70 });
    bench.SweepAllClosing(targets, 20, { 30, 300, 70 });
    bench.SweepAllClosing(targets, 30, { 20, 300, 100 });
    return bench.failures();
}

int RunAll(int callCostWindows, bool startupOnly)
{
    const double start = NowUs();
    int failures = 0;
    if (callCostWindows <= 0)
        PrintHeader();
    if (!startupOnly) {
        CBlockerDlg dlg;
        if (!dlg.Create()) {
            std::fprintf(stderr, "bench: the main dialog could not be made\n");
            return 2;
        }
        // Ticks come only when the bench sends them, and the dialog stays the active window
        // (the targets are shown without activation), so no activation rebuild runs inside
        // a timed run.
        ::KillTimer(dlg.m_hWnd, SWEEP_TIMER_ID);
        ::SetForegroundWindow(dlg.m_hWnd);
        vtest::PumpPending();

        if (callCostWindows > 0)
            failures += PrintCallCosts(dlg, callCostWindows);
        else
            failures += RunRows(dlg);

        if (::GetForegroundWindow() != dlg.m_hWnd)
            std::fprintf(stderr, "bench: note: the dialog lost activation during the runs\n");
        ::DestroyWindow(dlg.m_hWnd);
        vtest::PumpPending();
    }
    if (callCostWindows <= 0) {
        failures += StartupBench({ 30, 300, 50 });
        failures += StartupPhases(kPhasePairs);
        std::printf("\nratio: the median of the per-pair ratios Vindrel / floor; IQR: their "
                    "interquartile range; ±95 %%: the median's confidence half-width. "
                    "Whole run: %.0f s.\n", (NowUs() - start) / 1e6);
        std::fflush(stdout);
    }
    return failures == 0 ? 0 : 1;
}

}  // namespace
}  // namespace vbench

// "--calls N" prints what each call costs with N target windows instead of the table;
// "--startup" runs the start-up rows and phases alone; "--memory [N]" measures memory instead,
// the last time after N rebuilds (20,000 unless given).
int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "--memory") == 0)
        return vbench::MemoryBench(argc == 3 ? std::atoi(argv[2]) : 20000) == 0 ? 0 : 1;
    const bool calls = argc == 3 && std::strcmp(argv[1], "--calls") == 0;
    const bool startupOnly = argc == 2 && std::strcmp(argv[1], "--startup") == 0;
    return vbench::RunAll(calls ? std::atoi(argv[2]) : 0, startupOnly);
}
