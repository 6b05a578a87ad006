// What the framework suites share: a dialog that a test drives from inside its own modal
// run, plain windows of the test's thread to own dialogs or take the activation, and
// scoped changes to the current application object.
#pragma once
#include <windows.h>

#include <functional>
#include <optional>
#include <vector>

#include "platform/framework/Dialog.h"
#include "platform/framework/WinApp.h"
#include "tests/framework/FrameworkTestIds.h"

// A map entry for a message of the test's own, LRESULT memberFxn(WPARAM, LPARAM). The
// program's maps take only the messages it handles, so the framework has no such macro.
#define FW_ON_MESSAGE(message, memberFxn) \
    { message, 0, 0, VINDREL_MAP_HANDLER(return self->memberFxn(wParam, lParam);) },

namespace fwtest {

// The end code of a scripted run that nothing ended before its safety timer.
constexpr INT_PTR kTimedOut = 0x7EAD;
constexpr UINT WM_FW_DRIVE = WM_APP + 0x40;
constexpr UINT kSafetyTimer = 0x5AFE;

// A dialog whose run a test scripts: init runs at the end of OnInitDialog, drive once the
// dialog is up and focused (a message posted from OnInitDialog), timer on any timer but the
// safety one, which ends the run with kTimedOut after safetyMs (0: none). It records its
// OnOK and OnCancel calls and its data exchanges.
class CScriptedDlg : public CDialog {
public:
    explicit CScriptedDlg(UINT templateId = IDD_FW_PROBE, CWnd* parent = nullptr);

    std::function<void(CScriptedDlg&)> init;
    std::function<void(CScriptedDlg&)> drive;
    std::function<void(CScriptedDlg&, UINT)> timer;
    UINT safetyMs = 5000;

    int okCalls = 0;
    int cancelCalls = 0;
    int exchanges = 0;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void DoDataExchange(CDataExchange* pDX) override;

    LRESULT OnDrive(WPARAM, LPARAM);
    void OnTimer(UINT nIDEvent);

    DECLARE_MESSAGE_MAP()
};

// A captioned, visible top-level window of the calling thread, destroyed with the object.
class PlainWindow {
public:
    explicit PlainWindow(const RECT& rect, const char* title = "fw plain");
    ~PlainWindow();
    PlainWindow(const PlainWindow&) = delete;
    PlainWindow& operator=(const PlainWindow&) = delete;

    HWND hwnd() const { return m_hwnd; }

private:
    HWND m_hwnd;
};

// The current application's main window for one scope; null again at its end.
class MainWndScope {
public:
    explicit MainWndScope(CWnd* wnd) { CWinApp::GetCurrent()->m_pMainWnd = wnd; }
    ~MainWndScope() { CWinApp::GetCurrent()->m_pMainWnd = nullptr; }
    MainWndScope(const MainWndScope&) = delete;
    MainWndScope& operator=(const MainWndScope&) = delete;
};

// Builds a plain CWinApp, which makes it the current application as the test main's was.
void MakePlainAppCurrent();

// An App (derived from CWinApp) as the current application for one scope. CWinApp cannot
// make an earlier object current again, and its destructor leaves no application current,
// so a plain one is built at the end of the scope.
template <class App>
class ScopedCurrentApp {
public:
    ScopedCurrentApp() { m_app.emplace(); }
    ~ScopedCurrentApp()
    {
        m_app.reset();
        MakePlainAppCurrent();
    }
    ScopedCurrentApp(const ScopedCurrentApp&) = delete;
    ScopedCurrentApp& operator=(const ScopedCurrentApp&) = delete;

    App& operator*() { return *m_app; }
    App* operator->() { return &*m_app; }

private:
    std::optional<App> m_app;
};

// The visible top-level windows of this process.
std::vector<HWND> VisibleProcessWindows();

RECT WindowRect(HWND hwnd);

}  // namespace fwtest
