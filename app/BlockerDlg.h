// The program's one window: the two title lists and the handlers that act on them.
// Its work has a file each: OpenWindowScan.cpp, BlockedListSweep.cpp, ListWidthFitting.cpp.
#pragma once
#include "platform/framework/Dialog.h"
#include "platform/framework/ListBox.h"
#include "platform/framework/String.h"

constexpr UINT SWEEP_TIMER_ID = 1;
constexpr UINT SWEEP_PERIOD_MS = 7500;

class CBlockerDlg : public CDialog {
public:
    explicit CBlockerDlg(CWnd* pParent = nullptr);

    // Empties the open list and fills it again with the titles of the visible
    // top-level windows, then fits its horizontal scroll range.
    void RefreshOpenWindows();
    // Sets the blocked list's scroll range to the width of its widest title.
    void FitBlockedListWidth();
    // The title's width in the dialog's font, in pixels, plus a margin.
    int MeasureTitleWidth(CString title);

    // Where a minimised dialog draws its icon along one axis, centred and truncated
    // toward zero as integer division does.
    static int MinimizedIconOffset(int clientExtent, int iconExtent);

    CListBox m_blockedList;
    CListBox m_openList;
    HICON m_hIcon;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    void OnSysCommand(UINT nID, LPARAM lParam);
    void OnPaint();
    HCURSOR OnQueryDragIcon();
    void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    void OnSelchangeOpenList();
    void OnSelchangeBlockedList();
    void OnDestroy();
    void OnTimer(UINT nIDEvent);
    void OnAboutButton();

    DECLARE_MESSAGE_MAP()

private:
    static BOOL CALLBACK EnumOpenWindowsProc(HWND hWnd, LPARAM lParam);
};
