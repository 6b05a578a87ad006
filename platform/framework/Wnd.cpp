#include "platform/framework/Wnd.h"
#include "platform/framework/WinApp.h"

CWnd::~CWnd()
{
    // A window that still routes to this object must stop before the object goes;
    // it is detached first so that its last messages reach no half-destroyed handler.
    if (m_superProc != nullptr && ::IsWindow(m_hWnd)) {
        HWND hWnd = m_hWnd;
        DetachFromWindow();
        ::DestroyWindow(hWnd);
    }
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::SendMessageA(m_hWnd, message, wParam, lParam);
}

CWnd CWnd::GetDlgItem(int id) const
{
    return CWnd(::GetDlgItem(m_hWnd, id));
}

void CWnd::GetClientRect(LPRECT rect) const
{
    ::GetClientRect(m_hWnd, rect);
}

HICON CWnd::SetIcon(HICON icon, BOOL bigIcon)
{
    return reinterpret_cast<HICON>(SendMessage(WM_SETICON, bigIcon ? ICON_BIG : ICON_SMALL,
                                               reinterpret_cast<LPARAM>(icon)));
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse, TIMERPROC timerProc)
{
    return ::SetTimer(m_hWnd, id, elapse, timerProc);
}

HMENU CWnd::GetSystemMenu(BOOL revert) const
{
    return ::GetSystemMenu(m_hWnd, revert);
}

BOOL CWnd::IsIconic() const
{
    return ::IsIconic(m_hWnd);
}

DWORD CWnd::GetStyle() const
{
    return static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_STYLE));
}

int CWnd::MessageBox(const char* text, const char* caption, UINT type)
{
    return ::MessageBoxA(m_hWnd, text, caption, type);
}

void CWnd::SetRedraw(BOOL redraw)
{
    SendMessage(WM_SETREDRAW, redraw, 0);
}

void CWnd::Invalidate(BOOL erase)
{
    ::InvalidateRect(m_hWnd, nullptr, erase);
}

LRESULT CWnd::Default()
{
    return DefWindowProc(m_currentMsg.message, m_currentMsg.wParam, m_currentMsg.lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_superProc != nullptr)
        return ::CallWindowProcA(m_superProc, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Handlers may run nested (a modal box inside a handler), so the message that
    // Default refers to is saved and restored around each one.
    const MSG outer = m_currentMsg;
    m_currentMsg.hwnd = m_hWnd;
    m_currentMsg.message = message;
    m_currentMsg.wParam = wParam;
    m_currentMsg.lParam = lParam;

    LRESULT result = 0;
    if (!DispatchMapped(message, wParam, lParam, &result)) {
        // Commands the window does not handle go on to the application; notifications of
        // the window's controls are the window's alone.
        CWinApp* app = CWinApp::GetCurrent();
        const bool routed = IsCommand(message, wParam, lParam) && app != nullptr
                            && app->DispatchMapped(message, wParam, lParam, &result);
        if (!routed)
            result = Default();
    }

    m_currentMsg = outer;
    if (message == WM_NCDESTROY)
        DetachFromWindow();
    return result;
}

void CWnd::SubclassWindow(HWND hWnd)
{
    m_hWnd = hWnd;
    ::SetWindowLongPtrA(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_superProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::MapWindowProc)));
}

void CWnd::DetachFromWindow()
{
    if (m_superProc != nullptr && ::IsWindow(m_hWnd)) {
        ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_superProc));
        ::SetWindowLongPtrA(m_hWnd, GWLP_USERDATA, 0);
    }
    CWinApp* app = CWinApp::GetCurrent();
    if (app != nullptr && app->m_pMainWnd == this)
        app->m_pMainWnd = nullptr;
    m_superProc = nullptr;
    m_hWnd = nullptr;
}

LRESULT CALLBACK CWnd::MapWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* wnd = reinterpret_cast<CWnd*>(::GetWindowLongPtrA(hWnd, GWLP_USERDATA));
    if (wnd == nullptr)
        return ::DefWindowProcA(hWnd, message, wParam, lParam);
    return wnd->WindowProc(message, wParam, lParam);
}
