// The About box: fixed texts and an OK button, handled by the dialog manager alone.
#pragma once
#include "platform/framework/Dialog.h"

class CAboutDlg : public CDialog {
public:
    CAboutDlg();

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    DECLARE_MESSAGE_MAP()
};
