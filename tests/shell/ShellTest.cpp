// The main dialog's own behaviour, on a real CBlockerDlg made from the program's template
// in this process: the window-menu About item and the system commands, the icons and the
// minimised painting, the rescans on activation changes, and the two dialogs as they run.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/framework/WinApp.h"
#include "tests/shell/ShellChecks.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/DialogSnapshot.h"
#include "tests/support/MessageBoxWatcher.h"
#include "tests/support/ModalGuard.h"
#include "tests/support/Pump.h"
#include "tests/support/SentRecorder.h"
#include "tests/support/TestWindow.h"

using namespace vtest;

namespace {

// The dialog as the program runs it: the application's main window, so that the About box
// it opens is owned by it.
class BlockerDlgTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(d.hwnd(), nullptr);
        CWinApp::GetCurrent()->m_pMainWnd = &d.dlg;
    }
    void TearDown() override { CWinApp::GetCurrent()->m_pMainWnd = nullptr; }

    // Sends the system command; an About box it opens is read and dismissed.
    std::vector<MessageBoxInfo> SysCommand(WPARAM command)
    {
        MessageBoxWatcher watcher(d.hwnd());
        {
            ModalGuard guard("an About box owned by the main dialog, or none, for the watcher to dismiss");
            ::SendMessageA(d.hwnd(), WM_SYSCOMMAND, command, 0);
        }
        PumpPending();
        return watcher.seen();
    }

    OpenBlockerDlg d;
};

TEST_F(BlockerDlgTest, SystemCommandsWithTheAboutIdInTheirHighBitsOpenTheAboutBox)
{
    // The platform keeps the low four bits of a system command for itself.
    const WPARAM commands[] = { 0x0010, 0x0011, 0x0017, 0x001F, 0x10013 };
    for (WPARAM command : commands) {
        SCOPED_TRACE(testing::Message() << std::hex << "command 0x" << command);
        const std::vector<MessageBoxInfo> boxes = SysCommand(command);
        ASSERT_EQ(boxes.size(), 1u) << "one About box, shown modally until dismissed";
        EXPECT_EQ(boxes[0].caption, "About Vindrel");
        EXPECT_FALSE(::IsWindow(boxes[0].hwnd)) << "the box ends with its modal run";
        EXPECT_TRUE(::IsWindowEnabled(d.hwnd())) << "the dialog is enabled again";
    }
}

TEST_F(BlockerDlgTest, OtherSystemCommandsGetTheDefaultProcessing)
{
    struct Case {
        WPARAM command;
        bool iconicAfter;
    };
    // Applied in order: ids beside the About range do nothing, Minimise and Restore work.
    const Case cases[] = {
        { 0x000F, false },
        { 0x0020, false },
        { 0x002F, false },
        { SC_MINIMIZE, true },
        { SC_RESTORE, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "command 0x" << c.command);
        EXPECT_TRUE(SysCommand(c.command).empty()) << "no About box";
        EXPECT_EQ(::IsIconic(d.hwnd()) != FALSE, c.iconicAfter);
        EXPECT_TRUE(::IsWindowVisible(d.hwnd()));
    }
}

// Records how the dialog ends, as the dialog manager's standard handlers are reached.
class EndRecordingDlg : public CBlockerDlg {
public:
    int cancels = 0;
    int oks = 0;

protected:
    void OnCancel() override
    {
        ++cancels;
        CBlockerDlg::OnCancel();
    }
    void OnOK() override
    {
        ++oks;
        CBlockerDlg::OnOK();
    }
};

