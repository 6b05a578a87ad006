// Dialogs run modally and modelessly from the tests' own templates: how a modal run ends
// and with which code, a missing template, nested modal runs and their owner, the main
// window pointer, centring on first show, and the binding of controls by data exchange.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "platform/framework/DataExchange.h"
#include "platform/framework/Dialog.h"
#include "platform/framework/ListBox.h"
#include "platform/framework/WinApp.h"
#include "tests/framework/FwSupport.h"
#include "tests/support/Lists.h"
#include "tests/support/MessageBoxWatcher.h"
#include "tests/support/ModalGuard.h"
#include "tests/support/Pump.h"
#include "tests/support/WorkArea.h"

using namespace fwtest;

namespace {

// The window menu's commands, handled in the ways a dialog may handle them.
enum class SysCommandMode {
    Defaults,            // hands every command on
    SwallowsClose,       // takes Close over and does nothing
    NestsThenDefaults,   // handles another message of its own first, then hands the command on
};

// The message map brings WM_SYSCOMMAND and the private WM_APP + 7 to this class, and the mode
// given at construction decides whether a command is swallowed, passed on at once, or passed on
// after a nested message.
class CSysCommandDlg : public CScriptedDlg {
public:
    explicit CSysCommandDlg(SysCommandMode mode) : m_mode(mode) {}
    int nestedCalls = 0;

protected:
    void OnSysCommand(UINT nID, LPARAM)
    {
        // The low four bits of the command are the system's own and must be masked off before
        // comparing: 0xF063 & 0xFFF0 is 0xF060, which is SC_CLOSE.
        if (m_mode == SysCommandMode::SwallowsClose && (nID & 0xFFF0) == SC_CLOSE)
            return;
        // SendMessage returns only after OnNested has run. Default takes no arguments, so the
        // framework must by then have restored the outer WM_SYSCOMMAND as its current message;
        // otherwise the close would be lost and the run would end by timeout.
        if (m_mode == SysCommandMode::NestsThenDefaults)
            SendMessage(WM_APP + 7);
        Default();
    }
    LRESULT OnNested(WPARAM, LPARAM) { ++nestedCalls; return 0; }

    DECLARE_MESSAGE_MAP()

private:
    SysCommandMode m_mode;
};

BEGIN_MESSAGE_MAP(CSysCommandDlg, CScriptedDlg)
    ON_WM_SYSCOMMAND()
    FW_ON_MESSAGE(WM_APP + 7, OnNested)
END_MESSAGE_MAP()

// The window that keys go to: the focused control, or the dialog when it has none.
HWND KeyTarget(const CWnd& dlg)
{
    HWND focus = ::GetFocus();
    // A focused window outside the dialog does not count: posting to it would send the key past
    // the dialog under test.
    return focus != nullptr && (focus == dlg.m_hWnd || ::IsChild(dlg.m_hWnd, focus)) ? focus : dlg.m_hWnd;
}

// The modal runs here end by their own script or safety timer, both of which the framework
// under test delivers; a guard ends a run that neither ends.
constexpr char kScriptEndsTheRun[] = "the dialog's script, or else its safety timer, to end its modal run";

// The key is posted, not sent, because the dialog manager translates Esc and Enter as messages are
// taken from the queue; a sent WM_KEYDOWN would go directly to the control's procedure and skip
// that step.
void PressKey(CScriptedDlg& dlg, WPARAM key)
{
    ::PostMessageA(KeyTarget(dlg), WM_KEYDOWN, key, 0);
}

}  // namespace

