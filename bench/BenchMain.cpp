// The benchmarks: the open list's rebuild, the close sweep and the program's start-up, each
// against a floor that makes the same Win32 calls with nothing in between, timed in pairs.
// They print one Markdown table; a non-zero exit means a run did not do its work, or a
// like-for-like row's ratio was clearly above its bound (Cases.h).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/BlockerDlg.h"
#include "bench/CallCosts.h"
#include "bench/Cases.h"
#include "bench/Figures.h"
#include "bench/Floor.h"
#include "bench/Memory.h"
#include "bench/Startup.h"
#include "platform/framework/WinApp.h"
#include "resource.h"
#include "tests/support/Pump.h"
#include "tests/support/SuiteMark.h"
#include "tests/support/TargetProcess.h"

// The dialog finds the program's icon through the current application object.
static CWinApp benchApp;

namespace vbench {
namespace {

// Pairs of instrumented starts for the start-up's phases: enough for medians that repeat
// from run to run.
constexpr int kPhasePairs = 40;

// The smoke run (--smoke): every case once, with a few pairs and small sizes where a case
// takes one, so that a change that stops a benchmark from running fails a test. Its figures
// mean nothing.
constexpr PairPlan kSmokePlan = { 2, 2, 60 };
constexpr int kSmokePhasePairs = 2;
constexpr int kSmokeCallWindows = 50;
constexpr int kSmokeMemoryRebuilds = 20;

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

    Comparison Rebuild(vtest::TargetProcess& targets, int n, const PairPlan& plan)
    {
        targets.Create(vtest::NumberedTitles("bench window", n));
        const int expected = m_baseline + targets.LiveCount();
        auto listed = [this, expected] { return ListCount(m_floor.openList) == expected; };
        const Run product{ nullptr, [this] { m_dlg.RefreshOpenWindows(); }, listed };
        const Run floor{ nullptr, [this] { FloorRebuild(m_floor); }, listed };
        const Comparison c = ComparePairs(plan, Timed(product, 1), Timed(floor, 1));
        Report("rebuild", n, "µs/window", n, c);
        targets.DestroyAll();
        return c;
    }

    Comparison SweepNoneMatching(vtest::TargetProcess& targets, int b, const PairPlan& plan)
    {
        FillBlocked(vtest::NumberedTitles("blocked title", b));
        targets.Create(vtest::NumberedTitles("bystander", kBystanders));
        // Ticks that close nothing are short; several make one timed run.
        const int inner = b >= 100 ? 1 : 100 / b;
        const Run product{ nullptr, [this] { Tick(); }, nullptr };
        const Run floor{ nullptr, [this] { FloorSweep(m_floor); }, nullptr };
        const Comparison c = ComparePairs(plan, Timed(product, inner), Timed(floor, inner));
        Report("sweep, none matching", b, "µs/title", b, c);
        targets.DestroyAll();
        return c;
    }

    Comparison SweepAllClosing(vtest::TargetProcess& targets, int b, const PairPlan& plan)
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
        const Comparison c = ComparePairs(plan, Timed(product, 1), Timed(floor, 1));
        Report("sweep, all closing", b, "µs/title", b, c);
        targets.DestroyAll();
        return c;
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
        if (c.failed != 0)
            std::fprintf(stderr, "bench: FAILED: %d runs of \"%s\", N %d, did not do their work\n",
                         c.failed, name, n);
    }

    CBlockerDlg& m_dlg;
    FloorTargets m_floor;
    int m_baseline = 0;
    double m_rowStart = NowUs();
};

enum class RowKind { Rebuild, SweepNoneMatching, SweepAllClosing };

struct Row {
    RowKind kind;
    int n;
    PairPlan plan;
};

// Every row's size and how many pairs it may take. A sample that lasts longer is hit harder
// by whatever else the machine runs, so the sizes stop where one run takes a few tenths of a
// second: a lookup sweep's cost per title does not grow with the count, and a closing
// sweep's grows as the square of its size (each Close command rebuilds the list over the
// windows left).
const Row kRows[] = {
    { RowKind::Rebuild, 100, { 30, 400, 20 } },
    { RowKind::Rebuild, 1000, { 20, 200, 50 } },
    { RowKind::Rebuild, 3000, { 15, 100, 70 } },
    { RowKind::SweepNoneMatching, 10, { 30, 400, 20 } },
    { RowKind::SweepNoneMatching, 100, { 30, 400, 20 } },
    { RowKind::SweepNoneMatching, 300, { 20, 200, 50 } },
    { RowKind::SweepAllClosing, 10, { 30, 400, 70 } },
    { RowKind::SweepAllClosing, 20, { 30, 300, 70 } },
    { RowKind::SweepAllClosing, 30, { 20, 300, 100 } },
};

const char* RowName(RowKind kind)
{
    switch (kind) {
    case RowKind::Rebuild: return "rebuild";
    case RowKind::SweepNoneMatching: return "sweep, none matching";
    case RowKind::SweepAllClosing: return "sweep, all closing";
    }
    return "?";
}

std::string CaseName(const Row& row)
{
    return std::string(RowName(row.kind)) + ", N " + std::to_string(row.n);
}

