// A window's client-area display context for one scope (GetDC, then ReleaseDC).
#pragma once
#include "platform/framework/Dc.h"
#include "platform/framework/Wnd.h"

class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* wnd);
    ~CClientDC();

private:
    HWND m_hWnd;
};
