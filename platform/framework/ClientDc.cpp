/*
 * Pairs GetDC with ReleaseDC through construction and destruction, keeping the window handle for
 * the release.
 */
#include "platform/framework/ClientDc.h"

CClientDC::CClientDC(CWnd* wnd)
    : m_hWnd(wnd->m_hWnd)
{
    m_hDC = ::GetDC(m_hWnd);
}

CClientDC::~CClientDC()
{
    ::ReleaseDC(m_hWnd, m_hDC);
}
