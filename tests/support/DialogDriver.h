// Driving the real main dialog in the test's own process, as a user would.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "app/BlockerDlg.h"
#include "resource.h"
#include "tests/support/Lists.h"

namespace vtest {

// A timer message as the sweep timer delivers it.
void SendTick(HWND dialog, UINT timerId = SWEEP_TIMER_ID);

// Whether the dialog's own sweep timer runs. Tests send their ticks themselves: a real one,
// coming at a moment of its own, would add Close commands and rebuilds to what they count.
enum class SweepTimer { Stopped, Running };

// A real CBlockerDlg made modeless from the program's template, shown and activated,
// destroyed at the end of the scope.
class OpenBlockerDlg {
public:
    explicit OpenBlockerDlg(SweepTimer timer = SweepTimer::Stopped);
    ~OpenBlockerDlg();
    OpenBlockerDlg(const OpenBlockerDlg&) = delete;
    OpenBlockerDlg& operator=(const OpenBlockerDlg&) = delete;

    HWND hwnd() const { return dlg.m_hWnd; }
    HWND openList() const { return ::GetDlgItem(dlg.m_hWnd, IDC_OPEN_LIST); }
    HWND blockedList() const { return ::GetDlgItem(dlg.m_hWnd, IDC_BLOCKED_LIST); }
    std::vector<std::string> openEntries() const { return ListEntries(openList()); }
    std::vector<std::string> blockedEntries() const { return ListEntries(blockedList()); }

    CBlockerDlg dlg;
};

}  // namespace vtest
