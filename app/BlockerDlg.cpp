#include "app/BlockerDlg.h"
#include "app/AboutDlg.h"
#include "platform/framework/DataExchange.h"
#include "platform/framework/Menu.h"
#include "platform/framework/PaintDc.h"
#include "platform/framework/WinApp.h"
#include "resource.h"

BEGIN_MESSAGE_MAP(CBlockerDlg, CDialog)
    ON_WM_SYSCOMMAND()
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    ON_WM_ACTIVATE()
    ON_LBN_SELCHANGE(IDC_OPEN_LIST, OnSelchangeOpenList)
    ON_LBN_SELCHANGE(IDC_BLOCKED_LIST, OnSelchangeBlockedList)
    ON_WM_DESTROY()
    ON_WM_TIMER()
    ON_BN_CLICKED(IDC_ABOUT, OnAboutButton)
END_MESSAGE_MAP()

CBlockerDlg::CBlockerDlg(CWnd* pParent)
    : CDialog(IDD_MAIN_DIALOG, pParent),
      m_hIcon(CWinApp::GetCurrent()->LoadIcon(IDR_MAINFRAME))
{
}

void CBlockerDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, IDC_BLOCKED_LIST, m_blockedList);
    DDX_Control(pDX, IDC_OPEN_LIST, m_openList);
}

BOOL CBlockerDlg::OnInitDialog()
{
    CDialog::OnInitDialog();

    CMenu windowMenu;
    windowMenu.Attach(GetSystemMenu(FALSE));
    CString aboutItem;
    aboutItem.LoadString(IDS_ABOUTBOX);
    if (!aboutItem.IsEmpty()) {
        windowMenu.AppendMenu(MF_SEPARATOR);
        windowMenu.AppendMenu(MF_STRING, IDM_ABOUTBOX, aboutItem);
    }

    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    RefreshOpenWindows();
    SetTimer(SWEEP_TIMER_ID, SWEEP_PERIOD_MS, nullptr);
    return TRUE;
}

void CBlockerDlg::OnSysCommand(UINT nID, LPARAM)
{
    // The platform uses the low four bits of system command ids itself.
    if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg about;
        about.DoModal();
    } else {
        Default();
    }
}

int CBlockerDlg::MinimizedIconOffset(int clientExtent, int iconExtent)
{
    return (clientExtent - iconExtent + 1) / 2;
}

void CBlockerDlg::OnPaint()
{
    if (!IsIconic()) {
        Default();
        return;
    }
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.m_hDC), 0);
    const int cxIcon = ::GetSystemMetrics(SM_CXICON);
    const int cyIcon = ::GetSystemMetrics(SM_CYICON);
    RECT client;
    GetClientRect(&client);
    dc.DrawIcon(MinimizedIconOffset(client.right - client.left, cxIcon),
                MinimizedIconOffset(client.bottom - client.top, cyIcon), m_hIcon);
}

HCURSOR CBlockerDlg::OnQueryDragIcon()
{
    return reinterpret_cast<HCURSOR>(m_hIcon);
}

void CBlockerDlg::OnActivate(UINT, CWnd*, BOOL)
{
    // Activation and deactivation alike: the list then shows the desktop as the user left
    // it. The dialog manager's focus saving is skipped on purpose: nothing is passed on.
    RefreshOpenWindows();
}

void CBlockerDlg::OnDestroy()
{
    // The sweep timer is left to end with the window.
    Default();
}

void CBlockerDlg::OnAboutButton()
{
    CAboutDlg about;
    about.DoModal();
}
