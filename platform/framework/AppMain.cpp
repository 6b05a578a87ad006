// The program's entry point: runs the current application object.
#include "platform/framework/WinApp.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    CWinApp* app = CWinApp::GetCurrent();
    if (app == nullptr)
        return 0;
    app->m_hInstance = instance;
    app->InitInstance();
    return app->ExitInstance();
}
