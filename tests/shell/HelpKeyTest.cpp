// F1 pressed for real, through the window system's keyboard input, in the main dialog and in
// the About box: it reaches the application's help command. The platform makes WM_HELP only
// of key input it takes in itself; a posted key message would never become one.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <optional>
#include <thread>

#include "platform/framework/WinApp.h"
#include "resource.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/ModalGuard.h"
#include "tests/support/Pump.h"

using namespace vtest;

namespace {

// An application whose map records the help command; the count is read from a driver thread.
class CHelpRecordingApp : public CWinApp {
public:
    std::atomic<int> helpCalls{ 0 };

protected:
    void OnHelpRecorded() { ++helpCalls; }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CHelpRecordingApp, CWinApp)
    ON_COMMAND(ID_HELP, OnHelpRecorded)
END_MESSAGE_MAP()

// The recording application as the current one for one scope. Building an application makes
// it current and its end leaves none, so a plain one is built after it for the tests that follow.
class RecordingAppScope {
public:
    RecordingAppScope() { m_app.emplace(); }
    ~RecordingAppScope()
    {
        m_app.reset();
        static std::optional<CWinApp> plain;
        plain.emplace();
    }
    RecordingAppScope(const RecordingAppScope&) = delete;
    RecordingAppScope& operator=(const RecordingAppScope&) = delete;

    CHelpRecordingApp* operator->() { return &*m_app; }

private:
    std::optional<CHelpRecordingApp> m_app;
};

// F1 down and up, into the input queue of the window system, as a keyboard gives it.
bool PressF1()
{
    INPUT keys[2] = {};
    keys[0].type = keys[1].type = INPUT_KEYBOARD;
    keys[0].ki.wVk = keys[1].ki.wVk = VK_F1;
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    return ::SendInput(2, keys, sizeof(INPUT)) == 2;
}

// The About box owned by owner, once it is up and has the keyboard, or null after timeoutMs.
HWND WaitForActiveAboutBox(HWND owner, DWORD timeoutMs)
{
    HWND found = nullptr;
    WaitFor(
        [&] {
            HWND box = ::FindWindowA("#32770", "About Vindrel");
            if (box == nullptr || ::GetWindow(box, GW_OWNER) != owner || ::GetForegroundWindow() != box)
                return false;
            found = box;
            return true;
        },
        timeoutMs);
    return found;
}

}  // namespace

TEST(HelpKeyTest, F1InTheMainDialogReachesTheApplicationsHelpCommandFromEveryControl)
{
    RecordingAppScope app;
    OpenBlockerDlg d;
    struct Case {
        const char* name;
        int focusId;
    };
    const Case cases[] = {
        { "Exit button", IDOK },
        { "open list", IDC_OPEN_LIST },
        { "blocked list", IDC_BLOCKED_LIST },
        { "About button", IDC_ABOUT },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::SetForegroundWindow(d.hwnd());
        const HWND focus = ::GetDlgItem(d.hwnd(), c.focusId);
        ::SetFocus(focus);
        PumpPending();
        ASSERT_EQ(::GetForegroundWindow(), d.hwnd());
        ASSERT_EQ(::GetFocus(), focus);
        app->helpCalls = 0;

        ASSERT_TRUE(PressF1());
        EXPECT_TRUE(PumpUntil([&] { return app->helpCalls.load() != 0; }, 5000));
        PumpPending();
        EXPECT_EQ(app->helpCalls.load(), 1) << "one help command for one key";
    }
}

TEST(HelpKeyTest, F1InTheAboutBoxReachesTheApplicationsHelpCommand)
{
    RecordingAppScope app;
    OpenBlockerDlg d;
    // The main window owns the About box, as in the program, and is disabled while it is up.
    app->m_pMainWnd = &d.dlg;
    ::SetForegroundWindow(d.hwnd());
    PumpPending();

    // The About button runs the box modally inside this thread's call, so a thread of its
    // own presses the key and then ends the box.
    bool boxSeen = false;
    bool keySent = false;
    std::thread driver([&] {
        const HWND box = WaitForActiveAboutBox(d.hwnd(), 5000);
        if (box == nullptr)
            return;
        boxSeen = true;
        keySent = PressF1();
        WaitFor([&] { return app->helpCalls.load() != 0; }, 5000);
        ::PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
    });
    {
        ModalGuard guard("an active About box owned by the main dialog, to take F1 and then the Cancel command");
        ::SendMessageA(::GetDlgItem(d.hwnd(), IDC_ABOUT), BM_CLICK, 0, 0);
    }
    driver.join();
    PumpPending();
    app->m_pMainWnd = nullptr;

    ASSERT_TRUE(boxSeen) << "no active About box owned by the main dialog within 5 s";
    ASSERT_TRUE(keySent);
    EXPECT_EQ(app->helpCalls.load(), 1);
}
