// A window handle and the window operations the program uses. A CWnd that routes its
// window's messages through its message map is attached with SubclassWindow; one that
// only wraps a handle (a control, a window of another program) owns nothing.
#pragma once
#include "platform/framework/CmdTarget.h"

class CWnd : public CCmdTarget {
public:
    CWnd() = default;
    explicit CWnd(HWND hWnd) : m_hWnd(hWnd) {}
    ~CWnd() override;

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    // A wrapper for the child window with this id, for the duration of the expression.
    CWnd GetDlgItem(int id) const;
    void GetClientRect(LPRECT rect) const;
    HICON SetIcon(HICON icon, BOOL bigIcon);
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, TIMERPROC timerProc);
    // The window menu; with revert FALSE, the window's own copy that may be changed.
    HMENU GetSystemMenu(BOOL revert) const;
    BOOL IsIconic() const;
    DWORD GetStyle() const;
    int MessageBox(const char* text, const char* caption = nullptr, UINT type = MB_OK);
    // WM_SETREDRAW: with FALSE the window stops repainting itself until it is turned on again.
    void SetRedraw(BOOL redraw = TRUE);
    void Invalidate(BOOL erase = TRUE);

    HWND m_hWnd = nullptr;

protected:
    // Hands the message being handled on to the window's default processing and returns its result.
    LRESULT Default();
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The processing that Default reaches: the window procedure this object replaced.
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);

    // Attaches this object to the window and sends the window's messages through the map.
    void SubclassWindow(HWND hWnd);

private:
    static LRESULT CALLBACK MapWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    void DetachFromWindow();

    WNDPROC m_superProc = nullptr;
    MSG m_currentMsg = {};
};
