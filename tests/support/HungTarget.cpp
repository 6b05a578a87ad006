/*
 * Runs the hung target program for one scope, steering it through two events named with this
 * process's id. The child sets the first once its window is shown, and release() sets the second
 * to let it end. When the start fails, m_window stays null and m_failure gives the reason.
 */
#include "tests/support/HungTarget.h"
#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>

namespace vtest {

HungTarget::HungTarget(const std::string& title)
{
    const std::string suffix = std::to_string(::GetCurrentProcessId());
    // Both events must exist before the process starts: the child only opens them, and exits with
    // code 4 if either is missing.
    m_ready = ::CreateEventA(nullptr, TRUE, FALSE, ("VindrelHungReady" + suffix).c_str());
    m_release = ::CreateEventA(nullptr, TRUE, FALSE, ("VindrelHungRelease" + suffix).c_str());
    const std::string exe = BuildTreePath(VINDREL_HUNG_TARGET_FROM_TESTS);
    std::string commandLine = "\"" + exe + "\" " + suffix + " " + title;
    STARTUPINFOA startup = { sizeof startup };
    PROCESS_INFORMATION info = {};
    if (!::CreateProcessA(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                          nullptr, &startup, &info)) {
        m_failure = "CreateProcess failed with error " + std::to_string(::GetLastError());
        return;
    }
    ::CloseHandle(info.hThread);
    m_process = info.hProcess;
    // Including the process lets an early exit be reported at once, not after the full 20 s.
    HANDLE waits[] = { m_ready, m_process };
    const DWORD waited = ::WaitForMultipleObjects(2, waits, FALSE, 20000);
    if (waited == WAIT_OBJECT_0) {
        m_window = ::FindWindowA(nullptr, title.c_str());
        if (m_window == nullptr)
            m_failure = "it said it was ready, but no window has its title";
    } else if (waited == WAIT_OBJECT_0 + 1) {
        DWORD code = 0;
        ::GetExitCodeProcess(m_process, &code);
        m_failure = "it ended before it was ready, with exit code " + std::to_string(code);
    } else {
        m_failure = "it was not ready within 20 s";
    }
}

HungTarget::~HungTarget()
{
    if (m_process != nullptr) {
        // Must come before the wait, or the child could sleep on for up to 120 s.
        release();
        if (::WaitForSingleObject(m_process, 15000) != WAIT_OBJECT_0) {
            ADD_FAILURE() << "the hung target's process did not end";
            ::TerminateProcess(m_process, 1);
            ::WaitForSingleObject(m_process, 5000);
        }
        ::CloseHandle(m_process);
    }
    ::CloseHandle(m_ready);
    ::CloseHandle(m_release);
}

void HungTarget::release()
{
    ::SetEvent(m_release);
}

}  // namespace vtest
