// Driving programs in other processes: starting and ending them, finding their windows,
// reading and picking in their list boxes, and running host programs when under Wine.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "resource.h"

namespace e2e {

// Polls done() every 10 ms until it holds (true) or timeoutMs has passed (false). Nothing
// is pumped: the windows watched belong to other processes or threads.
bool WaitFor(const std::function<bool()>& done, DWORD timeoutMs);

// The built vindrel.exe, found relative to this executable.
std::string VindrelExePath();

// A process this test started. It is ended when the object goes: first gracefully (WM_CLOSE
// to its visible windows), and terminated only when that did not end it.
class ChildProcess {
public:
    explicit ChildProcess(const std::string& commandLine);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return m_info.hProcess != nullptr; }
    DWORD pid() const { return m_info.dwProcessId; }
    // True once the process has ended, waiting up to timeoutMs for it.
    bool waitExit(DWORD timeoutMs) const;
    // Whether a graceful end worked; either way the process is gone afterwards.
    bool end();

private:
    PROCESS_INFORMATION m_info = {};
};

// The process's top-level windows, hidden ones included.
std::vector<HWND> TopLevelWindowsOf(DWORD pid);

// Waits for a visible top-level window of the process with that class (and title, when
// given); null when none appeared in time.
HWND WaitForWindowOf(DWORD pid, const char* className, const char* title, DWORD timeoutMs);

std::string WindowTitle(HWND window);

// Another process's list box. Its entries are read with the wide messages: across processes
// the ANSI LB_GETTEXT fills the buffer with UTF-16.
std::vector<std::string> RemoteListEntries(HWND list);
// The index of the entry equal to text, or -1.
int RemoteFindEntry(HWND list, const std::string& text);
// Selects the entry and sends its dialog the selection-change notification, as the list
// does for a user's pick; LB_SETCURSEL alone sends none.
void RemotePick(HWND list, int index);
// Where the entry is drawn, in screen coordinates.
RECT RemoteItemScreenRect(HWND list, int index);

// A screen point of the window's title-bar close button, found by hit-testing; false if none.
bool FindCloseButton(HWND window, POINT* where);

// The running program: its process and its main dialog, found by process id.
class Vindrel {
public:
    Vindrel();  // starts the program and waits for its dialog
    Vindrel(const Vindrel&) = delete;
    Vindrel& operator=(const Vindrel&) = delete;

    bool running() const { return m_dialog != nullptr; }
    HWND dialog() const { return m_dialog; }
    // GetTickCount when the dialog was first seen visible.
    DWORD appearedAt() const { return m_appearedAt; }
    HWND openList() const { return ::GetDlgItem(m_dialog, IDC_OPEN_LIST); }
    HWND blockedList() const { return ::GetDlgItem(m_dialog, IDC_BLOCKED_LIST); }
    ChildProcess& process() { return m_process; }

    std::vector<std::string> openEntries() const { return RemoteListEntries(openList()); }
    std::vector<std::string> blockedEntries() const { return RemoteListEntries(blockedList()); }
    // An activation change: the dialog scans the desktop again.
    void rescan() const;
    // Picks the title in the open list as a user would; false when it is not listed.
    bool pickOpen(const std::string& title) const;
    // A timer message as the sweep timer delivers it; returns once the sweep has run.
    void tick() const;

private:
    ChildProcess m_process;
    HWND m_dialog = nullptr;
    DWORD m_appearedAt = 0;
};

// Under Wine, native programs of the host can be started; these run a host shell command.
bool HostShellAvailable();
// Runs the command with the host's sh and waits for it; its exit status, or -1 when it could
// not be started or did not finish within timeoutMs. The command may not contain '"'.
int RunHostShell(const std::string& command, DWORD timeoutMs);

}  // namespace e2e
