// The main dialog's own behaviour, on a real CBlockerDlg made from the program's template
// in this process: the window-menu About item and the system commands, the icons and the
// minimised painting, the rescans on activation changes, and the two dialogs as they run.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/framework/WinApp.h"
#include "tests/shell/ShellChecks.h"
#include "tests/support/Canvas.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/DialogSnapshot.h"
#include "tests/support/Imports.h"
#include "tests/support/MessageBoxWatcher.h"
#include "tests/support/ModalGuard.h"
#include "tests/support/Pump.h"
#include "tests/support/SentRecorder.h"
#include "tests/support/TestWindow.h"
#include "tests/support/WorkArea.h"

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
class ClientCanvas : public Canvas {
public:
    ClientCanvas(const RECT& client, int borderX, int borderY)
        : Canvas(client.right - client.left + 2 * borderX, client.bottom - client.top + 2 * borderY, 0x00FF00FFu,
                 { borderX - client.left, borderY - client.top })
    {
    }

    // Where this canvas differs from other, of the same size: how many pixels, and the first.
    std::string DifferencesFrom(const ClientCanvas& other) const
    {
        const std::vector<DWORD> mine = pixels();
        const std::vector<DWORD> theirs = other.pixels();
        size_t count = 0;
        std::string first;
        for (size_t i = 0; i < mine.size(); ++i) {
            if (mine[i] == theirs[i])
                continue;
            if (count++ == 0) {
                char line[96];
                std::snprintf(line, sizeof line, "; the first at %d,%d of the canvas: 0x%08lX, not 0x%08lX",
                              static_cast<int>(i % width()), static_cast<int>(i / width()),
                              static_cast<unsigned long>(mine[i]), static_cast<unsigned long>(theirs[i]));
                first = line;
            }
        }
        return count == 0 ? "" : std::to_string(count) + " pixels differ" + first;
    }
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

    ClientCanvas painted(client, cxIcon, cyIcon);
    ASSERT_TRUE(painted.ready());
    {
        PaintOnCanvas redirect(d.hwnd(), painted);
        ASSERT_TRUE(redirect.found()) << "this program imports no BeginPaint or EndPaint from user32.dll";
        ::SendMessageA(d.hwnd(), WM_PAINT, 0, 0);
        EXPECT_EQ(redirect.paints(), 1);
    }
    ClientCanvas background(client, cxIcon, cyIcon);
    ::SendMessageA(d.hwnd(), WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(background.dc()), 0);
    ClientCanvas expected(client, cxIcon, cyIcon);
    ASSERT_TRUE(background.ready() && expected.ready());
    ::SendMessageA(d.hwnd(), WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(expected.dc()), 0);
    ::DrawIcon(expected.dc(), CBlockerDlg::MinimizedIconOffset(client.right - client.left, cxIcon),
               CBlockerDlg::MinimizedIconOffset(client.bottom - client.top, cyIcon), d.dlg.m_hIcon);
    ::ShowWindow(d.hwnd(), SW_RESTORE);
    PumpPending();

    ASSERT_NE(expected.DifferencesFrom(background), "") << "the icon shows on the background";
    EXPECT_EQ(painted.DifferencesFrom(expected), "") << "client area " << client.right - client.left << " x "
                                                     << client.bottom - client.top << ", icon " << cxIcon
                                                     << " x " << cyIcon;
}

// For its scope, a window keeps a client area while minimised, the whole of its window, as a
// platform that paints minimised windows gives it one. Wine leaves a minimised window none,
// so its update region there is always empty, and a paint that leaves it invalid goes unseen.
class ClientAreaWhileMinimised {
public:
    explicit ClientAreaWhileMinimised(HWND window) : m_window(window)
    {
        ::SetPropA(window, kProperty, reinterpret_cast<HANDLE>(::GetWindowLongPtrA(window, GWLP_WNDPROC)));
        ::SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Procedure));
        Recompute();
    }
    // The window's own procedure back, its region validated first so that nothing is left to
    // paint of the area that goes.
    ~ClientAreaWhileMinimised()
    {
        ::ValidateRect(m_window, nullptr);
        ::SetWindowLongPtrA(m_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(::RemovePropA(m_window, kProperty)));
        Recompute();
        ::ValidateRect(m_window, nullptr);
    }
    ClientAreaWhileMinimised(const ClientAreaWhileMinimised&) = delete;
    ClientAreaWhileMinimised& operator=(const ClientAreaWhileMinimised&) = delete;

private:
    static constexpr const char* kProperty = "vtest.ClientAreaWhileMinimised";

    void Recompute()
    {
        ::SetWindowPos(m_window, nullptr, 0, 0, 0, 0,
                       SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        // Left as proposed, the window's rectangle is its client area.
        if (message == WM_NCCALCSIZE && (::GetWindowLongA(window, GWL_STYLE) & WS_MINIMIZE) != 0)
            return 0;
        return ::CallWindowProcA(reinterpret_cast<WNDPROC>(::GetPropA(window, kProperty)), window, message, wParam,
                                 lParam);
    }

    HWND m_window;
};

