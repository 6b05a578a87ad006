// A blocked window whose program has stopped pumping messages must not take the dialog
// down with it: the sweep gives up on it within the close bound, and once the platform
// calls the target hung, later sweeps do not wait on it at all.
//
// The hung target lives in a second process (this test program started again, running
// only the case below that serves the window). In this process it could not stand for a
// real target: GetWindowTextA sends WM_GETTEXT to windows of its own process, so every
// rebuild would wait on the hung thread, which a real blocked pop-up, always another
// program's window, never makes it do.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/reliability/Titles.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/Pump.h"
#include "tests/support/TestWindow.h"

namespace {

constexpr char kTitleVariable[] = "VINDREL_REL_HUNG_TITLE";
constexpr char kReadyVariable[] = "VINDREL_REL_HUNG_READY";
constexpr char kQuitVariable[] = "VINDREL_REL_HUNG_QUIT";
constexpr char kServeCase[] = "HungTargetTest.DISABLED_ServeHungWindow";

constexpr DWORD kCloseBoundMs = 5000;
constexpr DWORD kAnswerBoundMs = kCloseBoundMs + 2000;
// A later tick that waited on the target again would take the whole close bound.
constexpr DWORD kLaterTickBoundMs = 1000;

// Run only as the second process: a window of this title whose thread stops fetching
// messages, until the first process says it is done.
TEST(HungTargetTest, DISABLED_ServeHungWindow)
{
    const char* title = std::getenv(kTitleVariable);
    if (title == nullptr)
        GTEST_SKIP() << "serves the hung window for the case that starts it";
    HANDLE ready = ::OpenEventA(EVENT_MODIFY_STATE, FALSE, std::getenv(kReadyVariable));
    HANDLE quit = ::OpenEventA(SYNCHRONIZE, FALSE, std::getenv(kQuitVariable));
    ASSERT_NE(ready, nullptr);
    ASSERT_NE(quit, nullptr);
    vtest::TestWindow window({ title });
    window.hang();
    ::SetEvent(ready);
    ::WaitForSingleObject(quit, 120000);
    ::CloseHandle(ready);
    ::CloseHandle(quit);
}

// The second process, started with its window hung, told to end when the scope ends.
class HungTargetProcess {
public:
    explicit HungTargetProcess(const std::string& title)
    {
        const std::string id = std::to_string(::GetCurrentProcessId());
        const std::string readyName = "vindrel-rel-hung-ready-" + id;
        const std::string quitName = "vindrel-rel-hung-quit-" + id;
        m_ready = ::CreateEventA(nullptr, TRUE, FALSE, readyName.c_str());
        m_quit = ::CreateEventA(nullptr, TRUE, FALSE, quitName.c_str());

        char self[MAX_PATH] = {};
        ::GetModuleFileNameA(nullptr, self, MAX_PATH);
        std::string commandLine = std::string("\"") + self + "\" --gtest_filter=" + kServeCase
                                  + " --gtest_also_run_disabled_tests";
        // Its test report would only mix into this one's.
        SECURITY_ATTRIBUTES inherit = { sizeof inherit, nullptr, TRUE };
        HANDLE nul = ::CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = nullptr;
        startup.hStdOutput = nul;
        startup.hStdError = nul;
        ::SetEnvironmentVariableA(kTitleVariable, title.c_str());
        ::SetEnvironmentVariableA(kReadyVariable, readyName.c_str());
        ::SetEnvironmentVariableA(kQuitVariable, quitName.c_str());
        m_started = ::CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr,
                                     nullptr, &startup, &m_process) != FALSE;
        ::SetEnvironmentVariableA(kTitleVariable, nullptr);
        ::SetEnvironmentVariableA(kReadyVariable, nullptr);
        ::SetEnvironmentVariableA(kQuitVariable, nullptr);
        if (nul != INVALID_HANDLE_VALUE)
            ::CloseHandle(nul);
        if (m_started) {
            HANDLE waits[] = { m_ready, m_process.hProcess };
            m_isReady = ::WaitForMultipleObjects(2, waits, FALSE, 20000) == WAIT_OBJECT_0;
            m_window = ::FindWindowA(nullptr, title.c_str());
        }
    }

