#include "tests/framework/FwSupport.h"

#include "tests/support/ChildProcess.h"

namespace fwtest {

BEGIN_MESSAGE_MAP(CScriptedDlg, CDialog)
    FW_ON_MESSAGE(WM_FW_DRIVE, OnDrive)
    ON_WM_TIMER()
END_MESSAGE_MAP()

CScriptedDlg::CScriptedDlg(UINT templateId, CWnd* parent)
    : CDialog(templateId, parent)
{
}

BOOL CScriptedDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Armed before init runs, so a change init makes to safetyMs comes too late.
    if (safetyMs != 0)
        SetTimer(kSafetyTimer, safetyMs, nullptr);
    if (init)
        init(*this);
    // Posted, so that drive runs inside the modal loop, after the dialog was shown and focused.
    ::PostMessageA(m_hWnd, WM_FW_DRIVE, 0, 0);
    return TRUE;
}

void CScriptedDlg::OnOK()
{
    ++okCalls;
    CDialog::OnOK();
}

void CScriptedDlg::OnCancel()
{
    ++cancelCalls;
    CDialog::OnCancel();
}

void CScriptedDlg::DoDataExchange(CDataExchange*)
{
    ++exchanges;
}

LRESULT CScriptedDlg::OnDrive(WPARAM, LPARAM)
{
    if (drive)
        drive(*this);
    return 0;
}

void CScriptedDlg::OnTimer(UINT nIDEvent)
{
    // The safety id is taken first, so the timer callback never sees it.
    if (nIDEvent == kSafetyTimer) {
        ::KillTimer(m_hWnd, kSafetyTimer);
        EndDialog(static_cast<int>(kTimedOut));
    } else if (timer) {
        timer(*this, nIDEvent);
    }
}

namespace {

const char* PlainClass()
{
    // The static's initialiser runs once: the first call registers the class, later ones only
    // return its name.
    static const char* name = [] {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = ::DefWindowProcA;
        wc.hInstance = ::GetModuleHandleA(nullptr);
        wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = "VindrelFwPlain";
        ::RegisterClassA(&wc);
        return "VindrelFwPlain";
    }();
    return name;
}

}  // namespace

PlainWindow::PlainWindow(const RECT& rect, const char* title)
{
    // Width and height come from the corners: { 40, 40, 300, 200 } gives 260 by 160.
    m_hwnd = ::CreateWindowExA(0, PlainClass(), title, WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                               rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                               nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr);
}

PlainWindow::~PlainWindow()
{
    ::DestroyWindow(m_hwnd);
}

void MakePlainAppCurrent()
{
    // emplace destroys the held application before building the next; as the destructor leaves
    // none current, the constructor must run last.
    static std::optional<CWinApp> plain;
    plain.emplace();
}

std::vector<HWND> VisibleProcessWindows()
{
    std::vector<HWND> windows;
    for (HWND window : vtest::TopLevelWindowsOf(::GetCurrentProcessId()))
        if (::IsWindowVisible(window))
            windows.push_back(window);
    return windows;
}

RECT WindowRect(HWND hwnd)
{
    RECT rect = {};
    ::GetWindowRect(hwnd, &rect);
    return rect;
}

}  // namespace fwtest
