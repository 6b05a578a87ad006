// The main dialog's own behaviour, on a real CBlockerDlg made from the program's template
// in this process: the window-menu About item and the system commands, the icons and the
// minimised painting, the rescans on activation changes, and the two dialogs as they run.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/framework/WinApp.h"
#include "tests/shell/ShellChecks.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/DialogSnapshot.h"
#include "tests/support/Imports.h"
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
    // A fatal failure here skips the test body, but TearDown still runs. The fixture's dialog is
    // built before SetUp and destroyed after TearDown, so the application's pointer is cleared
    // while the dialog object still exists.
    void SetUp() override
    {
        ASSERT_NE(d.hwnd(), nullptr);
        CWinApp::GetCurrent()->m_pMainWnd = &d.dlg;
    }
    void TearDown() override { CWinApp::GetCurrent()->m_pMainWnd = nullptr; }

    // Sends the system command; an About box it opens is read and dismissed.
    std::vector<MessageBoxInfo> SysCommand(WPARAM command)
    {
        // The watcher has to exist before the command is sent: SendMessageA does not return while
        // a modal box is up, so nothing after it in this thread could dismiss the box.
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
    // Masked with 0xFFF0 each value gives 0x0010: 0x0017 loses its low 7, and 0x10013 loses both
    // its low 3 and the bit above the low word.
    for (WPARAM command : commands) {
        SCOPED_TRACE(testing::Message() << std::hex << "command 0x" << command);
        const std::vector<MessageBoxInfo> boxes = SysCommand(command);
        // Fatal, because boxes[0] is read next and an empty result would be indexed out of range.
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
    // 0x000F masks to 0x0000, and 0x0020 and 0x002F both to 0x0020, the neighbours on either side
    // of the About id. The window's state carries over from case to case, so Restore has something
    // to undo only because Minimise comes just before it.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "command 0x" << c.command);
        EXPECT_TRUE(SysCommand(c.command).empty()) << "no About box";
        EXPECT_EQ(::IsIconic(d.hwnd()) != FALSE, c.iconicAfter);
        // Holds for the minimised case as well: a minimised window keeps WS_VISIBLE, which is what
        // IsWindowVisible reports.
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
        // Counted before the base handler runs; the base call is still needed, as it is what ends
        // the dialog and hides it.
        ++cancels;
        CBlockerDlg::OnCancel();
    }
    void OnOK() override
    {
        ++oks;
        CBlockerDlg::OnOK();
    }
};

// A plain TEST, because the fixture's dialog is a CBlockerDlg and this one needs the recording
// subclass. The default processing turns SC_CLOSE into WM_CLOSE, and the dialog manager answers
// that by posting an IDCANCEL command, so the count is right only after the queue has been pumped.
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
    // Three at least: the separator, the About item and one item of the platform's own. This also
    // keeps the two indexes below and items.end() - 2 inside the vector.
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
    // The values fit (client - icon + 1) / 2 with C++ integer division: 36 and 32 give 5 / 2 = 2,
    // 160 and 16 give 145 / 2 = 72. The negative rows tell division from an arithmetic shift,
    // which would round -1 / 2 down to -1.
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
    // RedrawWindow was called without RDW_UPDATENOW, so it only marks the window as needing paint;
    // WM_PAINT comes when the queue is pumped here.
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
    // Forgets what minimising itself may have sent, so that the count below belongs to the one
    // paint that follows.
    recorder.clear();
    PaintNow(d.hwnd());
    RECT client;
    ::GetClientRect(d.hwnd(), &client);
    // Both conditions matter. If the pumped paint has already asked for the background, a further
    // WM_PAINT would make two erases and fail the count of one.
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

