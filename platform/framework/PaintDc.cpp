/*
 * BeginPaint and EndPaint share m_ps, which must last between them.
 */
#include "platform/framework/PaintDc.h"

CPaintDC::CPaintDC(CWnd* wnd)
    : m_hWnd(wnd->m_hWnd)
{
    m_hDC = ::BeginPaint(m_hWnd, &m_ps);
}

CPaintDC::~CPaintDC()
{
    ::EndPaint(m_hWnd, &m_ps);
}
