// Programs a test starts in processes of their own, and their windows, found by process id.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace vtest {

// A file of the build tree, from its path relative to the folder of the running program:
// every suite has a folder of its own beside tests/support/, and the bench has bench/.
std::string BuildTreePath(const char* fromTests);

// A process this test started. It is ended when the object goes: first gracefully (WM_CLOSE
// to its visible windows), and terminated only when that did not end it.
class ChildProcess {
public:
    // What must be in place before the process runs its first instruction, given its main
    // thread's id: the process is made suspended, and resumed once this has returned.
    using BeforeRun = std::function<void(DWORD threadId)>;

    // Returns once it waits for input.
    explicit ChildProcess(const std::string& commandLine, const BeforeRun& beforeRun = nullptr);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return m_info.hProcess != nullptr; }
    DWORD pid() const { return m_info.dwProcessId; }
    HANDLE handle() const { return m_info.hProcess; }
    // It went idle (waited for input with none left) before the constructor gave up on it.
    bool wentIdle() const { return m_wentIdle; }
    // User plus kernel time of all its threads so far, in milliseconds; -1 when no thread
    // could be read.
    double cpuMs() const;
    // True once the process has ended, waiting up to timeoutMs for it.
    bool waitExit(DWORD timeoutMs) const;
    // Its exit code as GetExitCodeProcess reads it: STILL_ACTIVE while it runs, and kept once
    // the process is gone (1 when it was terminated here).
    DWORD exitCode() const;
    // Whether a graceful end worked; either way the process is gone afterwards.
    bool end();
    // Ends it outright, with no graceful attempt first.
    void terminate();

private:
    PROCESS_INFORMATION m_info = {};
    bool m_wentIdle = false;
    DWORD m_exitCode = STILL_ACTIVE;
};

// The process's top-level windows, hidden ones included.
std::vector<HWND> TopLevelWindowsOf(DWORD pid);

// Waits for a visible top-level window of the process with that class (and title, when
// given); null when none appeared in time.
HWND WaitForWindowOf(DWORD pid, const char* className, const char* title, DWORD timeoutMs);

}  // namespace vtest
