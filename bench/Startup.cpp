#include "bench/Startup.h"
#include "bench/Figures.h"
#include "bench/StartupMarks.h"
#include "resource.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace vbench {

namespace {

// How long after going idle a start's dialog may take to show. The first program of a
// session can go idle before its dialog is visible, so a dialog is looked for within this
// bound, not once. Only the late side catches a fault (a dialog that never shows), so it is
// as generous as the suites' wait for the real program's dialog.
constexpr DWORD kDialogAfterIdleMs = 15000;

// Which start a message is about: the case that is starting programs, its starts so far, and
// the whole run's.
const char* g_case = nullptr;
int g_caseStarts = 0;
int g_runStarts = 0;

void BeginCase(const char* name)
{
    g_case = name;
    g_caseStarts = 0;
}

// The start's visible dialog: at once, or within the bound (late is then set); null if none
// showed, or the process ended first.
HWND ShownDialog(const vtest::ChildProcess& process, bool& late)
{
    late = false;
    if (!process.wentIdle())
        return nullptr;
    HWND dialog = vtest::WaitForWindowOf(process.pid(), "#32770", VINDREL_CAPTION, 0);
    const DWORD since = ::GetTickCount();
    while (dialog == nullptr && ::GetTickCount() - since < kDialogAfterIdleMs
           && !process.waitExit(0)) {
        late = true;
        dialog = vtest::WaitForWindowOf(process.pid(), "#32770", VINDREL_CAPTION, 100);
    }
    return dialog;
}

// Milliseconds from the start to the dialog shown and painted, or negative when it failed.
double StartAndEnd(const std::string& exe)
{
    // A start from 5,000 to 255,000 microseconds gives 250 ms. A failure gives -1, which the
    // callers' factor of 1000 turns into -1000, still negative and so still a failed Sample.
    TimedStart program(exe);
    const double ms = (program.shownUs - program.startUs) / 1000.0;
    return program.ok() && program.process.end() ? ms : -1;
}

Comparison CompareStarts(const char* name, const PairPlan& plan, const char* floorExe)
{
    BeginCase(name);
    const std::string program = vtest::BuildTreePath(VINDREL_EXE_FROM_BENCH);
    const std::string floor = vtest::BuildTreePath(floorExe);
    // The first start of each, the untimed warm-up, brings both images and Wine's DLLs into
    // the caches.
    const Comparison result = ComparePairs(plan, [&program] { return StartAndEnd(program) * 1000; },
                                           [&floor] { return StartAndEnd(floor) * 1000; });
    BeginCase(nullptr);
    return result;
}

// One stretch of the start-up between two marks. kMarkCount is no mark of its own: as from it
// means the start time, as to the idle time, both read by the bench.
struct Phase {
    const char* name;
    StartupMark from;  // kMarkCount: the bench's CreateProcess
    StartupMark to;    // kMarkCount: the program gone idle, its first paint done
    const char* vindrel;  // what Vindrel does in it, beyond what the floor does
};

// The row's position is its index in every result vector. The first phase ends at kMarkEntry and
// the second begins at kMarkEntryReady, so the time between them falls in no phase: with marks at
// 30 and 32 ms, those 2 ms are left out of the sum too.
const Phase kPhases[] = {
    { "process start to the entry point (WinMain)", kMarkCount, kMarkEntry,
      "the C run-time's start-up and static initialisation (the application object)" },
    { "framework set-up", kMarkEntryReady, kMarkDialogCall,
      "InitInstance, the dialog object and its icon, the template's look-up" },
    { "dialog creation", kMarkDialogCall, kMarkInitDialog,
      "the template found and locked by hand, the dialog subclassed into the map" },
    { "initialisation before the scan: window menu, icons", kMarkInitDialog, kMarkInitScanStart,
      "the data exchange attaching the lists, CString and CMenu" },
    { "the initialisation's scan", kMarkInitScanStart, kMarkInitScanEnd,
      "CListBox, CString, CFont and CClientDC around the same calls" },
    { "timer, centring, showing, up to the first activation", kMarkInitScanEnd,
      kMarkActivationScanStart, "the framework's centring, the map's dispatch" },
    { "the first activation's scan", kMarkActivationScanStart, kMarkActivationScanEnd,
      "as the initialisation's scan" },
    { "first paint, to idle", kMarkActivationScanEnd, kMarkCount,
      "OnPaint's IsIconic for each paint of the dialog, the map's dispatch" },
};
constexpr int kPhaseCount = sizeof kPhases / sizeof kPhases[0];

// One start of an instrumented copy: the milliseconds of every phase and of the whole start
// less the probe's own set-up, or an empty vector when it failed.
std::vector<double> MarkedStart(const std::string& exe)
{
    // Together with the process id, the counter gives each start a mapping name of its own, so no
    // start sees the marks of an earlier one.
    static int sequence = 0;
    char name[64];
    StartupMarksName(::GetCurrentProcessId(), ++sequence, name);
    // Backed by the paging file and filled with zeros by the system, which is what lets a zero
    // below mean a mark that was never set.
    HANDLE mapping = ::CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                          sizeof(StartupMarks), name);
    if (mapping == nullptr)
        return {};
    auto* marks = static_cast<StartupMarks*>(
        ::MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(StartupMarks)));
    std::vector<double> phases;
    if (marks != nullptr) {
        // Inherited by the program started meanwhile alone.
        ::SetEnvironmentVariableA(kStartupMarksVariable, name);
        TimedStart program(exe);
        ::SetEnvironmentVariableA(kStartupMarksVariable, nullptr);
        if (program.ok() && program.process.end()) {
            // The flag matters only for kMarkCount, which stands for both ends of the run; real
            // marks are counter values and are converted to microseconds, the unit of the bench's
            // own times.
            auto at = [&](StartupMark mark, bool start) {
                if (mark == kMarkCount)
                    return start ? program.startUs : program.shownUs;
                return CounterUs(marks->at[mark]);
            };
            bool complete = true;
            // All the marks are tested, since a missing one would otherwise enter the subtraction
            // as time zero.
            for (int m = 0; m < kMarkCount; ++m)
                complete = complete && marks->at[m] != 0;
            double sum = 0;
            for (const Phase& phase : kPhases) {
                const double ms = (at(phase.to, false) - at(phase.from, true)) / 1000.0;
                // A negative length means that two marks came in the wrong order, which makes the
                // whole start unusable.
                complete = complete && ms >= 0;
                phases.push_back(ms);
                sum += ms;
            }
            // The sum goes last, at index kPhaseCount, so a good start gives kPhaseCount + 1
            // figures.
            phases.push_back(sum);
            if (!complete) {
                std::fprintf(stderr, "bench: %s left a start-up mark unset or out of order\n",
                             exe.c_str());
                // Callers know a failed start by the empty vector, so partial figures must not be
                // left in it.
                phases.clear();
            }
        }
        ::UnmapViewOfFile(marks);
    }
    ::CloseHandle(mapping);
    return phases;
}

