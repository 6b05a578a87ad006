/*
 * Opens the main dialog for one scope and sends it timer messages on demand.
 */
#include "tests/support/DialogDriver.h"
#include "tests/support/Pump.h"

#include <gtest/gtest.h>

namespace vtest {

void SendTick(HWND dialog, UINT timerId)
{
    ::SendMessageA(dialog, WM_TIMER, timerId, 0);
}

OpenBlockerDlg::OpenBlockerDlg(SweepTimer timer)
{
    EXPECT_TRUE(dlg.Create());
    if (timer == SweepTimer::Stopped)
        ::KillTimer(dlg.m_hWnd, SWEEP_TIMER_ID);
    ::SetForegroundWindow(dlg.m_hWnd);
    PumpPending();
}

OpenBlockerDlg::~OpenBlockerDlg()
{
    // The test may already have closed the dialog, leaving nothing to destroy.
    if (::IsWindow(dlg.m_hWnd))
        ::DestroyWindow(dlg.m_hWnd);
    PumpPending();
}

}  // namespace vtest
