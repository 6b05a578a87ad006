// The real vindrel.exe, started as a user starts it, with its main dialog found by its
// process id.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "resource.h"
#include "tests/support/ChildProcess.h"

namespace vtest {

// The vindrel.exe of this build, which the suites run.
std::string VindrelExePath();

// The vindrel.exe that ships, built for i686: the one above, except in the x86_64 test build,
// which makes it beside its own. Checks of the file itself (its size, imports, header,
// resources, version, time stamp) read this one.
std::string ProductExePath();

class RunningVindrel {
public:
    // Starts the program and waits for its dialog; beforeRun as ChildProcess's.
    explicit RunningVindrel(const ChildProcess::BeforeRun& beforeRun = nullptr);
    // Ends it: a program that a Close to its windows does not end fails, and so does one that
    // ends with an exit code other than 0, unless the test read its exit code itself.
    ~RunningVindrel();
    RunningVindrel(const RunningVindrel&) = delete;
    RunningVindrel& operator=(const RunningVindrel&) = delete;

    bool started() const { return m_process.started(); }
    // Its dialog was seen.
    bool running() const { return m_dialog != nullptr; }
    HWND dialog() const { return m_dialog; }
    // GetTickCount when the dialog was first seen visible.
    DWORD appearedAt() const { return m_appearedAt; }
    HWND openList() const { return ::GetDlgItem(m_dialog, IDC_OPEN_LIST); }
    HWND blockedList() const { return ::GetDlgItem(m_dialog, IDC_BLOCKED_LIST); }
    ChildProcess& process() { return m_process; }
    // Its exit code (STILL_ACTIVE while it runs), read by the test: the end no longer
    // checks it.
    DWORD exitCode();
    // The CPU time all its threads have used so far, in milliseconds.
    double cpuMs() const { return m_process.cpuMs(); }

    std::vector<std::string> openEntries() const;
    std::vector<std::string> blockedEntries() const;
    // An activation change: the dialog scans the desktop again.
    void rescan() const;
    // Picks the title in the open list as a user would; false when it is not listed. A box
    // that the pick opens and nobody answers fails the test at the caller's line.
    bool pickOpen(const std::string& title, const char* file = __builtin_FILE(),
                  int line = __builtin_LINE()) const;
    // A timer message as the sweep timer delivers it; returns once the sweep has run.
    void tick() const;

private:
    ChildProcess m_process;
    HWND m_dialog = nullptr;
    DWORD m_appearedAt = 0;
    bool m_exitCodeRead = false;
};

// "exit code 0x…", with its meaning when it is a fault's.
std::string DescribeExitCode(DWORD code);

}  // namespace vtest