// Takes a copy because Quantile needs sorted values, while the caller's vectors stay in pair
// order.
double Quartile(std::vector<double> values, double q)
{
    std::sort(values.begin(), values.end());
    return Quantile(values, q);
}

}  // namespace

TimedStart::TimedStart(const std::string& exe)
    : startUs(NowUs()),
      process("\"" + exe + "\""),
      shownUs(NowUs()),
      dialog(nullptr)
{
    bool late = false;
    dialog = ShownDialog(process, late);
    const double seenMs = (NowUs() - shownUs) / 1000.0;
    char which[160];
    std::snprintf(which, sizeof which, "start %d of %s (start %d of the run)", ++g_caseStarts,
                  g_case ? g_case : "the run", ++g_runStarts);
    if (dialog == nullptr && !process.wentIdle())
        std::fprintf(stderr, "bench: FAILED: %s: %s did not go idle\n", which, exe.c_str());
    else if (dialog == nullptr && process.waitExit(0))
        std::fprintf(stderr, "bench: FAILED: %s: %s ended with no dialog shown\n", which, exe.c_str());
    else if (dialog == nullptr)
        std::fprintf(stderr, "bench: FAILED: %s: %s went idle, and no dialog showed within %lu ms "
                     "of it\n", which, exe.c_str(), static_cast<unsigned long>(kDialogAfterIdleMs));
    else if (late)
        std::fprintf(stderr, "bench: note: %s: %s went idle %.0f ms before its dialog showed\n",
                     which, exe.c_str(), seenMs);
}