// A window's client area as a bitmap, with a border of an icon's size around it, so that an
// icon drawn partly off the area still shows whole. Filled at first with a colour no paint
// here draws.
class ClientCanvas {
public:
    // The canvas is the client area plus one border on each side, and the viewport origin puts the
    // client's top left corner at (borderX, borderY). With an empty client area and a 32 x 32 icon
    // it is 64 x 64; an icon drawn at -15 then covers columns 17 to 48 and is not clipped.
    ClientCanvas(const RECT& client, int borderX, int borderY)
        : m_width(client.right - client.left + 2 * borderX),
          m_height(client.bottom - client.top + 2 * borderY)
    {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = m_width;
        info.bmiHeader.biHeight = -m_height;  // top-down: row 0 first
        info.bmiHeader.biPlanes = 1;
        // At 32 bits a pixel is one DWORD and rows need no padding, so the bitmap can be filled,
        // copied and indexed as one run of m_width * m_height values.
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        m_dc = ::CreateCompatibleDC(nullptr);
        m_bitmap = ::CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&m_bits), nullptr, 0);
        // The DC's first bitmap is kept so that the destructor can select it back: a bitmap still
        // selected into a DC cannot be deleted.
        m_old = ::SelectObject(m_dc, m_bitmap);
        std::fill(m_bits, m_bits + m_width * m_height, 0x00FF00FFu);
        ::SetViewportOrgEx(m_dc, borderX - client.left, borderY - client.top, nullptr);
    }
    ~ClientCanvas()
    {
        ::SelectObject(m_dc, m_old);
        ::DeleteObject(m_bitmap);
        ::DeleteDC(m_dc);
    }
    // A copy would hold the same DC and bitmap, and both destructors would delete them.
    ClientCanvas(const ClientCanvas&) = delete;
    ClientCanvas& operator=(const ClientCanvas&) = delete;

    HDC dc() const { return m_dc; }
    // GDI may batch drawing calls, so they are flushed before the bitmap's memory is read
    // directly; otherwise the last drawing could be absent from the copy.
    std::vector<DWORD> pixels() const
    {
        ::GdiFlush();
        return std::vector<DWORD>(m_bits, m_bits + m_width * m_height);
    }
    // Where this canvas differs from other, of the same size: how many pixels, and the first.
    std::string DifferencesFrom(const ClientCanvas& other) const
    {
        // An empty string means the canvases are equal, and the tests compare against exactly
        // that. The other canvas must not be smaller, since it is indexed by this one's pixel
        // count.
        const std::vector<DWORD> mine = pixels();
        const std::vector<DWORD> theirs = other.pixels();
        size_t count = 0;
        std::string first;
        for (size_t i = 0; i < mine.size(); ++i) {
            if (mine[i] == theirs[i])
                continue;
            // The post-increment lets only the first difference see 0. Its index is turned into
            // column and row: on a canvas 64 wide, pixel 1105 is at 17,17, since 17 * 64 + 17 =
            // 1105.
            if (count++ == 0) {
                char line[96];
                std::snprintf(line, sizeof line, "; the first at %d,%d of the canvas: 0x%08lX, not 0x%08lX",
                              static_cast<int>(i % m_width), static_cast<int>(i / m_width),
                              static_cast<unsigned long>(mine[i]), static_cast<unsigned long>(theirs[i]));
                first = line;
            }
        }
        return count == 0 ? "" : std::to_string(count) + " pixels differ" + first;
    }

private:
    int m_width;
    int m_height;
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
    DWORD* m_bits = nullptr;
};

// For its scope, the paint of one window, through the program's BeginPaint and EndPaint, draws
// on a canvas instead of the window.
class PaintOnCanvas {
public:
    // Only the canvas's DC is kept, so the canvas must outlive this object. The replaced functions
    // are plain callbacks with no room for an object pointer, hence the static state: a second
    // instance would overwrite the first one's window, DC and count.
    PaintOnCanvas(HWND window, const ClientCanvas& canvas)
    {
        s_window = window;
        s_dc = canvas.dc();
        s_paints = 0;
    }
    PaintOnCanvas(const PaintOnCanvas&) = delete;
    PaintOnCanvas& operator=(const PaintOnCanvas&) = delete;

    // Both functions are needed. With BeginPaint alone replaced, the real EndPaint would be handed
    // a paint structure that the system never filled.
    bool found() const { return m_begin.found() && m_end.found(); }
    int paints() const { return s_paints; }

private:
    using BeginPaintFunction = HDC(WINAPI*)(HWND, PAINTSTRUCT*);
    using EndPaintFunction = BOOL(WINAPI*)(HWND, const PAINTSTRUCT*);

