// The application object. Building the one global instance makes it the current
// application, which the program's entry point then runs.
#pragma once
#include "platform/framework/Wnd.h"

// The standard help command: F1 in a dialog sends it, and commands no window handles go on
// to the application object.
constexpr UINT ID_HELP = 0xE146;

class CWinApp : public CCmdTarget {
public:
    CWinApp();
    ~CWinApp() override;

    static CWinApp* GetCurrent();

    // Set-up and the whole run: the program's work is a modal dialog, so no message loop
    // of the framework's follows, and ExitInstance comes next whatever this returns.
    virtual BOOL InitInstance();
    // Exit processing; its result is the process exit code.
    virtual int ExitInstance();

    // An icon of the program's own resources, at the platform's large icon size.
    HICON LoadIcon(UINT id) const;
    // Dialogs and controls have been drawn three-dimensionally by the platform itself
    // since version 4.0, so there is nothing left to turn on.
    BOOL Enable3dControlsStatic();
    // The standard help command. The program ships no help content, so it opens nothing.
    void OnHelp();

    CWnd* m_pMainWnd = nullptr;
    HINSTANCE m_hInstance;

    DECLARE_MESSAGE_MAP()
};