StartupRows StartupBench(const PairPlan& plan)
{
    int failed = 0;
    const Comparison like = CompareStarts("the start-up row against the like-for-like floor",
                                          plan, "startup_floor.exe");
    PrintRow("start-up to the dialog shown and painted (floor: a plain Win32 program doing the "
             "same start-up work)", 1, "ms", 1000, like);
    failed += like.failed;
    const Comparison bare = CompareStarts("the start-up row against the empty-dialog floor",
                                          plan, "bare_dialog.exe");
    PrintRow("start-up to the dialog shown and painted (floor: a bare Win32 program showing one "
             "empty dialog)", 1, "ms", 1000, bare);
    failed += bare.failed;
    if (failed != 0)
        std::fprintf(stderr, "bench: FAILED: %d starts showed no dialog or did not end\n", failed);
    return { like, bare, failed };
}

int StartupPhases(int pairs)
{
    const std::string program = vtest::BuildTreePath("vindrel_startup_probe.exe");
    const std::string floor = vtest::BuildTreePath("startup_floor_probe.exe");
    int failed = 0;
    BeginCase("the start-up phases");
    MarkedStart(program);
    MarkedStart(floor);
    // Per phase: Vindrel's figures, the floor's, and their differences pair by pair.
    std::vector<std::vector<double>> ours(kPhaseCount + 1), floors(kPhaseCount + 1),
        differences(kPhaseCount + 1);
    for (int pair = 0; pair < pairs; ++pair) {
        const bool programFirst = pair % 2 == 0;
        const std::vector<double> first = MarkedStart(programFirst ? program : floor);
        const std::vector<double> second = MarkedStart(programFirst ? floor : program);
        const std::vector<double>& p = programFirst ? first : second;
        const std::vector<double>& f = programFirst ? second : first;
        if (p.empty() || f.empty()) {
            ++failed;
            continue;
        }
        for (int i = 0; i <= kPhaseCount; ++i) {
            ours[i].push_back(p[i]);
            floors[i].push_back(f[i]);
            differences[i].push_back(p[i] - f[i]);
        }
    }
    BeginCase(nullptr);
    if (ours[0].empty())
        return failed + 1;
    std::printf("\nWhere start-up goes: instrumented copies of Vindrel and of the like-for-like "
                "floor, %zu pairs of starts, median ms per phase; the floor's time is the "
                "system's (Wine and the X server), Vindrel − floor is ours.\n\n",
                ours[0].size());
    std::printf("| phase | Vindrel | floor | Vindrel − floor | IQR of the differences | ours in it |\n");
    std::printf("|---|---:|---:|---:|---:|---|\n");
    for (int i = 0; i <= kPhaseCount; ++i) {
        const bool whole = i == kPhaseCount;
        std::printf("| %s | %.2f | %.2f | %+.2f | %+.2f to %+.2f | %s |\n",
                    whole ? "whole start-up (the phases added up)" : kPhases[i].name,
                    Median(ours[i]), Median(floors[i]), Median(differences[i]),
                    Quartile(differences[i], 0.25), Quartile(differences[i], 0.75),
                    whole ? "" : kPhases[i].vindrel);
    }
    std::fflush(stdout);
    if (failed != 0)
        std::fprintf(stderr, "bench: FAILED: %d pairs of instrumented starts\n", failed);
    return failed;
}

}  // namespace vbench
