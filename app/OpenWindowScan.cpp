// The open-window scan: the open list rebuilt from the desktop's visible top-level windows.
#include "app/BlockerDlg.h"
#include "platform/DesktopWindows.h"
#include "resource.h"
#include <string.h>

void CBlockerDlg::RefreshOpenWindows()
{
    // Redraw stays off while the list is emptied and refilled: the user sees no flicker,
    // and a visible list does not repaint its scroll bar once for every title added.
    m_openList.SetRedraw(FALSE);

    m_openList.ResetContent();
    m_openList.SetHorizontalExtent(0);
    // The bound is the client width of the empty list, which has no vertical bar. With
    // redraw off the list keeps the scroll bars of its old content, so a bar still shown
    // from there is counted back in. (Emptied with redraw on, the list would drop the bar
    // itself, but a long list would then hide and show it at every rebuild, which is slow.)
    RECT client;
    GetDlgItem(IDC_OPEN_LIST).GetClientRect(&client);
    const bool oldVerticalBar = (m_openList.GetStyle() & WS_VSCROLL) != 0;
    const int clientWidth = client.right + (oldVerticalBar ? ::GetSystemMetrics(SM_CXVSCROLL) : 0);

    DesktopWindows::EnumTopLevel(&CBlockerDlg::EnumOpenWindowsProc, reinterpret_cast<LPARAM>(this));

    // The widest title that does not fit sets the scroll range, so that every title's end
    // can be scrolled into view; when all fit there is no scroll bar.
    for (int index = 0; index < m_openList.GetCount(); ++index) {
        CString title;
        m_openList.GetText(index, title);
        const int width = MeasureTitleWidth(title);
        if (width > clientWidth && width > m_openList.GetHorizontalExtent())
            m_openList.SetHorizontalExtent(width);
    }

    m_openList.SetRedraw(TRUE);
    m_openList.Invalidate();
}

BOOL CALLBACK CBlockerDlg::EnumOpenWindowsProc(HWND hWnd, LPARAM lParam)
{
    char title[DesktopWindows::kTitleBufferSize];
    DesktopWindows::GetTitle(hWnd, title);

    // Untitled windows, our own dialog (and any other copy's) and the desktop shell.
    if (title[0] == '\0' || strcmp(title, VINDREL_CAPTION) == 0
        || strcmp(title, "Program Manager") == 0)
        return TRUE;
    if (!DesktopWindows::IsVisible(hWnd))
        return TRUE;

    reinterpret_cast<CBlockerDlg*>(lParam)->m_openList.AddString(title);
    return TRUE;
}
