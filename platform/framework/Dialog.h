// A dialog box made from a template in the program's resources, run modally with DoModal
// or modelessly with Create. Its messages go through its message map; what the map does
// not take reaches the dialog manager.
#pragma once
#include "platform/framework/Wnd.h"

class CDataExchange;

class CDialog : public CWnd {
public:
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);

    // Runs the dialog modally: the owner (the parent, else the application's main window)
    // is disabled until EndDialog. Returns the end code, or -1 when the template is missing.
    virtual INT_PTR DoModal();
    // Creates the dialog modeless (shown when its template says WS_VISIBLE).
    BOOL Create(CWnd* parent = nullptr);
    void EndDialog(int result);
    // Runs the data exchange. Ours only binds controls, so it has no direction: nothing
    // is read from the controls or written to them, and nothing can fail to validate.
    void UpdateData();

protected:
    // Runs the first data exchange; TRUE lets the dialog manager focus the first tab stop.
    virtual BOOL OnInitDialog();
    // IDOK: an exchange, then the end with IDOK.
    virtual void OnOK();
    // IDCANCEL (Esc, the Close command): the end with IDCANCEL.
    virtual void OnCancel();
    virtual void DoDataExchange(CDataExchange* pDX);
    // WM_HELP (F1): the help command ID_HELP.
    BOOL OnHelpInfo(HELPINFO* pHelpInfo);

    DECLARE_MESSAGE_MAP()

private:
    static INT_PTR CALLBACK DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    const DLGTEMPLATE* LoadTemplate() const;
    HWND OwnerWindow() const;
    void CenterWindow();

    UINT m_templateId;
    CWnd* m_parent;
    bool m_centerOnInit = false;
};
