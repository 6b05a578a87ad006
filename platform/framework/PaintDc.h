// Painting of a window for one scope (BeginPaint, then EndPaint), as WM_PAINT asks.
#pragma once
#include "platform/framework/Dc.h"
#include "platform/framework/Wnd.h"

class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* wnd);
    ~CPaintDC();

    PAINTSTRUCT m_ps;

private:
    HWND m_hWnd;
};