    static HDC WINAPI BeginPaintOnCanvas(HWND window, PAINTSTRUCT* paint)
    {
        // The replacement sees calls for other windows too; those go to the real function and are
        // not counted.
        if (window != s_window)
            return s_realBegin(window, paint);
        // ValidateRect does what the real BeginPaint would have done to the update region. Without
        // it the window would stay invalid and WM_PAINT would keep coming back.
        ++s_paints;
        ::ValidateRect(window, nullptr);
        *paint = {};
        paint->hdc = s_dc;
        ::GetClientRect(window, &paint->rcPaint);
        return s_dc;
    }
    static BOOL WINAPI EndPaintOnCanvas(HWND window, const PAINTSTRUCT* paint)
    {
        // Nothing is released for the redirected window: the DC belongs to the canvas, which
        // deletes it in its own destructor.
        return window == s_window ? TRUE : s_realEnd(window, paint);
    }

    static inline HWND s_window = nullptr;
    static inline HDC s_dc = nullptr;
    static inline int s_paints = 0;
    static inline BeginPaintFunction s_realBegin = nullptr;
    static inline EndPaintFunction s_realEnd = nullptr;
    // The last argument is where the replacement finds the real function for windows it does not
    // handle.
    ImportOverride m_begin{ "user32.dll", "BeginPaint", &BeginPaintOnCanvas, &s_realBegin };
    ImportOverride m_end{ "user32.dll", "EndPaint", &EndPaintOnCanvas, &s_realEnd };
};

// What the minimised dialog's paint draws, read back: the background it asks for, then its
// icon, centred on the client area. Wine gives a minimised window an empty client area, so
// there the icon's centre lies on the area's corner, and nothing of it would show on screen.
TEST_F(BlockerDlgTest, WhileMinimisedThePaintDrawsTheIconCentredOnTheClientArea)
{
    ::ShowWindow(d.hwnd(), SW_MINIMIZE);
    PumpPending();
    ASSERT_TRUE(::IsIconic(d.hwnd()));
    RECT client;
    ::GetClientRect(d.hwnd(), &client);
    const int cxIcon = ::GetSystemMetrics(SM_CXICON);
    const int cyIcon = ::GetSystemMetrics(SM_CYICON);

    // One icon's size is border enough: for an empty client area and a 32 pixel icon the offset is
    // -15, so the icon reaches from -15 to 16, within 32 pixels on either side.
    ClientCanvas painted(client, cxIcon, cyIcon);
    {
        PaintOnCanvas redirect(d.hwnd(), painted);
        // Fatal, because without the redirection the paint would go to the window and leave the
        // canvas with nothing but its fill colour.
        ASSERT_TRUE(redirect.found()) << "this program imports no BeginPaint or EndPaint from user32.dll";
        ::SendMessageA(d.hwnd(), WM_PAINT, 0, 0);
        EXPECT_EQ(redirect.paints(), 1);
    }
    // The reference is built in two stages: this canvas gets the background alone, the next one
    // the background and then the icon. The dialog itself is asked for the background, as in its
    // own paint, so the test assumes nothing about its look.
    ClientCanvas background(client, cxIcon, cyIcon);
    ::SendMessageA(d.hwnd(), WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(background.dc()), 0);
    ClientCanvas expected(client, cxIcon, cyIcon);
    ::SendMessageA(d.hwnd(), WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(expected.dc()), 0);
    ::DrawIcon(expected.dc(), CBlockerDlg::MinimizedIconOffset(client.right - client.left, cxIcon),
               CBlockerDlg::MinimizedIconOffset(client.bottom - client.top, cyIcon), d.dlg.m_hIcon);
    ::ShowWindow(d.hwnd(), SW_RESTORE);
    PumpPending();

    // Checked first, because an icon that left no mark would make both references equal, and a
    // paint that forgot the icon would then pass the comparison below.
    ASSERT_NE(expected.DifferencesFrom(background), "") << "the icon shows on the background";
    EXPECT_EQ(painted.DifferencesFrom(expected), "") << "client area " << client.right - client.left << " x "
                                                     << client.bottom - client.top << ", icon " << cxIcon
                                                     << " x " << cyIcon;
}

