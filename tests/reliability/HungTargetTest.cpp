// A blocked window whose program has stopped pumping messages must not take the dialog
// down with it: the sweep gives up on it within the close bound, and once the platform
// calls the target hung, later sweeps do not wait on it at all.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "tests/reliability/Titles.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/HungTarget.h"
#include "tests/support/Pump.h"

namespace {

constexpr DWORD kCloseBoundMs = 5000;
constexpr DWORD kAnswerBoundMs = kCloseBoundMs + 2000;
// A later tick that waited on the target again would take the whole close bound.
constexpr DWORD kLaterTickBoundMs = 1000;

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
    vtest::HungTarget target(title);
    ASSERT_NE(target.window(), nullptr) << "the hung target did not appear";

    vtest::OpenBlockerDlg dlg;
    QueueProbe probe;
    dlg.dlg.RefreshOpenWindows();
    const int index = vtest::IndexOf(dlg.openEntries(), title);
    ASSERT_GE(index, 0) << "a rebuild lists a hung program's window";
    vtest::PickEntry(dlg.openList(), index);
    ASSERT_EQ(vtest::IndexOf(dlg.blockedEntries(), title), 0);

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
    EXPECT_EQ(vtest::IndexOf(dlg.blockedEntries(), title), 0);
    EXPECT_GE(vtest::IndexOf(dlg.openEntries(), title), 0);
    std::printf("first tick answered after %lu ms\n", first);
}

}  // namespace
