// The blocked list: titles picked into it, picked out of it, and the close sweep.
#include "app/BlockerDlg.h"
#include "platform/DesktopWindows.h"

void CBlockerDlg::OnSelchangeOpenList()
{
    // The list reports a change only when the user picked an entry; should it report one
    // with nothing selected, no empty title may become a blocked one.
    const int picked = m_openList.GetCurSel();
    if (picked != LB_ERR) {
        CString title;
        m_openList.GetText(picked, title);
        if (m_blockedList.FindStringExact(-1, title) == LB_ERR)
            m_blockedList.AddString(title);
        else
            MessageBox("That Title Is Already In List", "Duplicate Title", MB_OK);
    }
    FitBlockedListWidth();
}

void CBlockerDlg::OnSelchangeBlockedList()
{
    // With no selection this deletes LB_ERR, which the list ignores.
    m_blockedList.DeleteString(m_blockedList.GetCurSel());
    FitBlockedListWidth();
}

void CBlockerDlg::OnTimer(UINT)
{
    // The count is read again after every pass: a rebuild never changes the blocked list,
    // but a handler running inside the Close command's wait might.
    for (int index = 0; index < m_blockedList.GetCount(); ++index) {
        CString title;
        m_blockedList.GetText(index, title);
        HWND target = DesktopWindows::FindByTitle(title);
        if (target != nullptr) {
            DesktopWindows::SendCloseCommand(target);
            RefreshOpenWindows();
        }
    }
    Default();
}