TEST_F(BlockerDlgTest, TheApplicationIconServesAsBothWindowIconsAndTheDragIcon)
{
    // Without this, a dialog with no icon could pass each case below by comparing null with null.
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
    // GetIconInfo hands out copies of the icon's two bitmaps, which the caller owns; that is why
    // both are deleted at the end.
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
    // The low word of wParam is the activation state and the high word tells whether the window is
    // minimised, so the last two cases repeat both directions with that flag set.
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
        // Each pass opens a window under a new title, so an entry left in the list by an earlier
        // pass cannot satisfy this one.
        TestWindow popup({ "shell activation " + std::to_string(++n) });
        ASSERT_FALSE(Contains(d.openEntries(), popup.title())) << "not listed before the activation change";
        ::SendMessageA(d.hwnd(), WM_ACTIVATE, c.wParam, 0);
        // No pumping is needed: the message was sent, not posted, so its handler has finished and
        // the list must already be filled.
        EXPECT_TRUE(Contains(d.openEntries(), popup.title()));
    }
}

TEST_F(BlockerDlgTest, RealActivationChangesRescan)
{
    TestWindow other({ "shell other program" });
    ASSERT_FALSE(Contains(d.openEntries(), other.title()));
    ::SetForegroundWindow(other.hwnd());
    // Unlike the sent messages of the test above, a real change of the foreground window may reach
    // the dialog only through the queue, so the list is polled for up to 3 seconds.
    EXPECT_TRUE(PumpUntil([&] { return Contains(d.openEntries(), other.title()); }, 3000))
        << "losing the activation rescans";

    // Opened after the list was seen to hold the first window, so a scan later than that one is
    // needed to show it.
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
    // The starting point has to be certain: had the dialog manager seen the deactivation, it would
    // have saved the About button, and the activation would then take the focus away from the open
    // list.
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
    // No extra style is passed, so the template's own style must already account for the running
    // window's visible bit; the About box, by contrast, is compared with WS_VISIBLE added.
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
    // The check allows one pixel each way, since halving an odd sum drops a half: edges 0 and 101
    // give centre 50.
    ExpectCentredOver(own, area);
}

TEST_F(BlockerDlgTest, AboutBoxFromTheMenuAndTheButtonIsTheSameBoxCentredOverTheDialog)
{
    const std::vector<MessageBoxInfo> fromMenu = SysCommand(0x0010);
    // Declared outside the block so that the results outlive the watcher, which is gone before the
    // two boxes are compared.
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
    // The cases hold references into the two vectors, so neither may be changed while the loop
    // runs, and the size checks above must come before the [0] indexes.
    const Case cases[] = { { "window menu", fromMenu[0].dialog }, { "About button", fromButton[0].dialog } };
    RECT main;
    ::GetWindowRect(d.hwnd(), &main);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        EXPECT_EQ(c.box.owner, d.hwnd()) << "owned by the main window";
        EXPECT_EQ(c.box.caption, "About Vindrel");
        ExpectStyles(c.box, AboutBoxTemplate(), WS_VISIBLE);
        // The box is gone by now and only its snapshot is left, so the main dialog, which has the
        // same font, converts the dialog units.
        ExpectControls(c.box, d.hwnd(), AboutBoxTemplate());
        ExpectCentredOver(c.box.rect, main);
    }
    // This compares the sizes of the two boxes but not their positions on screen; those are
    // covered by the centring check in the loop.
    ExpectSameDialog(fromMenu[0].dialog, fromButton[0].dialog);
}

TEST_F(BlockerDlgTest, AboutBoxOverAMinimisedDialogIsCentredInTheWorkArea)
{
    ::ShowWindow(d.hwnd(), SW_MINIMIZE);
    PumpPending();
    ASSERT_TRUE(::IsIconic(d.hwnd()));
    // The dialog is still minimised while the box opens and is read; it is restored only
    // afterwards, and the checks use the rectangle kept in the snapshot.
    const std::vector<MessageBoxInfo> boxes = SysCommand(0x0010);
    ::ShowWindow(d.hwnd(), SW_RESTORE);
    PumpPending();
    ASSERT_EQ(boxes.size(), 1u);
    RECT area;
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    ExpectCentredOver(boxes[0].dialog.rect, area);
}

}  // namespace