// The rows, each with its own plan or, in a smoke run, the smoke plan; a row ran when it
// timed at least one pair and every sample did its work.
void RunRows(CBlockerDlg& dlg, bool smoke, Cases& cases)
{
    vtest::TargetProcess targets(vtest::BuildTreePath(VINDREL_TARGETS_FROM_BENCH));
    if (!targets.ok())
        std::fprintf(stderr, "bench: FAILED: the target process did not start\n");
    Bench bench(dlg);
    for (const Row& row : kRows) {
        const std::string name = CaseName(row);
        if (!targets.ok()) {
            cases.Record(name, false);
            continue;
        }
        const PairPlan& plan = smoke ? kSmokePlan : row.plan;
        Comparison c;
        switch (row.kind) {
        case RowKind::Rebuild: c = bench.Rebuild(targets, row.n, plan); break;
        case RowKind::SweepNoneMatching: c = bench.SweepNoneMatching(targets, row.n, plan); break;
        case RowKind::SweepAllClosing: c = bench.SweepAllClosing(targets, row.n, plan); break;
        }
        cases.Record(name, c.pairs > 0 && c.failed == 0);
        if (!smoke)
            cases.Bound(name, c);
    }
}

struct Options {
    int callCostWindows = 0;  // --calls N: what each call costs, instead of the table
    bool startupOnly = false;
    bool smoke = false;
};

void RunAll(const Options& options, Cases& cases)
{
    const double start = NowUs();
    const bool table = options.callCostWindows <= 0 || options.smoke;
    const bool rows = !options.startupOnly && options.callCostWindows <= 0;
    const bool callCosts = options.callCostWindows > 0 || options.smoke;
    if (rows)
        for (const Row& row : kRows)
            cases.Expect(CaseName(row));
    if (callCosts)
        cases.Expect("call costs");
    if (table) {
        cases.Expect("start-up rows");
        cases.Expect("start-up phases");
    }
    if (options.smoke)
        cases.Expect("memory");
    if (table)
        PrintHeader();
    auto startups = [&options, &cases] {
        const StartupRows rows = StartupBench(options.smoke ? kSmokePlan : PairPlan{ 30, 300, 50 });
        cases.Record("start-up rows", rows.failed == 0);
        // The empty-dialog floor does not do the program's work, so its row has no bound.
        if (!options.smoke)
            cases.Bound("start-up, like-for-like floor", rows.likeForLike);
        cases.Record("start-up phases", StartupPhases(options.smoke ? kSmokePhasePairs : kPhasePairs) == 0);
    };
    // The smoke run starts the program first, as the first programs of a session that is
    // still settling, where a start's dialog can show after it went idle.
    if (options.smoke)
        startups();
    if (!options.startupOnly) {
        CBlockerDlg dlg;
        if (!dlg.Create()) {
            cases.Record("the bench's own main dialog", false);
            return;
        }
        // Ticks come only when the bench sends them, and the dialog stays the active window
        // (the targets are shown without activation), so no activation rebuild runs inside
        // a timed run.
        ::KillTimer(dlg.m_hWnd, SWEEP_TIMER_ID);
        ::SetForegroundWindow(dlg.m_hWnd);
        vtest::PumpPending();

        if (rows)
            RunRows(dlg, options.smoke, cases);
        if (callCosts) {
            const int windows = options.smoke ? kSmokeCallWindows : options.callCostWindows;
            cases.Record("call costs", PrintCallCosts(dlg, windows) == 0);
        }

        if (::GetForegroundWindow() != dlg.m_hWnd)
            std::fprintf(stderr, "bench: note: the dialog lost activation during the runs\n");
        ::DestroyWindow(dlg.m_hWnd);
        vtest::PumpPending();
    }
    if (table) {
        if (options.smoke)
            cases.Record("memory", MemoryBench(kSmokeMemoryRebuilds) == 0);
        else
            startups();
        std::printf("\nratio: the median of the per-pair ratios Vindrel / floor; IQR: their "
                    "interquartile range; ±95 %%: the median's confidence half-width. "
                    "Whole run: %.0f s.\n", (NowUs() - start) / 1e6);
        std::fflush(stdout);
    }
}

}  // namespace
}  // namespace vbench

// "--calls N" prints what each call costs with N target windows instead of the table;
// "--startup" runs the start-up rows and phases alone; "--memory [N]" measures memory instead,
// the last time after N rebuilds (20,000 unless given); "--smoke" runs every case briefly.
// GoogleTest's arguments, which the suites' runner may pass, are left out. The mark for the
// runner counts the cases that ran to their end. Only the table's rows are judged against
// their bound: a smoke run's figures mean nothing.
int main(int argc, char** argv)
{
    std::vector<const char*> args;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--gtest_", 8) != 0)
            args.push_back(argv[i]);
    vbench::Cases cases;
    vbench::Options options;
    if (!args.empty() && std::strcmp(args[0], "--memory") == 0) {
        cases.Record("memory", vbench::MemoryBench(args.size() == 2 ? std::atoi(args[1]) : 20000) == 0);
    } else {
        options.callCostWindows = args.size() == 2 && std::strcmp(args[0], "--calls") == 0 ? std::atoi(args[1]) : 0;
        options.startupOnly = args.size() == 1 && std::strcmp(args[0], "--startup") == 0;
        options.smoke = args.size() == 1 && std::strcmp(args[0], "--smoke") == 0;
        vbench::RunAll(options, cases);
    }
    const int status = cases.Finish();
    if (options.smoke)
        std::fprintf(stderr, "bench: smoke run: %d cases ran to their end%s\n", cases.ran(),
                     status == 0 ? "" : "; FAILED: not every case did");
    vtest::WriteSuiteMark(status, cases.ran());
    return status;
}
