// The benchmarks: the open list's rebuild, the close sweep and the program's start-up, each
// against a floor that makes the same Win32 calls with nothing in between. They print one
// table and never fail on time; a non-zero exit means a run did not do its work.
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
#include "bench/Startup.h"
#include "bench/WindowHost.h"
#include "platform/framework/WinApp.h"
#include "resource.h"

// The dialog finds the program's icon through the current application object.
static CWinApp benchApp;

namespace vbench {
namespace {

std::vector<std::string> Titles(const char* prefix, int count)
{
    std::vector<std::string> titles;
    titles.reserve(count);
    char title[64];
    for (int i = 0; i < count; ++i) {
        std::snprintf(title, sizeof title, "%s %05d", prefix, i);
        titles.push_back(title);
    }
    return titles;
}

int ListCount(HWND list)
{
    return static_cast<int>(::SendMessageA(list, LB_GETCOUNT, 0, 0));
}

class Bench {
public:
    explicit Bench(CBlockerDlg& dlg)
        : m_dlg(dlg)
    {
        m_floor.dialog = dlg.m_hWnd;
        m_floor.openList = ::GetDlgItem(dlg.m_hWnd, IDC_OPEN_LIST);
        m_floor.blockedList = ::GetDlgItem(dlg.m_hWnd, IDC_BLOCKED_LIST);
        m_floor.font = MeasuringFont();
        m_dlg.RefreshOpenWindows();
        m_baseline = ListCount(m_floor.openList);
    }

    int failures() const { return m_failures; }

    void Rebuild(int n, int reps)
    {
        WindowHost host;
        host.Create(Titles("bench window", n));
        const int expected = m_baseline + host.LiveCount();
        auto listed = [this, expected] { return ListCount(m_floor.openList) == expected; };
        Run product{ nullptr, [this] { m_dlg.RefreshOpenWindows(); }, listed };
        Run floor{ nullptr, [this] { FloorRebuild(m_floor); }, listed };
        const Comparison c = Compare(reps, 1, product, floor);
        Report(c, "rebuild", n, "µs/window", n);

        if (n == 1000) {
            // Redraw left on: the floor without its WM_SETREDRAW pair, against itself with it.
            FloorTargets redrawOn = m_floor;
            redrawOn.suppressRedraw = false;
            Run on{ nullptr, [redrawOn] { FloorRebuild(redrawOn); }, listed };
            const int onReps = 3;
            const Comparison s = Compare(onReps, 1, on, floor);
            Report(s, "rebuild, redraw left on (floor)", n, "µs/window", n);
            PrintNote("ratio here: floor with redraw left on / floor with it off (not a target)");
        }
    }

    void SweepNoneMatching(int b, int reps)
    {
        FillBlocked(Titles("blocked title", b));
        // Ticks that close nothing are short; several make one timed run.
        const int inner = b >= 1000 ? 1 : 1000 / b;
        Run product{ nullptr, [this] { Tick(); }, nullptr };
        Run floor{ nullptr, [this] { FloorSweep(m_floor); }, nullptr };
        const Comparison c = Compare(reps, inner, product, floor);
        Report(c, "sweep, none matching", b, "µs/title", b);
    }

    void SweepAllMatching(int b, int reps)
    {
        const std::vector<std::string> titles = Titles("sweep target", b);
        FillBlocked(titles);
        WindowHost host;
        auto recreate = [&host, &titles] {
            host.DestroyAll();
            host.Create(titles);
        };
        auto allClosed = [&host] { return host.LiveCount() == 0; };
        Run product{ recreate, [this] { Tick(); }, allClosed };
        Run floor{ recreate, [this] { FloorSweep(m_floor); }, allClosed };
        // A tick that closes B windows rebuilds the list B times over the windows left, so
        // its cost grows as B squared: the largest case is timed without a warm-up.
        const Comparison c = Compare(reps, 1, product, floor, b < 1000);
        Report(c, "sweep, all matching and closing", b, "µs/title", b);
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

    void Report(const Comparison& c, const char* name, int n, const char* unit, int perUnit)
    {
        PrintRow(name, n, c.product / perUnit, c.floor / perUnit, unit, c.reps);
        if (c.failedChecks != 0) {
            char note[128];
            std::snprintf(note, sizeof note, "FAILED: %d runs did not do their work", c.failedChecks);
            PrintNote(note);
            m_failures += c.failedChecks;
        }
    }

    CBlockerDlg& m_dlg;
    FloorTargets m_floor;
    int m_baseline = 0;
    int m_failures = 0;
};

int RunAll(int callCostWindows, bool startupOnly)
{
    SYSTEM_INFO system;
    ::GetSystemInfo(&system);
    std::printf("Vindrel benchmarks: median of the repetitions, %lu processors\n",
                static_cast<unsigned long>(system.dwNumberOfProcessors));
    PrintHeader();

    int failures = 0;
    if (!startupOnly) {
        CBlockerDlg dlg;
        if (!dlg.Create()) {
            std::fprintf(stderr, "bench: the main dialog could not be made\n");
            return 2;
        }
        // Ticks come only when the bench sends them, and the dialog stays the active window
        // (the bench's windows are shown without activation), so no activation rebuild runs
        // inside a timed run.
        ::KillTimer(dlg.m_hWnd, SWEEP_TIMER_ID);
        ::SetForegroundWindow(dlg.m_hWnd);
        PumpPending();

        if (callCostWindows > 0) {
            PrintCallCosts(dlg.m_hWnd, callCostWindows);
            dlg.DestroyWindow();
            PumpPending();
            return 0;
        }
        Bench bench(dlg);
        bench.Rebuild(100, 21);
        bench.Rebuild(1000, 11);
        bench.Rebuild(5000, 5);
        bench.SweepNoneMatching(10, 21);
        bench.SweepNoneMatching(100, 21);
        bench.SweepNoneMatching(1000, 11);
        bench.SweepAllMatching(10, 11);
        bench.SweepAllMatching(100, 7);
        bench.SweepAllMatching(1000, 3);
        failures += bench.failures();

        if (::GetForegroundWindow() != dlg.m_hWnd)
            PrintNote("note: the dialog lost activation during the runs");
        dlg.DestroyWindow();
        PumpPending();
    }

    failures += StartupBench(11);
    return failures == 0 ? 0 : 1;
}

}  // namespace
}  // namespace vbench

// "--calls N" prints what each call costs with N bench windows instead of the table;
// "--startup" runs the start-up row alone.
int main(int argc, char** argv)
{
    const bool calls = argc == 3 && std::strcmp(argv[1], "--calls") == 0;
    const bool startupOnly = argc == 2 && std::strcmp(argv[1], "--startup") == 0;
    return vbench::RunAll(calls ? std::atoi(argv[2]) : 0, startupOnly);
}
