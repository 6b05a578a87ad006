// Bounds on calls that something else must end: a tick waiting on a hung target, a modal run
// that a watcher or a driver thread must dismiss. A fault then fails the test in seconds
// instead of holding the suite until CTest's own limit.
#pragma once
#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vtest {

// How long a modal run may wait for what ends it: a box that comes in milliseconds, on a
// machine loaded enough to hold a thread for seconds.
constexpr DWORD kModalBoundMs = 20000;

// Should its scope not have ended after ms, rescue() runs on the watchdog's own thread.
class Watchdog {
public:
    Watchdog(DWORD ms, std::function<void()> rescue);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    // Ends the scope early: the rescue, if it runs, has returned when this does.
    void end();
    // For the rescue: waits up to ms for the scope to end; true if it has.
    bool waitEnded(DWORD ms);
    bool fired() const { return m_fired; }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_ended = false;
    std::atomic<bool> m_fired{ false };
    std::thread m_thread;
};

// A modal run inside this scope that something else must end: the calling thread's own, or,
// given handledBy, that of the thread which handles a message sent to that window (a box the
// real program opens while it handles a pick holds this thread's SendMessage). Should it still
// run after boundMs, the guard ends the dialogs and boxes that thread opened since it was
// made, and the test fails at the caller's line saying what the run waited for and which
// windows it had open. In this process: EndDialog, then WM_QUIT to the thread's loop. In
// another: WM_CLOSE to each of them, as their close buttons would, then the process is ended,
// which is the only way left to return the SendMessage.
class ModalGuard {
public:
    explicit ModalGuard(std::string waitingFor, DWORD boundMs = kModalBoundMs, HWND handledBy = nullptr,
                        const char* file = __builtin_FILE(), int line = __builtin_LINE());
    ~ModalGuard();
    ModalGuard(const ModalGuard&) = delete;
    ModalGuard& operator=(const ModalGuard&) = delete;

private:
    void EndByForce();
    void EndInThisProcess(const std::vector<HWND>& opened);
    void EndInAnotherProcess(const std::vector<HWND>& opened);

    std::string m_waitingFor;
    DWORD m_boundMs;
    const char* m_file;
    int m_line;
    DWORD m_threadId;   // the thread whose modal run this is
    DWORD m_processId;  // and its process
    std::vector<HWND> m_before;
    std::string m_report;  // written by the rescue, read once the watchdog has ended
    bool m_quitPosted = false;
    Watchdog m_watchdog;   // last: its thread may use everything above
};

}  // namespace vtest
