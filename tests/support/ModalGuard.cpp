#include "tests/support/ModalGuard.h"
#include "tests/support/WindowNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace vtest {

namespace {

// How long each forced end is given before the next, harder one.
constexpr DWORD kForceMs = 5000;

BOOL CALLBACK CollectWindow(HWND hwnd, LPARAM lParam)
{
    reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(hwnd);
    return TRUE;
}

// The top-level windows of the thread.
std::vector<HWND> ThreadWindows(DWORD threadId)
{
    std::vector<HWND> windows;
    ::EnumThreadWindows(threadId, &CollectWindow, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

// The thread that handles what is sent to the window, or the caller's own without one.
DWORD HandlingThread(HWND handledBy)
{
    const DWORD thread = handledBy != nullptr ? ::GetWindowThreadProcessId(handledBy, nullptr) : 0;
    return thread != 0 ? thread : ::GetCurrentThreadId();
}

DWORD HandlingProcess(HWND handledBy)
{
    DWORD process = 0;
    if (handledBy == nullptr || ::GetWindowThreadProcessId(handledBy, &process) == 0)
        return ::GetCurrentProcessId();
    return process;
}

// A box's message: the text of its first visible static that is no icon.
std::string MessageOf(HWND box)
{
    for (HWND child = ::GetWindow(box, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        const LONG style = ::GetWindowLongA(child, GWL_STYLE);
        if (ClassOf(child) == "Static" && (style & WS_VISIBLE) && (style & SS_TYPEMASK) != SS_ICON)
            return WindowTitle(child);
    }
    return {};
}

std::string Describe(HWND hwnd)
{
    std::string text = "\"" + WindowTitle(hwnd) + "\" (" + ClassOf(hwnd) + ", owner ";
    if (HWND owner = ::GetWindow(hwnd, GW_OWNER)) {
        text += "\"" + WindowTitle(owner) + "\"";
    } else {
        text += "none";
    }
    text += ::IsWindowEnabled(hwnd) ? ", enabled" : ", disabled";
    text += ::IsWindowVisible(hwnd) ? ", visible)" : ", hidden)";
    const std::string message = IsDialog(hwnd) ? MessageOf(hwnd) : std::string();
    if (!message.empty())
        text += " saying \"" + message + "\"";
    return text;
}

}  // namespace

Watchdog::Watchdog(DWORD ms, std::function<void()> rescue)
    : m_thread([this, ms, rescue = std::move(rescue)] {
          // waitEnded has released m_mutex by the time it returns, so the rescue can call
          // waitEnded again and end() can still set m_ended meanwhile.
          if (!waitEnded(ms)) {
              m_fired = true;
              rescue();
          }
      })
{
}

Watchdog::~Watchdog()
{
    end();
}

void Watchdog::end()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ended = true;
    }
    m_cv.notify_all();
    // end() may run twice, as it does when ModalGuard's destructor calls it and the Watchdog's own
    // destructor follows; the second time there is nothing to join.
    if (m_thread.joinable())
        m_thread.join();
}

bool Watchdog::waitEnded(DWORD ms)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The predicate covers spurious wakes and an end() that came before the wait began.
    return m_cv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_ended; });
}

ModalGuard::ModalGuard(std::string waitingFor, DWORD boundMs, HWND handledBy, const char* file, int line)
    : m_waitingFor(std::move(waitingFor)),
      m_boundMs(boundMs),
      m_file(file),
      m_line(line),
      m_threadId(HandlingThread(handledBy)),
      m_processId(HandlingProcess(handledBy)),
      m_before(ThreadWindows(m_threadId)),
      m_watchdog(boundMs, [this] { EndByForce(); })
{
}

ModalGuard::~ModalGuard()
{
    m_watchdog.end();
    if (!m_watchdog.fired())
        return;
    // The quit was for the modal loop, not for whatever pumps this thread next; and only this
    // thread can destroy what its run left.
    if (m_threadId == ::GetCurrentThreadId()) {
        MSG msg;
        while (m_quitPosted && ::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        for (HWND hwnd : ThreadWindows(m_threadId))
            if (IsDialog(hwnd) && std::find(m_before.begin(), m_before.end(), hwnd) == m_before.end())
                ::DestroyWindow(hwnd);
    }
    ADD_FAILURE_AT(m_file, m_line) << m_report;
}

void ModalGuard::EndByForce()
{
    std::vector<HWND> opened;
    for (HWND hwnd : ThreadWindows(m_threadId))
        if (std::find(m_before.begin(), m_before.end(), hwnd) == m_before.end())
            opened.push_back(hwnd);
    const bool here = m_processId == ::GetCurrentProcessId();
    m_report = "waited " + std::to_string(m_boundMs) + " ms for " + m_waitingFor + "; the modal run"
               + (here ? std::string() : " of process " + std::to_string(m_processId))
               + " had not ended. Windows it had opened:";
    if (opened.empty())
        m_report += " none";
    for (HWND hwnd : opened)
        m_report += "\n  " + Describe(hwnd);
    // Said at once as well: should nothing below end the run, this is the suite's last word.
    std::printf("ModalGuard: %s\n", m_report.c_str());
    std::fflush(stdout);
    if (here)
        EndInThisProcess(opened);
    else
        EndInAnotherProcess(opened);
}

void ModalGuard::EndInThisProcess(const std::vector<HWND>& opened)
{
    bool dialogs = false;
    for (HWND hwnd : opened) {
        if (IsDialog(hwnd) && ::EndDialog(hwnd, IDABORT)) {
            ::PostMessageA(hwnd, WM_NULL, 0, 0);
            dialogs = true;
        }
    }
    if (dialogs && m_watchdog.waitEnded(kForceMs)) {
        m_report += "\nEnded by EndDialog.";
        return;
    }
    m_quitPosted = ::PostThreadMessageA(m_threadId, WM_QUIT, 0, 0) != FALSE;
    if (m_watchdog.waitEnded(kForceMs)) {
        m_report += "\nEnded by WM_QUIT to the thread.";
        return;
    }
    std::printf("ModalGuard: neither EndDialog nor WM_QUIT ended the run\n");
    std::fflush(stdout);
}

void ModalGuard::EndInAnotherProcess(const std::vector<HWND>& opened)
{
    // EndDialog works on this process's windows only.
    bool closed = false;
    for (HWND hwnd : opened)
        if (IsDialog(hwnd) && ::IsWindowVisible(hwnd) && ::PostMessageA(hwnd, WM_CLOSE, 0, 0))
            closed = true;
    if (closed && m_watchdog.waitEnded(kForceMs)) {
        m_report += "\nEnded by WM_CLOSE to its boxes, from outside.";
        return;
    }
    HANDLE process = ::OpenProcess(PROCESS_TERMINATE, FALSE, m_processId);
    const bool terminated = process != nullptr && ::TerminateProcess(process, 1);
    if (process != nullptr)
        ::CloseHandle(process);
    if (terminated && m_watchdog.waitEnded(kForceMs)) {
        m_report += "\nEnded by ending process " + std::to_string(m_processId) + ".";
        return;
    }
    std::printf("ModalGuard: neither WM_CLOSE to its boxes nor ending its process ended the run\n");
    std::fflush(stdout);
}

}  // namespace vtest
