#include "bench/Startup.h"
#include "bench/Figures.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace vbench {

namespace {

constexpr DWORD kShowTimeoutMs = 20000;
constexpr DWORD kEndTimeoutMs = 10000;

// A path given relative to the bench executable's own folder.
std::string NextToBench(const char* relative)
{
    char path[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string dir(path);
    const size_t slash = dir.find_last_of("\\/");
    dir.resize(slash == std::string::npos ? 0 : slash + 1);
    std::string result = dir + relative;
    for (char& c : result)
        if (c == '/')
            c = '\\';
    return result;
}

struct Search {
    DWORD processId;
    HWND found;
};

BOOL CALLBACK FindShownDialog(HWND window, LPARAM lParam)
{
    auto* search = reinterpret_cast<Search*>(lParam);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    if (owner != search->processId || !::IsWindowVisible(window))
        return TRUE;
    char title[16] = {};
    ::GetWindowTextA(window, title, sizeof title);
    if (std::strcmp(title, "Vindrel") != 0)
        return TRUE;
    search->found = window;
    return FALSE;
}

// Starts the program, waits for its dialog to be visible and ends it again; returns the
// milliseconds from the start to the visible dialog, or a negative number when it failed.
double LaunchOnce(const std::string& exe)
{
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    std::string commandLine = "\"" + exe + "\"";

    const double start = NowUs();
    if (!::CreateProcessA(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                          nullptr, &startup, &process)) {
        std::fprintf(stderr, "bench: cannot start %s (error %lu)\n", exe.c_str(),
                     static_cast<unsigned long>(::GetLastError()));
        return -1;
    }
    Search search = { process.dwProcessId, nullptr };
    for (;;) {
        ::EnumWindows(&FindShownDialog, reinterpret_cast<LPARAM>(&search));
        if (search.found != nullptr || NowUs() - start > kShowTimeoutMs * 1000.0)
            break;
        ::Sleep(1);
    }
    const double elapsedMs = (NowUs() - start) / 1000.0;

    bool ended = false;
    if (search.found != nullptr) {
        ::PostMessageA(search.found, WM_CLOSE, 0, 0);
        ended = ::WaitForSingleObject(process.hProcess, kEndTimeoutMs) == WAIT_OBJECT_0;
    }
    if (!ended) {
        std::fprintf(stderr, "bench: %s %s; ending it\n", exe.c_str(),
                     search.found ? "did not end on WM_CLOSE" : "showed no dialog");
        ::TerminateProcess(process.hProcess, 1);
        ::WaitForSingleObject(process.hProcess, kEndTimeoutMs);
    }
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return search.found != nullptr && ended ? elapsedMs : -1;
}

}  // namespace

int StartupBench(const PairPlan& plan)
{
    const std::string program = NextToBench(VINDREL_EXE_FROM_BENCH);
    const std::string bare = NextToBench("bare_dialog.exe");
    // The first start of each, the untimed warm-up, brings both images and Wine's DLLs into
    // the caches.
    const Sample launchProgram = [&program] { return LaunchOnce(program) * 1000; };
    const Sample launchBare = [&bare] { return LaunchOnce(bare) * 1000; };
    const Comparison c = ComparePairs(plan, launchProgram, launchBare);
    PrintRow("start-up to a visible dialog (floor: a bare Win32 program showing one empty dialog)",
             1, "ms", 1000, c);
    if (c.failed != 0)
        std::fprintf(stderr, "bench: FAILED: %d starts showed no dialog or did not end\n", c.failed);
    return c.failed;
}

}  // namespace vbench