TEST(ModalEndTest, KeysButtonsAndTheCloseCommandEndTheRunThroughTheDialogManager)
{
    struct Case {
        const char* name;
        // Also selects the class: without a value the row runs a plain CScriptedDlg, with one a
        // CSysCommandDlg in that mode.
        std::optional<SysCommandMode> handler;  // none: the map has no WM_SYSCOMMAND entry
        std::function<void(CScriptedDlg&)> drive;
        UINT safetyMs;
        INT_PTR expected;
        int okCalls;
        int cancelCalls;
        int exchanges;  // OnInitDialog's, and OnOK's
    };
    const auto esc = [](CScriptedDlg& d) { PressKey(d, VK_ESCAPE); };
    const auto close = [](CScriptedDlg& d) { ::PostMessageA(d.m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0); };
    // Focus is moved to the list first, since a focused button would take Enter for itself. From a
    // list, Enter has to reach the dialog's default button, here IDOK.
    const auto enterOnList = [](CScriptedDlg& d) {
        ::SetFocus(::GetDlgItem(d.m_hWnd, IDC_FW_LIST_A));
        PressKey(d, VK_RETURN);
    };
    const auto clickExit = [](CScriptedDlg& d) { ::SendMessageA(::GetDlgItem(d.m_hWnd, IDOK), BM_CLICK, 0, 0); };
    // Runs ended by cancelling exchange data once, at initialisation; runs ended by OK exchange a
    // second time, hence 2. The row that swallows Close expects no end at all, so its safety time
    // is a short 600 ms and its result is kTimedOut with neither OK nor Cancel called.
    const Case cases[] = {
        { "Esc", std::nullopt, esc, 5000, IDCANCEL, 0, 1, 1 },
        { "Enter on a list: the default button", std::nullopt, enterOnList, 5000, IDOK, 1, 0, 2 },
        { "Exit button", std::nullopt, clickExit, 5000, IDOK, 1, 0, 2 },
        { "Close command, no entry", std::nullopt, close, 5000, IDCANCEL, 0, 1, 1 },
        { "Close command, handler hands it on", SysCommandMode::Defaults, close, 5000, IDCANCEL, 0, 1, 1 },
        { "Close command, handed on after a nested message", SysCommandMode::NestsThenDefaults, close, 5000,
          IDCANCEL, 0, 1, 1 },
        { "Close command taken over: the dialog stays", SysCommandMode::SwallowsClose, close, 600, kTimedOut, 0, 0, 1 },
        { "Esc while Close is taken over", SysCommandMode::SwallowsClose, esc, 5000, IDCANCEL, 0, 1, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only one of the two is filled for each row, and both are destroyed at the end of the
        // row, so no counter carries over. The second keeps its own type so that nestedCalls can
        // be read after the run.
        std::optional<CScriptedDlg> plain;
        std::optional<CSysCommandDlg> handling;
        CScriptedDlg* dlg = nullptr;
        if (c.handler)
            dlg = &handling.emplace(*c.handler);
        else
            dlg = &plain.emplace();
        dlg->safetyMs = c.safetyMs;
        dlg->drive = c.drive;

        // Must exist before DoModal, which does not return until the run has ended.
        const vtest::ModalGuard guard(kScriptEndsTheRun);
        EXPECT_EQ(dlg->DoModal(), c.expected);
        EXPECT_EQ(dlg->okCalls, c.okCalls);
        EXPECT_EQ(dlg->cancelCalls, c.cancelCalls);
        EXPECT_EQ(dlg->exchanges, c.exchanges);
        EXPECT_EQ(dlg->m_hWnd, nullptr) << "the window is gone when DoModal returns";
        if (handling && *c.handler == SysCommandMode::NestsThenDefaults)
            EXPECT_EQ(handling->nestedCalls, 1);
    }
}

TEST(ModalEndTest, AMissingTemplateFailsAtOnceAndLeavesTheOwnerAlone)
{
    PlainWindow owner({ 60, 60, 360, 260 });
    CWnd ownerWnd(owner.hwnd());
    // Taken after the owner appears, so the owner is in both lists and a difference at the end can
    // only come from the failed dialogs.
    const std::vector<HWND> before = VisibleProcessWindows();

    CScriptedDlg modal(IDD_FW_MISSING, &ownerWnd);
    EXPECT_EQ(modal.DoModal(), -1);
    EXPECT_EQ(modal.exchanges, 0) << "OnInitDialog never ran";
    EXPECT_EQ(modal.m_hWnd, nullptr);
    // A modal run disables its owner, so a failed start must not leave it that way: the user would
    // be left with a window that takes no input.
    EXPECT_TRUE(::IsWindowEnabled(owner.hwnd()));

    CScriptedDlg modeless(IDD_FW_MISSING, &ownerWnd);
    EXPECT_FALSE(modeless.Create());
    EXPECT_EQ(modeless.m_hWnd, nullptr);
    EXPECT_EQ(VisibleProcessWindows(), before);
}

namespace {

constexpr UINT kOwnerTick = 11;
constexpr UINT kNestedEnd = 21;
// The nested run ends once the owner has ticked this often inside it, not after a fixed time:
// a loaded machine delivers fewer ticks per second.
constexpr size_t kTicksWhileUp = 3;

enum class Nested { DialogWithParent, DialogOwnedByMainWnd, MessageBox };

}  // namespace

// The outer dialog's script starts the nested run and stays blocked in it, while the outer
// dialog's timer records a tick every so often. Those ticks can only arrive through the nested
// message loop, and they also decide when the nested run may end.
TEST(NestedModalTest, TheOwnerIsDisabledWhileANestedRunIsUpAndStillGetsItsMessages)
{
    struct Case {
        const char* name;
        Nested nested;
    };
    const Case cases[] = {
        { "dialog with the owner as parent", Nested::DialogWithParent },
        { "dialog with no parent: the main window owns it", Nested::DialogOwnedByMainWnd },
        { "message box of the owner", Nested::MessageBox },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        struct Tick {
            bool nestedUp;
            bool ownerEnabled;
        };
        std::vector<Tick> ticks;
        // Set just before the nested run and cleared just after it, so each tick can be marked as
        // inside or outside. The callbacks capture these locals by reference, which holds because
        // DoModal finishes before they go out of scope.
        bool nestedUp = false;
        INT_PTR nestedResult = 0;
        HWND nestedOwner = nullptr;
        bool enabledAfter = false;
        size_t ticksWhileUp = 0;
        std::optional<vtest::MessageBoxInfo> box;

        CScriptedDlg outer;
        outer.safetyMs = 10000;
        // Declared after the outer dialog, so the main window pointer is put back before the
        // dialog it points to is destroyed.
        std::optional<MainWndScope> mainWnd;
        if (c.nested == Nested::DialogOwnedByMainWnd)
            mainWnd.emplace(&outer);
        outer.init = [](CScriptedDlg& d) { d.SetTimer(kOwnerTick, 30, nullptr); };
        outer.timer = [&](CScriptedDlg& d, UINT id) {
            if (id != kOwnerTick)
                return;
            ticks.push_back({ nestedUp, ::IsWindowEnabled(d.m_hWnd) != FALSE });
            // The flag adds 1 for a tick inside the nested run and 0 for one outside it.
            ticksWhileUp += nestedUp;
            HWND owned = c.nested == Nested::MessageBox ? vtest::FindOwnedDialog(d.m_hWnd) : nullptr;
            // The box is answered once only, and not before the third tick inside it. Without the
            // check on box, later ticks could post OK again while the box is still closing.
            if (owned != nullptr && ticksWhileUp >= kTicksWhileUp && !box) {
                // The text is read before OK is posted, while the box is certain to be there.
                box = vtest::ReadMessageBox(owned);
                ::PostMessageA(owned, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            }
        };
        outer.drive = [&](CScriptedDlg& d) {
            nestedUp = true;
            if (c.nested == Nested::MessageBox) {
                // The box runs the platform's own loop and has no script or safety timer, so it
                // needs a guard of its own in case the owner's ticks never answer it.
                vtest::ModalGuard guard("the nested box, for the owner's ticks to answer");
                nestedResult = d.MessageBox("nested box", "fw nested", MB_OK);
            } else {
                CScriptedDlg inner(IDD_FW_SMALL, c.nested == Nested::DialogWithParent ? &d : nullptr);
                inner.init = [](CScriptedDlg& n) { n.SetTimer(kNestedEnd, 30, nullptr); };
                inner.timer = [&](CScriptedDlg& n, UINT id) {
                    // This timer repeats, so returning early just means trying again. With two
                    // owner ticks counted it waits; the first tick of its own after the third one
                    // ends the run.
                    if (id != kNestedEnd || ticksWhileUp < kTicksWhileUp)
                        return;
                    // The owner has to be read while the nested window exists; after DoModal there
                    // is nothing left to ask.
                    nestedOwner = ::GetWindow(n.m_hWnd, GW_OWNER);
                    n.EndDialog(IDOK);
                };
                nestedResult = inner.DoModal();
            }
            // No messages are handled between the end of the nested run and this line, so a tick
            // cannot see the owner enabled again while still being marked as nested.
            nestedUp = false;
            enabledAfter = ::IsWindowEnabled(d.m_hWnd) != FALSE;
            d.EndDialog(IDOK);
        };

        const vtest::ModalGuard guard(kScriptEndsTheRun);
        EXPECT_EQ(outer.DoModal(), IDOK);
        EXPECT_EQ(nestedResult, IDOK);
        if (c.nested != Nested::MessageBox)
            EXPECT_NE(nestedOwner, nullptr);
        else
            EXPECT_EQ(box ? box->caption : "", "fw nested") << "the box the owner's tick answered";
        for (const Tick& t : ticks)
            if (t.nestedUp)
                EXPECT_FALSE(t.ownerEnabled) << "the owner is disabled while the nested run is up";
        // This also gives the loop above its meaning: with no tick inside the nested run, it would
        // have nothing to check and would pass.
        EXPECT_GE(ticksWhileUp, kTicksWhileUp) << "the owner's timer keeps ticking inside the nested loop";
        EXPECT_TRUE(enabledAfter) << "the owner is enabled again when the nested run ends";
    }
}

// Each row creates a dialog with a given parent and main window, then reads the actual owner from
// inside the run. An explicit parent wins over the main window, which serves only as the fallback.
TEST(NestedModalTest, ANestedDialogIsOwnedByItsParentOrElseByTheMainWindow)
{
    PlainWindow mainWindow({ 50, 50, 450, 350 }, "fw main");
    PlainWindow parentWindow({ 80, 80, 480, 380 }, "fw parent");
    CWnd mainWnd(mainWindow.hwnd());
    CWnd parentWnd(parentWindow.hwnd());
    struct Case {
        const char* name;
        CWnd* parent;
        CWnd* mainWnd;
        HWND expectedOwner;
    };
    const Case cases[] = {
        { "parent given", &parentWnd, &mainWnd, parentWindow.hwnd() },
        { "no parent: the main window", nullptr, &mainWnd, mainWindow.hwnd() },
        { "neither: no owner", nullptr, nullptr, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainWndScope scope(c.mainWnd);
        CScriptedDlg dlg(IDD_FW_SMALL, c.parent);
        // No window has this handle, so the row that expects a null owner passes only if the
        // script really ran and stored null.
        HWND owner = reinterpret_cast<HWND>(-1);
        bool mainEnabledDuring = true;
        dlg.drive = [&](CScriptedDlg& d) {
            owner = ::GetWindow(d.m_hWnd, GW_OWNER);
            mainEnabledDuring = ::IsWindowEnabled(mainWindow.hwnd()) != FALSE;
            d.EndDialog(IDOK);
        };
        const vtest::ModalGuard guard(kScriptEndsTheRun);
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(owner, c.expectedOwner);
        // The main window is disabled only when it is the owner. In the first row the parent owns
        // the dialog, so the main window stays enabled; in the second it is disabled; in the third
        // nothing owns the dialog and it stays enabled.
        EXPECT_EQ(mainEnabledDuring, c.expectedOwner != mainWindow.hwnd());
        EXPECT_TRUE(::IsWindowEnabled(mainWindow.hwnd()));
        EXPECT_TRUE(::IsWindowEnabled(parentWindow.hwnd()));
    }
}

TEST(MainWindowTest, TheMainWindowPointerGoesBackToNullWhenThatWindowIsDestroyed)
{
    CWinApp* app = CWinApp::GetCurrent();
    ASSERT_NE(app, nullptr);

    {
        SCOPED_TRACE("modeless main window destroyed");
        CScriptedDlg mainDlg;
        mainDlg.safetyMs = 0;
        ASSERT_TRUE(mainDlg.Create());
        MainWndScope scope(&mainDlg);
        CScriptedDlg other;
        other.safetyMs = 0;
        ASSERT_TRUE(other.Create());
        ::DestroyWindow(other.m_hWnd);
        // Only the end of the window that the pointer names may clear it, so an unrelated dialog
        // is destroyed first.
        EXPECT_EQ(app->m_pMainWnd, &mainDlg) << "another window's end leaves it";
        ::DestroyWindow(mainDlg.m_hWnd);
        EXPECT_EQ(app->m_pMainWnd, nullptr);
    }
    {
        SCOPED_TRACE("modal main window ended");
        CScriptedDlg mainDlg;
        // The pointer is set before the dialog has a window, so the search for a default owner
        // meets the very dialog that is being created and must settle on none.
        MainWndScope scope(&mainDlg);
        HWND owner = reinterpret_cast<HWND>(-1);
        mainDlg.drive = [&](CScriptedDlg& d) {
            owner = ::GetWindow(d.m_hWnd, GW_OWNER);
            d.EndDialog(IDCANCEL);
        };
        const vtest::ModalGuard guard(kScriptEndsTheRun);
        EXPECT_EQ(mainDlg.DoModal(), IDCANCEL);
        EXPECT_EQ(owner, nullptr) << "the main window is not its own owner";
        EXPECT_EQ(app->m_pMainWnd, nullptr);
    }
    vtest::PumpPending();
}

namespace {

// Returning TRUE for WM_INITDIALOG lets the system set the initial focus, and FALSE for everything
// else leaves the message to the default dialog handling.
INT_PTR CALLBACK RawDialogProc(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG;
}

// Where the platform itself puts the template's dialog, with no framework involved.
RECT SystemPlacement(UINT templateId, HWND owner)
{
    HINSTANCE instance = ::GetModuleHandleA(nullptr);
    HRSRC found = ::FindResourceA(instance, MAKEINTRESOURCEA(templateId), RT_DIALOG);
    const auto* tmpl = static_cast<const DLGTEMPLATE*>(::LockResource(::LoadResource(instance, found)));
    HWND raw = ::CreateDialogIndirectParamA(instance, tmpl, owner, &RawDialogProc, 0);
    // Measured before the window is destroyed, since a handle has no rectangle afterwards.
    const RECT rect = WindowRect(raw);
    ::DestroyWindow(raw);
    return rect;
}

POINT Centre(const RECT& r)
{
    // Halves are truncated to whole pixels. The ordinary owner at { 90, 70, 590, 470 } has its
    // centre at (340, 270).
    return { (r.left + r.right) / 2, (r.top + r.bottom) / 2 };
}

enum class Owner { None, Window, MainWindow, MinimisedWindow, WindowPastTheTopLeft, WindowPastTheBottomRight };
enum class Placed { WorkAreaCentre, OwnerCentre, InsideTheWorkAreaAtItsEdge, AsTheSystemPlacesIt };

// Centring runs in a work area that leaves out a band along the top of the screen, so
// that centring in it and on the screen, or inside it and inside the screen, differ.
class CentringTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!workArea.refused().empty())
            GTEST_SKIP() << workArea.refused();
    }

    vtest::SmallerWorkArea workArea;
};

}  // namespace

