#include "app/BlockerApp.h"
#include "app/BlockerDlg.h"
#include "resource.h"

BEGIN_MESSAGE_MAP(CBlockerApp, CWinApp)
    ON_COMMAND(ID_HELP, CWinApp::OnHelp)
END_MESSAGE_MAP()

CBlockerApp theApp;

CBlockerApp::CBlockerApp() = default;

BOOL CBlockerApp::InitInstance()
{
    Enable3dControlsStatic();

    CBlockerDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();

    // The dialog was the whole program: no message loop of our own follows it.
    return FALSE;
}
