// Dialog data exchange: the binding of a dialog's controls to its member objects.
#pragma once
#include "platform/framework/Wnd.h"

class CDataExchange {
public:
    explicit CDataExchange(CWnd* dialog) : m_pDlgWnd(dialog) {}

    CWnd* m_pDlgWnd;
};

// Attaches the dialog's control with this id to the member at the first exchange;
// later exchanges find it attached and change nothing. No data moves.
void DDX_Control(CDataExchange* pDX, int id, CWnd& control);