TEST_F(CentringTest, ATemplateAtTheOriginWithNoPlacementStyleIsCentredWhenFirstShown)
{
    struct Case {
        const char* name;
        UINT templateId;
        Owner owner;
        bool modal;
        Placed expected;
    };
    const Case cases[] = {
        { "no owner", IDD_FW_SMALL, Owner::None, false, Placed::WorkAreaCentre },
        { "no owner, extended template", IDD_FW_SMALL_EX, Owner::None, false, Placed::WorkAreaCentre },
        { "no owner, modal", IDD_FW_SMALL, Owner::None, true, Placed::WorkAreaCentre },
        { "owner", IDD_FW_SMALL, Owner::Window, false, Placed::OwnerCentre },
        { "owner, extended template", IDD_FW_SMALL_EX, Owner::Window, false, Placed::OwnerCentre },
        { "owner, modal", IDD_FW_SMALL, Owner::Window, true, Placed::OwnerCentre },
        { "main window as owner, modal", IDD_FW_SMALL, Owner::MainWindow, true, Placed::OwnerCentre },
        { "minimised owner", IDD_FW_SMALL, Owner::MinimisedWindow, false, Placed::WorkAreaCentre },
        { "minimised owner, modal", IDD_FW_SMALL_EX, Owner::MinimisedWindow, true, Placed::WorkAreaCentre },
        { "owner reaching past the work area's bottom right", IDD_FW_SMALL, Owner::WindowPastTheBottomRight, false,
          Placed::InsideTheWorkAreaAtItsEdge },
        { "owner reaching past the work area's top left, modal", IDD_FW_SMALL, Owner::WindowPastTheTopLeft, true,
          Placed::InsideTheWorkAreaAtItsEdge },
        { "non-zero x", IDD_FW_PLACED, Owner::Window, false, Placed::AsTheSystemPlacesIt },
        { "non-zero y, extended template", IDD_FW_PLACED_EX, Owner::Window, false, Placed::AsTheSystemPlacesIt },
        { "non-zero x, no owner", IDD_FW_PLACED, Owner::None, false, Placed::AsTheSystemPlacesIt },
        { "non-zero y, modal", IDD_FW_PLACED_EX, Owner::Window, true, Placed::AsTheSystemPlacesIt },
        { "DS_CENTER", IDD_FW_CENTER_STYLE, Owner::Window, false, Placed::AsTheSystemPlacesIt },
        { "DS_ABSALIGN, extended template", IDD_FW_ABSALIGN_EX, Owner::Window, false, Placed::AsTheSystemPlacesIt },
        { "DS_CENTERMOUSE, extended template", IDD_FW_CENTERMOUSE_EX, Owner::Window, false,
          Placed::AsTheSystemPlacesIt },
    };
    const RECT area = vtest::WorkArea();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<PlainWindow> ownerWindow;
        // Past the top left, the owner reaches into the band that the work area leaves out.
        if (c.owner == Owner::WindowPastTheBottomRight)
            ownerWindow.emplace(RECT{ area.right - 120, area.bottom - 90, area.right + 280, area.bottom + 210 });
        else if (c.owner == Owner::WindowPastTheTopLeft)
            ownerWindow.emplace(RECT{ area.left - 280, area.top - 210, area.left + 120, area.top + 90 });
        else if (c.owner != Owner::None)
            ownerWindow.emplace(RECT{ 90, 70, 590, 470 });
        if (c.owner == Owner::MinimisedWindow)
            ::ShowWindow(ownerWindow->hwnd(), SW_SHOWMINNOACTIVE);
        const HWND owner = ownerWindow ? ownerWindow->hwnd() : nullptr;
        CWnd ownerWnd(owner);
        std::optional<MainWndScope> mainWnd;
        if (c.owner == Owner::MainWindow)
            mainWnd.emplace(&ownerWnd);
        CWnd* parent = owner != nullptr && c.owner != Owner::MainWindow ? &ownerWnd : nullptr;

        RECT placed = {};
        CScriptedDlg dlg(c.templateId, parent);
        if (c.modal) {
            dlg.drive = [&](CScriptedDlg& d) {
                placed = WindowRect(d.m_hWnd);
                d.EndDialog(IDOK);
            };
            const vtest::ModalGuard guard(kScriptEndsTheRun);
            ASSERT_EQ(dlg.DoModal(), IDOK);
        } else {
            dlg.safetyMs = 0;
            ASSERT_TRUE(dlg.Create());
            placed = WindowRect(dlg.m_hWnd);
            ::DestroyWindow(dlg.m_hWnd);
        }
        vtest::PumpPending();

        const POINT centre = Centre(placed);
        switch (c.expected) {
        case Placed::WorkAreaCentre:
        case Placed::OwnerCentre: {
            const char* over = c.expected == Placed::WorkAreaCentre ? "the work area's" : "the owner's";
            const POINT expected = Centre(c.expected == Placed::WorkAreaCentre ? area : WindowRect(owner));
            EXPECT_NEAR(centre.x, expected.x, 1) << "the dialog's centre on " << over;
            EXPECT_NEAR(centre.y, expected.y, 1) << "the dialog's centre on " << over << " (work area "
                                                 << area.top << " to " << area.bottom << " of the screen's "
                                                 << ::GetSystemMetrics(SM_CYSCREEN) << ")";
            break;
        }
        case Placed::InsideTheWorkAreaAtItsEdge: {
            // Centred over the owner, then moved just inside the work area's edges it crosses.
            const RECT around = WindowRect(owner);
            const char* inside = "the dialog inside the work area, at the edge its owner reaches past";
            if (around.right > area.right)
                EXPECT_EQ(placed.right, area.right) << inside;
            if (around.bottom > area.bottom)
                EXPECT_EQ(placed.bottom, area.bottom) << inside;
            if (around.left < area.left)
                EXPECT_EQ(placed.left, area.left) << inside;
            if (around.top < area.top)
                EXPECT_EQ(placed.top, area.top) << inside << " (work area from " << area.top << ")";
            EXPECT_GE(placed.left, area.left);
            EXPECT_GE(placed.top, area.top);
            EXPECT_LE(placed.right, area.right);
            EXPECT_LE(placed.bottom, area.bottom);
            break;
        }
        case Placed::AsTheSystemPlacesIt: {
            const RECT system = SystemPlacement(c.templateId, owner);
            EXPECT_EQ(placed.left, system.left);
            EXPECT_EQ(placed.top, system.top);
            EXPECT_EQ(placed.right - placed.left, system.right - system.left);
            break;
        }
        }
    }
}

