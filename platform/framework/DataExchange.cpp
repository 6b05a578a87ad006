#include "platform/framework/DataExchange.h"

void DDX_Control(CDataExchange* pDX, int id, CWnd& control)
{
    // A member left over from an earlier, destroyed dialog window is attached anew.
    if (control.m_hWnd == nullptr || !::IsWindow(control.m_hWnd))
        control.m_hWnd = ::GetDlgItem(pDX->m_pDlgWnd->m_hWnd, id);
}