    ~HungTargetProcess()
    {
        ::SetEvent(m_quit);
        if (m_started) {
            if (::WaitForSingleObject(m_process.hProcess, 15000) != WAIT_OBJECT_0) {
                ADD_FAILURE() << "the hung target's process did not end";
                ::TerminateProcess(m_process.hProcess, 1);
                ::WaitForSingleObject(m_process.hProcess, 5000);
            }
            ::CloseHandle(m_process.hThread);
            ::CloseHandle(m_process.hProcess);
        }
        ::CloseHandle(m_ready);
        ::CloseHandle(m_quit);
    }

    HungTargetProcess(const HungTargetProcess&) = delete;
    HungTargetProcess& operator=(const HungTargetProcess&) = delete;

    bool ready() const { return m_isReady && m_window != nullptr; }
    HWND window() const { return m_window; }

private:
    PROCESS_INFORMATION m_process = {};
    HANDLE m_ready = nullptr;
    HANDLE m_quit = nullptr;
    bool m_started = false;
    bool m_isReady = false;
    HWND m_window = nullptr;
};

// A message-only window on the dialog's thread. A message posted to it after the tick is
// taken only when the thread is back in its message loop, which is when the dialog can
// answer its user again. (A message sent to the dialog would not show the wait: while the
// sweep waits in its send, the thread still handles messages that other threads send it.)
class QueueProbe {
public:
    QueueProbe()
    {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = &QueueProbe::WndProc;
        wc.hInstance = ::GetModuleHandleA(nullptr);
        wc.lpszClassName = "VindrelRelQueueProbe";
        ::RegisterClassA(&wc);
        m_hwnd = ::CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                   wc.hInstance, nullptr);
        ::SetWindowLongPtrA(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~QueueProbe() { ::DestroyWindow(m_hwnd); }
    QueueProbe(const QueueProbe&) = delete;
    QueueProbe& operator=(const QueueProbe&) = delete;

    // Posts a tick as the sweep timer does, and returns how long the thread took to come
    // back to its queue.
    DWORD tickAnswerMs(HWND dialog)
    {
        m_answered = false;
        const DWORD start = ::GetTickCount();
        ::PostMessageA(dialog, WM_TIMER, SWEEP_TIMER_ID, 0);
        ::PostMessageA(m_hwnd, kProbe, 0, 0);
        vtest::PumpUntil([this] { return m_answered; }, 30000);
        return m_answered ? m_answeredAt - start : INFINITE;
    }

private:
    static constexpr UINT kProbe = WM_APP + 40;

    static LRESULT CALLBACK WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto* self = reinterpret_cast<QueueProbe*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA));
        if (message == kProbe && self != nullptr) {
            self->m_answered = true;
            self->m_answeredAt = ::GetTickCount();
            return 0;
        }
        return ::DefWindowProcA(hwnd, message, wParam, lParam);
    }

    HWND m_hwnd = nullptr;
    bool m_answered = false;
    DWORD m_answeredAt = 0;
};

TEST(HungTargetTest, DialogAnswersWithinTheCloseBoundAndLaterTicksDoNotWaitAgain)
{
    const std::string title = reltest::UniquePrefix("hung") + "target";
    HungTargetProcess target(title);
    ASSERT_TRUE(target.ready()) << "the hung target did not appear";

    vtest::OpenBlockerDlg dlg;
    QueueProbe probe;
    dlg.dlg.RefreshOpenWindows();
    const int index = reltest::IndexOf(dlg.openEntries(), title);
    ASSERT_GE(index, 0) << "a rebuild lists a hung program's window";
    vtest::PickEntry(dlg.openList(), index);
    ASSERT_EQ(reltest::IndexOf(dlg.blockedEntries(), title), 0);

    // Reached before the platform calls the target hung: the sweep waits on it.
    const DWORD first = probe.tickAnswerMs(dlg.hwnd());
    EXPECT_LE(first, kAnswerBoundMs) << "the first tick held the dialog this long";

    // From now on the platform knows the target for hung.
    ASSERT_TRUE(vtest::PumpUntil([&] { return ::IsHungAppWindow(target.window()) != FALSE; }, 10000));
    for (int tick = 0; tick < 3; ++tick) {
        SCOPED_TRACE("later tick " + std::to_string(tick + 1));
        EXPECT_LE(probe.tickAnswerMs(dlg.hwnd()), kLaterTickBoundMs);
    }
    // The sweeps ran to their end: the title is still blocked and the window still listed.
    EXPECT_EQ(reltest::IndexOf(dlg.blockedEntries(), title), 0);
    EXPECT_GE(reltest::IndexOf(dlg.openEntries(), title), 0);
    std::printf("first tick answered after %lu ms\n", first);
}

}  // namespace