namespace {

// Both lists bound by data exchange, as the main dialog binds its two.
class CExchangeDlg : public CDialog {
public:
    CExchangeDlg() : CDialog(IDD_FW_PROBE) {}
    CListBox m_a;
    CListBox m_b;
    int exchanges = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        ++exchanges;
        // Runs on every exchange, so it has to accept a member that is already attached to this
        // same control.
        DDX_Control(pDX, IDC_FW_LIST_A, m_a);
        DDX_Control(pDX, IDC_FW_LIST_B, m_b);
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CExchangeDlg, CDialog)
END_MESSAGE_MAP()

bool RunsItsClassProcedure(HWND control)
{
    // Subclassing would replace the procedure stored for the window but not the one stored for its
    // class, so equal values mean the control's messages are not being intercepted.
    return ::GetWindowLongPtrA(control, GWLP_WNDPROC) == static_cast<LONG_PTR>(::GetClassLongPtrA(control, GCLP_WNDPROC));
}

}  // namespace

TEST(DataExchangeTest, TheFirstExchangeAttachesTheControlsAndLaterOnesChangeNothing)
{
    CExchangeDlg dlg;
    ASSERT_TRUE(dlg.Create());
    const HWND listA = ::GetDlgItem(dlg.m_hWnd, IDC_FW_LIST_A);
    const HWND listB = ::GetDlgItem(dlg.m_hWnd, IDC_FW_LIST_B);
    EXPECT_EQ(dlg.exchanges, 1) << "OnInitDialog runs the first exchange";
    EXPECT_EQ(dlg.m_a.m_hWnd, listA);
    EXPECT_EQ(dlg.m_b.m_hWnd, listB);
    EXPECT_TRUE(RunsItsClassProcedure(listA)) << "the member only wraps the control";

    // Added in reverse order on purpose: the list sorts, so the entries read back as alpha, beta,
    // and selecting index 1 selects beta.
    dlg.m_a.AddString("beta");
    dlg.m_a.AddString("alpha");
    ::SendMessageA(listA, LB_SETCURSEL, 1, 0);
    dlg.m_b.AddString("gamma");
    // The counter is the number of exchanges reached after each pass: creation ran the first, and
    // these three bring the total to 4. Contents and selection are compared every time, so an
    // exchange that reset a list would show at once.
    for (int exchange = 2; exchange <= 4; ++exchange) {
        SCOPED_TRACE(exchange);
        dlg.UpdateData();
        EXPECT_EQ(dlg.m_a.m_hWnd, listA);
        EXPECT_EQ(dlg.m_b.m_hWnd, listB);
        EXPECT_EQ(vtest::ListEntries(listA), (std::vector<std::string>{ "alpha", "beta" }));
        EXPECT_EQ(vtest::ListEntries(listB), (std::vector<std::string>{ "gamma" }));
        EXPECT_EQ(dlg.m_a.GetCurSel(), 1);
        // Nothing was ever selected in the second list, so LB_ERR must remain; an exchange may not
        // invent a selection.
        EXPECT_EQ(dlg.m_b.GetCurSel(), LB_ERR);
        EXPECT_TRUE(RunsItsClassProcedure(listA));
    }
    EXPECT_EQ(dlg.exchanges, 4);
    ::DestroyWindow(dlg.m_hWnd);
    vtest::PumpPending();
}

// The same object is created twice with its window destroyed in between. The list members must let
// go of the old controls at that point, or the second first exchange would find them still
// attached and leave dead handles in place.
TEST(DataExchangeTest, ADialogMadeAgainAttachesItsNewControls)
{
    CExchangeDlg dlg;
    ASSERT_TRUE(dlg.Create());
    ::DestroyWindow(dlg.m_hWnd);
    ASSERT_TRUE(dlg.Create());
    EXPECT_EQ(dlg.m_a.m_hWnd, ::GetDlgItem(dlg.m_hWnd, IDC_FW_LIST_A));
    EXPECT_EQ(dlg.m_b.m_hWnd, ::GetDlgItem(dlg.m_hWnd, IDC_FW_LIST_B));
    // Also checks that the handle is live, since two null handles would pass the comparisons
    // above.
    EXPECT_TRUE(::IsWindow(dlg.m_a.m_hWnd));
    ::DestroyWindow(dlg.m_hWnd);
    vtest::PumpPending();
}