using Clock = std::chrono::steady_clock;

// Pumps the thread's queue, counting the paint messages that window is sent, until
// done(paints, queueEmpty) holds or timeout passes; returns the count.
int PumpCountingPaints(HWND window, const std::function<bool(int, bool)>& done, Clock::duration timeout)
{
    const Clock::time_point start = Clock::now();
    int paints = 0;
    for (;;) {
        MSG msg;
        const bool got = ::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE) != FALSE;
        if (got) {
            if (msg.message == WM_PAINT && msg.hwnd == window)
                ++paints;
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
        if (done(paints, !got) || Clock::now() - start >= timeout)
            return paints;
        if (!got)
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

// A minimised window whose paint validates nothing, as a paint through GetDC leaves it.
LRESULT CALLBACK PaintWithoutValidating(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        HDC dc = ::GetDC(window);
        ::ReleaseDC(window, dc);
        return 0;
    }
    return ::DefWindowProcA(window, message, wParam, lParam);
}

class UnvalidatedWindow {
public:
    UnvalidatedWindow()
    {
        WNDCLASSA type = {};
        type.lpfnWndProc = &PaintWithoutValidating;
        type.hInstance = ::GetModuleHandleA(nullptr);
        type.lpszClassName = "vtest unvalidated window";
        ::RegisterClassA(&type);
        m_hwnd = ::CreateWindowExA(0, type.lpszClassName, "shell unvalidated window", WS_OVERLAPPEDWINDOW, 20, 20,
                                   300, 200, nullptr, nullptr, type.hInstance, nullptr);
        ::ShowWindow(m_hwnd, SW_SHOWMINNOACTIVE);
    }
    ~UnvalidatedWindow()
    {
        ::ValidateRect(m_hwnd, nullptr);
        ::DestroyWindow(m_hwnd);
    }
    UnvalidatedWindow(const UnvalidatedWindow&) = delete;
    UnvalidatedWindow& operator=(const UnvalidatedWindow&) = delete;
    HWND hwnd() const { return m_hwnd; }

private:
    HWND m_hwnd = nullptr;
};

// The longest wait for a paint that the platform owes: a window that gets none by then fails.
constexpr std::chrono::seconds kPaintBound{ 5 };

// With the dialog minimised, one invalidation gives one paint: the paint validates what it
// was asked to paint, so the update region is empty after it and no further paint comes. A
// paint that never validates it (drawing through GetDC, not BeginPaint) is sent again each
// time the queue is empty, without end. How long a window in the same state whose paint
// validates nothing takes for a few of those paints, measured first, is how long the dialog
// is watched for a second one.
TEST_F(BlockerDlgTest, WhileMinimisedOneInvalidationGivesOnePaintThatLeavesNothingToPaint)
{
    constexpr int kRepaints = 5;
    Clock::duration repaintsTook{};
    {
        UnvalidatedWindow reference;
        ASSERT_TRUE(::IsIconic(reference.hwnd()));
        ClientAreaWhileMinimised area(reference.hwnd());
        ::ValidateRect(reference.hwnd(), nullptr);
        ::InvalidateRect(reference.hwnd(), nullptr, TRUE);
        const Clock::time_point start = Clock::now();
        const int paints = PumpCountingPaints(
            reference.hwnd(), [&](int n, bool) { return n >= kRepaints; }, kPaintBound);
        repaintsTook = Clock::now() - start;
        ASSERT_GE(paints, kRepaints) << "a minimised window whose paint validates nothing, painted only " << paints
                                     << " times in " << kPaintBound.count()
                                     << " s: here a paint that validates nothing would go unseen";
    }

    ::ShowWindow(d.hwnd(), SW_MINIMIZE);
    PumpPending();
    ASSERT_TRUE(::IsIconic(d.hwnd()));
    {
        ClientAreaWhileMinimised area(d.hwnd());
        RECT client;
        ::GetClientRect(d.hwnd(), &client);
        ASSERT_FALSE(::IsRectEmpty(&client)) << "the minimised dialog has a client area to invalidate";
        ::ValidateRect(d.hwnd(), nullptr);
        ::InvalidateRect(d.hwnd(), nullptr, TRUE);
        Clock::time_point first{};
        const int paints = PumpCountingPaints(
            d.hwnd(),
            [&](int n, bool queueEmpty) {
                if (n == 1 && first == Clock::time_point{})
                    first = Clock::now();
                // After the first, watched with the queue drained, as long as the reference's
                // paints took; a second paint ends the watch at once.
                return n > 1 || (n == 1 && queueEmpty && Clock::now() - first >= repaintsTook);
            },
            kPaintBound);
        ASSERT_GE(paints, 1) << "no paint of the minimised dialog in " << kPaintBound.count()
                             << " s after its client area was invalidated";
        RECT update;
        EXPECT_FALSE(::GetUpdateRect(d.hwnd(), &update, FALSE))
            << "after the minimised dialog's paint its update region is still (" << update.left << "," << update.top
            << ")-(" << update.right << "," << update.bottom
            << "): the paint drew through a device context that validates nothing, not BeginPaint's";
        EXPECT_EQ(paints, 1) << "paints of the minimised dialog for one invalidation: each paint left the region "
                                "invalid, so the platform sent it again";
    }
    ::ShowWindow(d.hwnd(), SW_RESTORE);
    PumpPending();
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

// The work area first: the dialog is centred as it is made.
struct WithSmallerWorkArea {
    SmallerWorkArea workArea;
};

// The dialog made in a work area that leaves out a band along the top of the screen, so
// that centring in it and on the screen, or keeping inside it and inside the screen, differ.
class BlockerDlgInASmallerWorkAreaTest : protected WithSmallerWorkArea, public BlockerDlgTest {
protected:
    void SetUp() override
    {
        if (!workArea.refused().empty())
            GTEST_SKIP() << workArea.refused();
        BlockerDlgTest::SetUp();
    }
};

TEST_F(BlockerDlgInASmallerWorkAreaTest, MainDialogOpensCentredInTheWorkArea)
{
    RECT own;
    ::GetWindowRect(d.hwnd(), &own);
    SCOPED_TRACE("the main dialog in the work area, not on the screen");
    ExpectCentredOver(own, WorkArea());
}

TEST_F(BlockerDlgInASmallerWorkAreaTest, AboutBoxOverAMinimisedDialogIsCentredInTheWorkArea)
{
    ::ShowWindow(d.hwnd(), SW_MINIMIZE);
    PumpPending();
    ASSERT_TRUE(::IsIconic(d.hwnd()));
    const std::vector<MessageBoxInfo> boxes = SysCommand(0x0010);
    ::ShowWindow(d.hwnd(), SW_RESTORE);
    PumpPending();
    ASSERT_EQ(boxes.size(), 1u);
    SCOPED_TRACE("the About box over a minimised dialog in the work area, not on the screen");
    ExpectCentredOver(boxes[0].dialog.rect, WorkArea());
}

// Over a main dialog that a user moved partly out of the work area, the About box is centred
// over it and then moved just inside the work area's edges it would cross: never under the
// band, though the screen goes on there.
TEST_F(BlockerDlgInASmallerWorkAreaTest, AboutBoxOverADialogPastTheWorkAreasEdgeStaysInsideIt)
{
    const RECT area = WorkArea();
    RECT main;
    ::GetWindowRect(d.hwnd(), &main);
    const int width = main.right - main.left;
    const int height = main.bottom - main.top;
    struct Case {
        const char* where;
        POINT topLeft;  // of the main dialog
    };
    // Half of the dialog past an edge: the About box, smaller, would reach past it too.
    const Case cases[] = {
        { "past the top, under the band", { area.left + 40, area.top - height / 2 } },
        { "past the top left", { area.left - width / 2, area.top - height / 2 } },
        { "past the bottom right", { area.right - width / 2, area.bottom - height / 2 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        ::SetWindowPos(d.hwnd(), nullptr, c.topLeft.x, c.topLeft.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        PumpPending();
        ::GetWindowRect(d.hwnd(), &main);
        ASSERT_EQ(main.left, c.topLeft.x) << "the platform put the main dialog where the test asked";
        ASSERT_EQ(main.top, c.topLeft.y);
        const std::vector<MessageBoxInfo> boxes = SysCommand(0x0010);
        ASSERT_EQ(boxes.size(), 1u);
        const RECT box = boxes[0].dialog.rect;
        const int boxWidth = box.right - box.left;
        const int boxHeight = box.bottom - box.top;
        // Centred over the main dialog, then inside the work area.
        const int x = std::clamp(static_cast<int>(main.left + (width - boxWidth) / 2), static_cast<int>(area.left),
                                 static_cast<int>(area.right - boxWidth));
        const int y = std::clamp(static_cast<int>(main.top + (height - boxHeight) / 2), static_cast<int>(area.top),
                                 static_cast<int>(area.bottom - boxHeight));
        EXPECT_GE(box.top, area.top) << "the About box inside the work area, not under the band above it (work area "
                                     << area.top << " to " << area.bottom << ")";
        EXPECT_GE(box.left, area.left) << "the About box inside the work area";
        EXPECT_LE(box.right, area.right) << "the About box inside the work area";
        EXPECT_LE(box.bottom, area.bottom) << "the About box inside the work area";
        EXPECT_NEAR(box.left, x, 1) << "centred over the main dialog, then moved just inside the work area";
        EXPECT_NEAR(box.top, y, 1) << "centred over the main dialog, then moved just inside the work area";
    }
}

}  // namespace
