/*
 * Runs the real program and drives its main dialog with the messages that a user or the system
 * would cause. The constructor finds the dialog, and the later calls address it and its two lists
 * through that handle. The destructor closes the program and expects exit code 0, unless the test
 * has asked for the code itself.
 */
#include "tests/support/RunningVindrel.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "app/BlockerDlg.h"
#include "tests/support/Lists.h"

namespace vtest {

namespace {

constexpr DWORD kDialogTimeoutMs = 15000;

}  // namespace

std::string VindrelExePath()
{
    return BuildTreePath(VINDREL_EXE_FROM_TESTS);
}

std::string ProductExePath()
{
    return BuildTreePath(VINDREL_PRODUCT_EXE_FROM_TESTS);
}

RunningVindrel::RunningVindrel(const ChildProcess::BeforeRun& beforeRun)
    : m_process("\"" + VindrelExePath() + "\"", beforeRun)
{
    if (!m_process.started())
        return;
    m_dialog = WaitForWindowOf(m_process.pid(), "#32770", VINDREL_CAPTION, kDialogTimeoutMs);
    // Taken even if the wait found no dialog, so the time means something only when running() is
    // true.
    m_appearedAt = ::GetTickCount();
}

RunningVindrel::~RunningVindrel()
{
    // One copy that did not end on a Close has shown the fault: the suite's later copies are
    // ended outright instead of each waiting out the bound for the same failure.
    static bool aCloseFailed = false;
    if (aCloseFailed) {
        m_process.terminate();
        return;
    }
    aCloseFailed = !m_process.end();
    EXPECT_FALSE(aCloseFailed) << "the program did not end on a Close to its windows";
    if (!aCloseFailed && !m_exitCodeRead)
        EXPECT_EQ(m_process.exitCode(), 0u) << "the program ended with " << DescribeExitCode(m_process.exitCode());
}

DWORD RunningVindrel::exitCode()
{
    // Set by the call itself, whatever the code: asking while the program still runs also waives
    // the destructor's check.
    m_exitCodeRead = true;
    return m_process.exitCode();
}

std::string DescribeExitCode(DWORD code)
{
    char text[64];
    // Padded to eight digits: 3 becomes "exit code 0x00000003".
    std::snprintf(text, sizeof text, "exit code 0x%08lX", static_cast<unsigned long>(code));
    std::string described = text;
    switch (code) {
    case STILL_ACTIVE: return described + " (still running)";
    case EXCEPTION_ACCESS_VIOLATION: return described + " (an access violation)";
    case EXCEPTION_STACK_OVERFLOW: return described + " (a stack overflow)";
    case EXCEPTION_INT_DIVIDE_BY_ZERO: return described + " (a division by zero)";
    case EXCEPTION_ILLEGAL_INSTRUCTION: return described + " (an illegal instruction)";
    case 0xC0000409: return described + " (a failed run-time check)";
    }
    return described;
}

std::vector<std::string> RunningVindrel::openEntries() const
{
    return ListEntries(openList());
}

std::vector<std::string> RunningVindrel::blockedEntries() const
{
    return ListEntries(blockedList());
}

// Sent, not posted, so the dialog's handler has returned when this does; the real activation stays
// as it was.
void RunningVindrel::rescan() const
{
    ::SendMessageA(m_dialog, WM_ACTIVATE, WA_ACTIVE, 0);
}

bool RunningVindrel::pickOpen(const std::string& title, const char* file, int line) const
{
    const int index = FindEntry(openList(), title);
    if (index < 0)
        return false;
    PickEntry(openList(), index, file, line);
    return true;
}

void RunningVindrel::tick() const
{
    ::SendMessageA(m_dialog, WM_TIMER, SWEEP_TIMER_ID, 0);
}

}  // namespace vtest