TEST(BlockerDlgEndTest, TheCloseCommandReachesCancelThroughDefaultProcessing)
{
    EndRecordingDlg dlg;
    ASSERT_TRUE(dlg.Create());
    PumpPending();
    ::SendMessageA(dlg.m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    PumpPending();
    EXPECT_EQ(dlg.cancels, 1);
    EXPECT_EQ(dlg.oks, 0);
    EXPECT_FALSE(::IsWindowVisible(dlg.m_hWnd)) << "EndDialog hides a modeless dialog";
    ::DestroyWindow(dlg.m_hWnd);
    PumpPending();
}

TEST_F(BlockerDlgTest, WindowMenuEndsWithASeparatorAndTheAboutItem)
{
    HMENU menu = ::GetSystemMenu(d.hwnd(), FALSE);
    ASSERT_NE(menu, nullptr);
    const std::vector<MenuItem> items = MenuItems(menu);
    ASSERT_GE(items.size(), 3u);
    const MenuItem& about = items[items.size() - 1];
    const MenuItem& separator = items[items.size() - 2];
    EXPECT_EQ(about.type, static_cast<UINT>(MFT_STRING));
    EXPECT_EQ(about.id, 0x0010u);
    EXPECT_EQ(about.text, "&About Vindrel...");
    EXPECT_NE(separator.type & MFT_SEPARATOR, 0u);
    const std::vector<MenuItem> standard = PlatformWindowMenu();
    EXPECT_TRUE(std::vector<MenuItem>(items.begin(), items.end() - 2) == standard)
        << "appended after the platform's own items, which stay as they were";
}

TEST(MinimizedIconOffsetTest, CentresTruncatingTowardZero)
{
    struct Case {
        int client;
        int icon;
        int offset;
    };
    const Case cases[] = {
        { 36, 32, 2 },
        { 33, 32, 1 },
        { 32, 32, 0 },
        { 31, 32, 0 },
        { 30, 32, 0 },   // -1/2 is 0, not -1
        { 29, 32, -1 },
        { 0, 32, -15 },  // -31/2 is -15, not -16
        { 160, 16, 72 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "client " << c.client << ", icon " << c.icon);
        EXPECT_EQ(CBlockerDlg::MinimizedIconOffset(c.client, c.icon), c.offset);
    }
}

// Paints the whole window now, through the queue's own paint message.
void PaintNow(HWND hwnd)
{
    ::RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
    PumpPending();
}

TEST_F(BlockerDlgTest, PaintingWhileMinimisedErasesBehindTheIconOnlyThen)
{
    SentRecorder recorder(d.hwnd());
    PaintNow(d.hwnd());
    EXPECT_TRUE(recorder.seen(WM_ICONERASEBKGND).empty()) << "not minimised: the default painting";

    ::ShowWindow(d.hwnd(), SW_MINIMIZE);
    PumpPending();
    ASSERT_TRUE(::IsIconic(d.hwnd()));
    recorder.clear();
    PaintNow(d.hwnd());
    RECT client;
    ::GetClientRect(d.hwnd(), &client);
    if (recorder.seen(WM_ICONERASEBKGND).empty() && ::IsRectEmpty(&client)) {
        // The platform gives a minimised window no client area to paint: one paint message
        // all the same, as a platform that paints minimised windows would send it.
        ::SendMessageA(d.hwnd(), WM_PAINT, 0, 0);
    }
    const std::vector<CWPSTRUCT> erases = recorder.seen(WM_ICONERASEBKGND);
    ASSERT_EQ(erases.size(), 1u) << "the minimised branch asks for the background behind the icon";
    EXPECT_NE(erases[0].wParam, 0u) << "with the paint device context";
    EXPECT_EQ(erases[0].lParam, 0);
    EXPECT_TRUE(::IsWindow(d.hwnd()));

    ::ShowWindow(d.hwnd(), SW_RESTORE);
    PumpPending();
    recorder.clear();
    PaintNow(d.hwnd());
    EXPECT_TRUE(recorder.seen(WM_ICONERASEBKGND).empty()) << "restored: the default painting again";
}

TEST_F(BlockerDlgTest, TheApplicationIconServesAsBothWindowIconsAndTheDragIcon)
{
    ASSERT_NE(d.dlg.m_hIcon, nullptr);
    struct Case {
        const char* what;
        UINT message;
        WPARAM wParam;
    };
    const Case cases[] = {
        { "big icon", WM_GETICON, ICON_BIG },
        { "small icon", WM_GETICON, ICON_SMALL },
        { "drag icon", WM_QUERYDRAGICON, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(reinterpret_cast<HICON>(::SendMessageA(d.hwnd(), c.message, c.wParam, 0)), d.dlg.m_hIcon);
    }

    // The group's large image, at the platform's large icon size.
    ICONINFO info = {};
    ASSERT_TRUE(::GetIconInfo(d.dlg.m_hIcon, &info));
    BITMAP colour = {};
    ::GetObjectA(info.hbmColor, sizeof colour, &colour);
    EXPECT_EQ(colour.bmWidth, ::GetSystemMetrics(SM_CXICON));
    EXPECT_EQ(colour.bmHeight, ::GetSystemMetrics(SM_CYICON));
    ::DeleteObject(info.hbmColor);
    ::DeleteObject(info.hbmMask);
}

TEST_F(BlockerDlgTest, EveryActivationChangeRescansTheOpenWindows)
{
    struct Case {
        const char* what;
        WPARAM wParam;
    };
    const Case cases[] = {
        { "deactivated", MAKEWPARAM(WA_INACTIVE, 0) },
        { "activated", MAKEWPARAM(WA_ACTIVE, 0) },
        { "activated by a click", MAKEWPARAM(WA_CLICKACTIVE, 0) },
        { "deactivated while minimised", MAKEWPARAM(WA_INACTIVE, 1) },
        { "activated while minimised", MAKEWPARAM(WA_ACTIVE, 1) },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestWindow popup({ "shell activation " + std::to_string(++n) });
        ASSERT_FALSE(Contains(d.openEntries(), popup.title())) << "not listed before the activation change";
        ::SendMessageA(d.hwnd(), WM_ACTIVATE, c.wParam, 0);
        EXPECT_TRUE(Contains(d.openEntries(), popup.title()));
    }
}

TEST_F(BlockerDlgTest, RealActivationChangesRescan)
{
    TestWindow other({ "shell other program" });
    ASSERT_FALSE(Contains(d.openEntries(), other.title()));
    ::SetForegroundWindow(other.hwnd());
    EXPECT_TRUE(PumpUntil([&] { return Contains(d.openEntries(), other.title()); }, 3000))
        << "losing the activation rescans";

    TestWindow later({ "shell later window" });
    ::SetForegroundWindow(d.hwnd());
    EXPECT_TRUE(PumpUntil([&] { return Contains(d.openEntries(), later.title()); }, 3000))
        << "getting the activation back rescans";
    EXPECT_EQ(::GetForegroundWindow(), d.hwnd());
}

TEST_F(BlockerDlgTest, ActivationIsNotPassedToTheDialogManager)
{
    // The dialog manager would save the focused control on deactivation and put the focus
    // back (or on the first tab stop) on activation.
    HWND about = ::GetDlgItem(d.hwnd(), IDC_ABOUT);
    HWND openList = d.openList();
    ::SetFocus(about);
    ASSERT_EQ(::GetFocus(), about);
    ::SendMessageA(d.hwnd(), WM_ACTIVATE, WA_INACTIVE, 0);
    ::SetFocus(openList);
    ::SendMessageA(d.hwnd(), WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_EQ(::GetFocus(), openList) << "the focus stays where it was";
}

TEST_F(BlockerDlgTest, RunningMainDialogShowsTheTemplate)
{
    const DialogSnapshot main = SnapshotDialog(d.hwnd());
    EXPECT_EQ(main.caption, "Vindrel");
    ExpectStyles(main, MainDialogTemplate());
    ExpectControls(main, d.hwnd(), MainDialogTemplate());
    EXPECT_EQ(::GetFocus(), ::GetDlgItem(d.hwnd(), IDOK)) << "the first tab stop has the focus";
}

TEST_F(BlockerDlgTest, MainDialogOpensCentredInTheWorkArea)
{
    RECT area;
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    RECT own;
    ::GetWindowRect(d.hwnd(), &own);
    ExpectCentredOver(own, area);
}

TEST_F(BlockerDlgTest, AboutBoxFromTheMenuAndTheButtonIsTheSameBoxCentredOverTheDialog)
{
    const std::vector<MessageBoxInfo> fromMenu = SysCommand(0x0010);
    std::vector<MessageBoxInfo> fromButton;
    {
        MessageBoxWatcher watcher(d.hwnd());
        {
            ModalGuard guard("the About button's box, owned by the main dialog, for the watcher to dismiss");
            ::SendMessageA(::GetDlgItem(d.hwnd(), IDC_ABOUT), BM_CLICK, 0, 0);
        }
        PumpPending();
        fromButton = watcher.seen();
    }
    ASSERT_EQ(fromMenu.size(), 1u);
    ASSERT_EQ(fromButton.size(), 1u);

    struct Case {
        const char* from;
        const DialogSnapshot& box;
    };
    const Case cases[] = { { "window menu", fromMenu[0].dialog }, { "About button", fromButton[0].dialog } };
    RECT main;
    ::GetWindowRect(d.hwnd(), &main);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        EXPECT_EQ(c.box.owner, d.hwnd()) << "owned by the main window";
        EXPECT_EQ(c.box.caption, "About Vindrel");
        ExpectStyles(c.box, AboutBoxTemplate(), WS_VISIBLE);
        ExpectControls(c.box, d.hwnd(), AboutBoxTemplate());
        ExpectCentredOver(c.box.rect, main);
    }
    ExpectSameDialog(fromMenu[0].dialog, fromButton[0].dialog);
}

TEST_F(BlockerDlgTest, AboutBoxOverAMinimisedDialogIsCentredInTheWorkArea)
{
    ::ShowWindow(d.hwnd(), SW_MINIMIZE);
    PumpPending();
    ASSERT_TRUE(::IsIconic(d.hwnd()));
    const std::vector<MessageBoxInfo> boxes = SysCommand(0x0010);
    ::ShowWindow(d.hwnd(), SW_RESTORE);
    PumpPending();
    ASSERT_EQ(boxes.size(), 1u);
    RECT area;
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    ExpectCentredOver(boxes[0].dialog.rect, area);
}

}  // namespace
