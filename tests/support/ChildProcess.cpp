#include "tests/support/ChildProcess.h"
#include <tlhelp32.h>
#include "tests/support/Pump.h"
#include "tests/support/WindowNames.h"

namespace vtest {

namespace {

// Only the late side of each bound catches a fault (a program that never starts waiting for
// input, or never ends), so both are generous enough for a loaded two-core machine.
constexpr DWORD kInputIdleMs = 20000;
constexpr DWORD kGracefulEndMs = 20000;

struct EnumByPid {
    DWORD pid;
    std::vector<HWND> windows;
};

BOOL CALLBACK CollectByPid(HWND window, LPARAM lParam)
{
    // Points at the EnumByPid on the stack of TopLevelWindowsOf, which stays valid because
    // EnumWindows makes its callbacks before it returns.
    auto* search = reinterpret_cast<EnumByPid*>(lParam);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(window, &pid);
    if (pid == search->pid)
        search->windows.push_back(window);
    return TRUE;
}

}  // namespace

std::string BuildTreePath(const char* fromTests)
{
    char self[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string path(self);
    // The separator stays: "C:\out\suite\a.exe" becomes "C:\out\suite\", ready for the relative
    // path.
    path.erase(path.find_last_of("\\/") + 1);
    path += fromTests;
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

ChildProcess::ChildProcess(const std::string& commandLine, const BeforeRun& beforeRun)
{
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    std::string line = commandLine;
    if (!::CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, beforeRun ? CREATE_SUSPENDED : 0,
                          nullptr, nullptr, &startup, &m_info)) {
        m_info = {};
        return;
    }
    if (beforeRun) {
        beforeRun(m_info.dwThreadId);
        ::ResumeThread(m_info.hThread);
    }
    m_wentIdle = ::WaitForInputIdle(m_info.hProcess, kInputIdleMs) == 0;
}

ChildProcess::~ChildProcess()
{
    end();
}

double ChildProcess::cpuMs() const
{
    // Summed thread by thread: Wine's GetProcessTimes on another process's handle answers
    // with the calling process's own times.
    if (!started())
        return -1;
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return -1;
    auto ticks = [](const FILETIME& t) {
        return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    // Tells a process that has used no time yet (0) from one whose threads could not be read (-1).
    bool anyRead = false;
    unsigned long long total = 0;
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Thread32First(snapshot, &entry); more; more = ::Thread32Next(snapshot, &entry)) {
        // The snapshot holds the threads of the whole system, whatever process id it was asked
        // for.
        if (entry.th32OwnerProcessID != m_info.dwProcessId)
            continue;
        HANDLE thread = ::OpenThread(THREAD_QUERY_INFORMATION, FALSE, entry.th32ThreadID);
        if (thread == nullptr)
            continue;
        FILETIME created, exited, kernel, user;
        if (::GetThreadTimes(thread, &created, &exited, &kernel, &user)) {
            total += ticks(kernel) + ticks(user);
            anyRead = true;
        }
        ::CloseHandle(thread);
    }
    ::CloseHandle(snapshot);
    // FILETIME counts units of 100 ns, so 10000 make a millisecond: 156250 units give 15.625.
    return anyRead ? static_cast<double>(total) / 10000.0 : -1;
}

bool ChildProcess::waitExit(DWORD timeoutMs) const
{
    // A process that never started counts as ended; a timeout of 0 only asks, without waiting.
    return !started() || ::WaitForSingleObject(m_info.hProcess, timeoutMs) == WAIT_OBJECT_0;
}

DWORD ChildProcess::exitCode() const
{
    if (!started())
        return m_exitCode;
    DWORD code = STILL_ACTIVE;
    ::GetExitCodeProcess(m_info.hProcess, &code);
    return code;
}

bool ChildProcess::end()
{
    if (!started())
        return true;
    bool graceful = waitExit(0);
    if (!graceful) {
        // Posted, not sent, so that a window whose thread is stuck cannot hold up the test.
        for (HWND window : TopLevelWindowsOf(m_info.dwProcessId))
            if (::IsWindowVisible(window))
                ::PostMessageA(window, WM_CLOSE, 0, 0);
        graceful = waitExit(kGracefulEndMs);
    }
    // Needed after a graceful end too, since the handles are closed there.
    terminate();
    return graceful;
}

void ChildProcess::terminate()
{
    if (!started())
        return;
    if (!waitExit(0)) {
        ::TerminateProcess(m_info.hProcess, 1);
        waitExit(kGracefulEndMs);
    }
    m_exitCode = exitCode();
    ::CloseHandle(m_info.hThread);
    ::CloseHandle(m_info.hProcess);
    m_info = {};
}

std::vector<HWND> TopLevelWindowsOf(DWORD pid)
{
    EnumByPid search{ pid, {} };
    ::EnumWindows(CollectByPid, reinterpret_cast<LPARAM>(&search));
    return search.windows;
}

HWND WaitForWindowOf(DWORD pid, const char* className, const char* title, DWORD timeoutMs)
{
    HWND found = nullptr;
    WaitFor(
        [&] {
            for (HWND window : TopLevelWindowsOf(pid))
                if (::IsWindowVisible(window) && ClassOf(window) == className
                    && (title == nullptr || WindowTitle(window) == title)) {
                    found = window;
                    return true;
                }
            return false;
        },
        timeoutMs);
    return found;
}

}  // namespace vtest
