// The application object: runs the main dialog and ends the program when it closes.
#pragma once
#include "platform/framework/WinApp.h"

class CBlockerApp : public CWinApp {
public:
    CBlockerApp();

    BOOL InitInstance() override;

    DECLARE_MESSAGE_MAP()
};
