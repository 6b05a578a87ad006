// The main dialog in a program whose resources lack the window-menu string: the window menu
// stays as the platform made it, and the About button still opens the About box.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>

#include "platform/framework/WinApp.h"
#include "tests/shell/ShellChecks.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/MessageBoxWatcher.h"
#include "tests/support/ModalGuard.h"
#include "tests/support/Pump.h"

using namespace vtest;

namespace {

// The ground the other tests here stand on: LoadStringA returns 0 for the missing string, while
// the main dialog's template must still be found. If the whole resource section were absent, the
// first check alone would pass too.
TEST(NoAboutStringTest, TheResourcesReallyLackTheString)
{
    char text[64] = {};
    EXPECT_EQ(::LoadStringA(::GetModuleHandleA(nullptr), IDS_ABOUTBOX, text, sizeof text), 0) << text;
    EXPECT_NE(::FindResourceA(nullptr, MAKEINTRESOURCEA(IDD_MAIN_DIALOG), RT_DIALOG), nullptr);
}

TEST(NoAboutStringTest, WindowMenuGetsNeitherTheSeparatorNorTheAboutItem)
{
    OpenBlockerDlg d;
    // FALSE asks for the window's own menu with whatever was appended to it; TRUE would reset the
    // menu and hide an added item.
    const std::vector<MenuItem> items = MenuItems(::GetSystemMenu(d.hwnd(), FALSE));
    ASSERT_FALSE(items.empty());
    EXPECT_TRUE(items == PlatformWindowMenu()) << "the platform's own menu, nothing appended";
    EXPECT_TRUE(std::none_of(items.begin(), items.end(), [](const MenuItem& i) { return i.id == 0x0010; }));
}

TEST(NoAboutStringTest, AboutButtonAndTheCommandStillOpenTheAboutBox)
{
    OpenBlockerDlg d;
    // Set before either box opens, since the box takes its owner from the application's main
    // window, and cleared at the end because d goes with this scope.
    CWinApp::GetCurrent()->m_pMainWnd = &d.dlg;
    MessageBoxWatcher watcher(d.hwnd());
    {
        ModalGuard guard("the About button's box, owned by the main dialog, for the watcher to dismiss");
        ::SendMessageA(::GetDlgItem(d.hwnd(), IDC_ABOUT), BM_CLICK, 0, 0);
    }
    PumpPending();
    {
        ModalGuard guard("the About command's box, owned by the main dialog, for the watcher to dismiss");
        ::SendMessageA(d.hwnd(), WM_SYSCOMMAND, 0x0010, 0);
    }
    PumpPending();
    const std::vector<MessageBoxInfo> boxes = watcher.seen();
    // One box for the click and one for the command; a route that opens nothing leaves fewer than
    // two.
    ASSERT_EQ(boxes.size(), 2u);
    for (const MessageBoxInfo& box : boxes) {
        EXPECT_EQ(box.caption, "About Vindrel");
        ExpectControls(box.dialog, d.hwnd(), AboutBoxTemplate());
    }
    CWinApp::GetCurrent()->m_pMainWnd = nullptr;
}

}  // namespace
