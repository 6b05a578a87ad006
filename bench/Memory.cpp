#include "bench/Memory.h"
#include "bench/Clock.h"
#include "bench/Startup.h"
#include "resource.h"
#include "tests/support/PrivateBytes.h"
#include "tests/support/TargetProcess.h"

#include <windows.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace vbench {

namespace {

constexpr int kManyWindows = 1000;
// The long run's windows: as many as the reliability suite's long run lists.
constexpr int kLongRunWindows = 50;
constexpr UINT kRebuildTimeoutMs = 60000;

struct Reading {
    double privateKiB = 0;     // private bytes: PrivateUsage, or PagefileUsage where that is 0
    double usageKiB = 0;       // PrivateUsage as answered
    double workingSetKiB = 0;  // WorkingSetSize
};

Reading ReadCounters(HANDLE process)
{
    const vtest::MemoryReading memory = vtest::MemoryOf(process);
    return { memory.privateBytes / 1024.0, memory.privateUsage / 1024.0,
             memory.workingSet / 1024.0 };
}

std::string ReadWholeFile(const std::string& path)
{
    std::string text;
    HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return text;
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        text.append(buffer, got);
    ::CloseHandle(file);
    return text;
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The Linux process that runs the Wine process started from exe: under Wine the drive Z: is
// the Linux root, and each Wine process's command line in /proc is its Windows command line.
// 0 when there is none or more than one.
unsigned long LinuxProcessOf(const std::string& exe)
{
    const std::string wanted = Lower(exe);
    WIN32_FIND_DATAA entry;
    HANDLE search = ::FindFirstFileA("Z:\\proc\\*", &entry);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    unsigned long found = 0;
    int matches = 0;
    do {
        char* end = nullptr;
        const unsigned long pid = std::strtoul(entry.cFileName, &end, 10);
        if (pid == 0 || *end != '\0')
            continue;
        const std::string line = ReadWholeFile("Z:\\proc\\" + std::string(entry.cFileName) + "\\cmdline");
        // The arguments are separated by NULs; the first is the program.
        if (Lower(std::string(line.c_str())) == wanted) {
            found = pid;
            ++matches;
        }
    } while (::FindNextFileA(search, &entry));
    ::FindClose(search);
    return matches == 1 ? found : 0;
}

// A field of /proc/<pid>/status in KiB, or -1.
double StatusKiB(const std::string& status, const char* field)
{
    const size_t at = status.find(std::string("\n") + field + ":");
    if (at == std::string::npos)
        return -1;
    return std::strtod(status.c_str() + at + std::strlen(field) + 2, nullptr);
}

struct Program {
    const char* name;
    TimedStart* start;
    unsigned long linuxPid;
    Reading at[3];
};

// One rebuild of the open list, as an activation change makes it; false when the dialog did
// not answer.
bool Rebuild(HWND dialog)
{
    DWORD_PTR answer = 0;
    return ::SendMessageTimeoutA(dialog, WM_ACTIVATE, WA_ACTIVE, 0, SMTO_NORMAL,
                                 kRebuildTimeoutMs, &answer) != 0;
}

int Listed(HWND dialog)
{
    return static_cast<int>(::SendMessageA(::GetDlgItem(dialog, IDC_OPEN_LIST), LB_GETCOUNT, 0, 0));
}

// What the bench itself reads for the program, what Linux says of its Wine process, and what
// the bench reads for itself, which a reading of the caller's own figures would equal.
void PrintCheck(const Program& program)
{
    const Reading read = ReadCounters(program.start->process.handle());
    const std::string status = ReadWholeFile("Z:\\proc\\" + std::to_string(program.linuxPid) + "\\status");
    const Reading self = ReadCounters(::GetCurrentProcess());
    std::printf("- %s (Linux process %lu): GetProcessMemoryInfo PrivateUsage %.0f KiB, "
                "PagefileUsage %.0f KiB, WorkingSetSize %.0f KiB; its /proc status: RssAnon %.0f, "
                "VmSwap %.0f, VmRSS %.0f KiB. The bench's own: PagefileUsage %.0f, WorkingSetSize "
                "%.0f KiB.\n",
                program.name, program.linuxPid, read.usageKiB, read.privateKiB, read.workingSetKiB,
                StatusKiB(status, "RssAnon"), StatusKiB(status, "VmSwap"),
                StatusKiB(status, "VmRSS"), self.privateKiB, self.workingSetKiB);
}

}  // namespace

int MemoryBench(int rebuilds)
{
    const std::string vindrelExe = vtest::BuildTreePath(VINDREL_EXE_FROM_BENCH);
    const std::string floorExe = vtest::BuildTreePath("startup_floor.exe");
    int failed = 0;
    vtest::TargetProcess targets(vtest::BuildTreePath(VINDREL_TARGETS_FROM_BENCH));
    if (!targets.ok())
        return 1;
    // Both run at once, so that every step finds the same desktop; each skips the other's
    // dialog, which bears the same title.
    TimedStart vindrel(vindrelExe);
    TimedStart floor(floorExe);
    if (!vindrel.ok() || !floor.ok())
        return 1;
    Program programs[] = {
        { "Vindrel", &vindrel, LinuxProcessOf(vindrelExe), {} },
        { "floor", &floor, LinuxProcessOf(floorExe), {} },
    };
    std::printf("\nIs GetProcessMemoryInfo's answer the program's own? Read from the bench just "
                "after start:\n\n");
    for (const Program& program : programs)
        PrintCheck(program);

    const int baseline = Listed(vindrel.dialog);
    for (Program& program : programs)
        program.at[0] = ReadCounters(program.start->process.handle());

    targets.Create(vtest::NumberedTitles("memory window", kManyWindows));
    for (Program& program : programs) {
        if (!Rebuild(program.start->dialog) || Listed(program.start->dialog) < kManyWindows)
            ++failed;
        program.at[1] = ReadCounters(program.start->process.handle());
    }
    targets.DestroyAll();

    targets.Create(vtest::NumberedTitles("long run window", kLongRunWindows));
    const double start = NowUs();
    for (int i = 0; i < rebuilds; ++i)
        for (Program& program : programs)
            failed += Rebuild(program.start->dialog) ? 0 : 1;
    const double seconds = (NowUs() - start) / 1e6;
    for (Program& program : programs) {
        if (Listed(program.start->dialog) != baseline + kLongRunWindows)
            ++failed;
        program.at[2] = ReadCounters(program.start->process.handle());
    }
    std::fprintf(stderr, "bench: %d rebuilds of each over %d windows took %.0f s\n", rebuilds,
                 kLongRunWindows, seconds);
    std::printf("\nAfter the runs:\n\n");
    for (const Program& program : programs)
        PrintCheck(program);
    targets.DestroyAll();

    char afterRun[96];
    std::snprintf(afterRun, sizeof afterRun, "after %d more rebuilds over %d windows of another process",
                  rebuilds, kLongRunWindows);
    const char* points[] = { "just after start", "after a rebuild over 1,000 windows of another process",
                             afterRun };
    std::printf("\n| point | Vindrel private | floor private | ratio | Vindrel − floor | Vindrel "
                "working set | floor working set | ratio | Vindrel − floor |\n");
    std::printf("|---|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    for (int p = 0; p < 3; ++p) {
        const Reading& v = programs[0].at[p];
        const Reading& f = programs[1].at[p];
        std::printf("| %s | %.0f KiB | %.0f KiB | %.3f | %+.0f KiB | %.0f KiB | %.0f KiB | %.3f | "
                    "%+.0f KiB |\n", points[p], v.privateKiB, f.privateKiB,
                    v.privateKiB / f.privateKiB, v.privateKiB - f.privateKiB, v.workingSetKiB,
                    f.workingSetKiB, v.workingSetKiB / f.workingSetKiB,
                    v.workingSetKiB - f.workingSetKiB);
    }
    std::fflush(stdout);
    if (failed != 0)
        std::fprintf(stderr, "bench: FAILED: %d memory steps did not do their work\n", failed);
    return failed;
}

}  // namespace vbench
