// Driving the real main dialog in the test's own process, as a user would.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "app/BlockerDlg.h"
#include "resource.h"

namespace vtest {

// The entries of a list box of this process, in list order.
std::vector<std::string> ListEntries(HWND list);

// Selects the entry and sends the parent the list's selection-change notification, as
// the list does when a user picks an entry (LB_SETCURSEL alone sends nothing).
void PickEntry(HWND list, int index);

// A timer message as the sweep timer delivers it.
void SendTick(HWND dialog, UINT timerId = SWEEP_TIMER_ID);

// A real CBlockerDlg made modeless from the program's template, shown and activated,
// destroyed at the end of the scope.
class OpenBlockerDlg {
public:
    OpenBlockerDlg();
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
