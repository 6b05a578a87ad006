/*
 * Keeps one current application pointer, set by the constructor, through which windows find the
 * object that takes commands they do not handle.
 */
#include "platform/framework/WinApp.h"

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
END_MESSAGE_MAP()

namespace {
CWinApp* currentApp = nullptr;
}

CWinApp::CWinApp()
    : m_hInstance(::GetModuleHandleA(nullptr))
{
    currentApp = this;
}

CWinApp::~CWinApp()
{
    // Destroying an instance that is no longer current must not clear the newer one's
    // registration.
    if (currentApp == this)
        currentApp = nullptr;
}

CWinApp* CWinApp::GetCurrent()
{
    return currentApp;
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::ExitInstance()
{
    return 0;
}

HICON CWinApp::LoadIcon(UINT id) const
{
    return ::LoadIconA(m_hInstance, MAKEINTRESOURCEA(id));
}

BOOL CWinApp::Enable3dControlsStatic()
{
    return TRUE;
}

void CWinApp::OnHelp()
{
}
