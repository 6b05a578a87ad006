/*
 * Bounds a modal run with a second thread. Watchdog sleeps on a condition variable until its scope
 * ends; if the time runs out first, it calls ModalGuard::EndByForce, which tries EndDialog and
 * then WM_QUIT. The guard's destructor, back on the guarded thread, ends the watchdog before it
 * reads m_report and m_quitPosted: the join is what lets those plain fields cross threads without
 * a lock. A run that ends in time leaves no trace.
 */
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

// Gives, for example, "Save" (#32770, owner none, enabled, visible), with the title in quotes.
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

ModalGuard::ModalGuard(std::string waitingFor, DWORD boundMs, const char* file, int line)
    : m_waitingFor(std::move(waitingFor)),
      m_boundMs(boundMs),
      m_file(file),
      m_line(line),
      m_threadId(::GetCurrentThreadId()),
      m_before(ThreadWindows(m_threadId)),
      m_watchdog(boundMs, [this] { EndByForce(); })
{
}

ModalGuard::~ModalGuard()
{
    m_watchdog.end();
    if (!m_watchdog.fired())
        return;
    // The quit was for the modal loop, not for whatever pumps this thread next.
    MSG msg;
    // Runs only if the rescue posted a quit; otherwise a WM_QUIT from elsewhere stays in the
    // queue.
    while (m_quitPosted && ::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    // Left to the destructor because DestroyWindow works only on the thread that created the
    // window.
    for (HWND hwnd : ThreadWindows(m_threadId))
        if (IsDialog(hwnd) && std::find(m_before.begin(), m_before.end(), hwnd) == m_before.end())
            ::DestroyWindow(hwnd);
    ADD_FAILURE_AT(m_file, m_line) << m_report;
}

void ModalGuard::EndByForce()
{
    std::vector<HWND> opened;
    // Windows in m_before were open before the guard, so they are neither reported nor ended.
    for (HWND hwnd : ThreadWindows(m_threadId))
        if (std::find(m_before.begin(), m_before.end(), hwnd) == m_before.end())
            opened.push_back(hwnd);
    m_report = "waited " + std::to_string(m_boundMs) + " ms for " + m_waitingFor
               + "; the modal run had not ended. Windows it had opened:";
    if (opened.empty())
        m_report += " none";
    for (HWND hwnd : opened)
        m_report += "\n  " + Describe(hwnd);
    // Said at once as well: should nothing below end the run, this is the suite's last word.
    std::printf("ModalGuard: %s\n", m_report.c_str());
    std::fflush(stdout);

    bool dialogs = false;
    for (HWND hwnd : opened) {
        // EndDialog only marks the dialog as ending; the posted WM_NULL wakes its loop to notice
        // the mark.
        if (IsDialog(hwnd) && ::EndDialog(hwnd, IDABORT)) {
            ::PostMessageA(hwnd, WM_NULL, 0, 0);
            dialogs = true;
        }
    }
    // With no dialog to end, this wait is skipped and WM_QUIT follows at once. With the default
    // bound, both steps take a stuck run to about 20000 + 5000 + 5000 ms.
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

}  // namespace vtest
