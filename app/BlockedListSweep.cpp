// The blocked list: titles picked into it, picked out of it, and the close sweep.
#include "app/BlockerDlg.h"
#include "platform/DesktopWindows.h"

void CBlockerDlg::OnSelchangeOpenList()
{
    // The list reports a change only when the user picked an entry. Should it report one
    // with nothing selected (LB_ERR), or should the entry not be readable, the text is
    // empty, and no empty title may become a blocked one.
    CString title;
    m_openList.GetText(m_openList.GetCurSel(), title);
    if (!title.IsEmpty()) {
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
        // The list never holds the empty title, so an empty text is an entry that could not
        // be read; looked up, it would find an untitled window.
        if (title.IsEmpty())
            continue;
        HWND target = DesktopWindows::FindByTitle(title);
        if (target != nullptr) {
            DesktopWindows::SendCloseCommand(target);
            RefreshOpenWindows();
        }
    }
    Default();
}
