// Message maps on real dialogs: each message reaches the handler its entry names, with its
// arguments unpacked; a derived map falls back on its base's entries; what no map takes
// gets the dialog manager's processing, unless a handler takes the message over; results
// reach the sender; commands no window handles go on to the application object.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "platform/framework/Dialog.h"
#include "platform/framework/WinApp.h"
#include "resource.h"
#include "tests/framework/FwSupport.h"
#include "tests/support/Pump.h"

using namespace fwtest;

namespace {

std::string Format(const char* format, unsigned a = 0, unsigned b = 0, unsigned c = 0)
{
    char text[96];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

// A dialog with an entry for each kind of message the program's dialogs handle; every
// handler records its name and arguments and passes nothing on.
class CRecordingDlg : public CDialog {
public:
    CRecordingDlg() : CDialog(IDD_FW_PROBE) {}

    std::vector<std::string> calls;
    HICON dragIcon = ::LoadIconA(nullptr, IDI_ASTERISK);

protected:
    void OnSysCommand(UINT nID, LPARAM lParam) { calls.push_back(Format("SysCommand %#x %#x", nID, static_cast<unsigned>(lParam))); }
    HCURSOR OnQueryDragIcon() { calls.push_back("QueryDragIcon"); return static_cast<HCURSOR>(dragIcon); }
    void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized)
    {
        calls.push_back(Format("Activate %u %#x %u", nState,
                               static_cast<unsigned>(reinterpret_cast<UINT_PTR>(pWndOther->m_hWnd)), bMinimized));
    }
    void OnTimer(UINT nIDEvent) { calls.push_back(Format("Timer %u", nIDEvent)); }
    void OnSelchangeA() { calls.push_back("SelchangeA"); }
    void OnSelchangeB() { calls.push_back("SelchangeB"); }
    void OnPushClicked() { calls.push_back("PushClicked"); }
    void OnOwnHelp() { calls.push_back("OwnHelp"); }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CRecordingDlg, CDialog)
    ON_WM_SYSCOMMAND()
    ON_WM_QUERYDRAGICON()
    ON_WM_ACTIVATE()
    ON_WM_TIMER()
    ON_LBN_SELCHANGE(IDC_FW_LIST_A, OnSelchangeA)
    ON_LBN_SELCHANGE(IDC_FW_LIST_B, OnSelchangeB)
    ON_BN_CLICKED(IDC_FW_BUTTON, OnPushClicked)
    ON_COMMAND(ID_HELP, OnOwnHelp)
END_MESSAGE_MAP()

// A modeless dialog for one test, gone at its end.
template <class Dlg>
struct Open {
    Open() { EXPECT_TRUE(dlg.Create()); vtest::PumpPending(); }
    ~Open()
    {
        if (::IsWindow(dlg.m_hWnd))
            ::DestroyWindow(dlg.m_hWnd);
        vtest::PumpPending();
    }
    HWND hwnd() const { return dlg.m_hWnd; }
    HWND item(int id) const { return ::GetDlgItem(dlg.m_hWnd, id); }
    Dlg dlg;
};

}  // namespace

TEST(MessageDispatchTest, EachMessageReachesItsHandlerWithItsArgumentsUnpacked)
{
    Open<CRecordingDlg> open;
    const HWND other = reinterpret_cast<HWND>(0x1234);
    const unsigned otherValue = 0x1234;
    // A control's notification carries the control's window, as the controls send it.
    const LPARAM listA = reinterpret_cast<LPARAM>(open.item(IDC_FW_LIST_A));
    const LPARAM listB = reinterpret_cast<LPARAM>(open.item(IDC_FW_LIST_B));
    const LPARAM button = reinterpret_cast<LPARAM>(open.item(IDC_FW_BUTTON));
    struct Case {
        const char* name;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        std::string expected;  // empty: no handler runs
    };
    const Case cases[] = {
        { "window-menu command, low bits kept", WM_SYSCOMMAND, 0x0013, 0x00050006, "SysCommand 0x13 0x50006" },
        { "activation state, other window, minimised", WM_ACTIVATE, MAKEWPARAM(WA_CLICKACTIVE, 1),
          reinterpret_cast<LPARAM>(other), Format("Activate 2 %#x 1", otherValue) },
        { "deactivation, not minimised", WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0),
          reinterpret_cast<LPARAM>(other), Format("Activate 0 %#x 0", otherValue) },
        { "timer id", WM_TIMER, 7, 0, "Timer 7" },
        { "selection change of list A", WM_COMMAND, MAKEWPARAM(IDC_FW_LIST_A, LBN_SELCHANGE), listA, "SelchangeA" },
        { "selection change of list B", WM_COMMAND, MAKEWPARAM(IDC_FW_LIST_B, LBN_SELCHANGE), listB, "SelchangeB" },
        { "another notification of list A", WM_COMMAND, MAKEWPARAM(IDC_FW_LIST_A, LBN_DBLCLK), listA, "" },
        { "button click", WM_COMMAND, MAKEWPARAM(IDC_FW_BUTTON, BN_CLICKED), button, "PushClicked" },
        { "selection-change code from the button's id", WM_COMMAND, MAKEWPARAM(IDC_FW_BUTTON, LBN_SELCHANGE), button,
          "" },
        // Menu and accelerator commands are one command; no control's notification is one,
        // and no command is a control's notification, whatever the codes share.
        { "menu command (code 0)", WM_COMMAND, MAKEWPARAM(ID_HELP, 0), 0, "OwnHelp" },
        { "accelerator command (code 1)", WM_COMMAND, MAKEWPARAM(ID_HELP, 1), 0, "OwnHelp" },
        { "a click (code 0) sharing the command's id", WM_COMMAND, MAKEWPARAM(ID_HELP, BN_CLICKED), button, "" },
        { "a selection change (code 1) sharing the command's id", WM_COMMAND, MAKEWPARAM(ID_HELP, LBN_SELCHANGE),
          listA, "" },
        { "a menu command with the button's id is no click", WM_COMMAND, MAKEWPARAM(IDC_FW_BUTTON, 0), 0, "" },
        { "an accelerator command with the list's id is no selection change", WM_COMMAND,
          MAKEWPARAM(IDC_FW_LIST_A, 1), 0, "" },
        { "a message with no entry", WM_APP + 6, 0, 0, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open.dlg.calls.clear();
        ::SendMessageA(open.hwnd(), c.message, c.wParam, c.lParam);
        const std::vector<std::string> expected =
            c.expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{ c.expected };
        EXPECT_EQ(open.dlg.calls, expected);
    }
}

namespace {

// Paints through the dialog manager and counts what it is given.
class CLifetimeDlg : public CDialog {
public:
    CLifetimeDlg() : CDialog(IDD_FW_PROBE) {}
    int paints = 0;
    int* destroys = nullptr;  // outside the object, so that it can be read after the object

protected:
    void OnPaint() { ++paints; Default(); }
    void OnDestroy() { ++*destroys; }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CLifetimeDlg, CDialog)
    ON_WM_PAINT()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

}  // namespace

TEST(MessageDispatchTest, PaintAndDestroyReachTheirHandlersAndTheObjectLetsGoOfItsWindow)
{
    int destroys = 0;
    CLifetimeDlg dlg;
    dlg.destroys = &destroys;
    ASSERT_TRUE(dlg.Create());
    const HWND hwnd = dlg.m_hWnd;
    vtest::PumpPending();
    dlg.paints = 0;

    ::InvalidateRect(hwnd, nullptr, TRUE);
    ::UpdateWindow(hwnd);
    EXPECT_EQ(dlg.paints, 1);
    RECT update;
    EXPECT_FALSE(::GetUpdateRect(hwnd, &update, FALSE)) << "Default painted and validated";

    EXPECT_TRUE(::DestroyWindow(dlg.m_hWnd));
    EXPECT_EQ(destroys, 1);
    EXPECT_EQ(dlg.m_hWnd, nullptr) << "the object lets go of its window when it is destroyed";
    EXPECT_FALSE(::IsWindow(hwnd));
}

TEST(MessageDispatchTest, AnObjectThatGoesFirstTakesItsWindowWithItAndRunsNoHandler)
{
    HWND hwnd = nullptr;
    int destroys = 0;
    {
        CLifetimeDlg dlg;
        dlg.destroys = &destroys;
        ASSERT_TRUE(dlg.Create());
        hwnd = dlg.m_hWnd;
    }
    EXPECT_FALSE(::IsWindow(hwnd));
    EXPECT_EQ(destroys, 0) << "no handler runs on an object that is being destroyed";
    vtest::PumpPending();
}

namespace {

// Room for one object at the top of the address space: above 4 GiB in a 64-bit process, where
// a pointer kept in 32 bits of a window's data loses its upper half. The stack and the heap
// may well lie below 4 GiB, and would hide that.
class TopOfAddressSpace {
public:
    explicit TopOfAddressSpace(size_t size)
        : m_memory(::VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT | MEM_TOP_DOWN, PAGE_READWRITE))
    {
    }
    ~TopOfAddressSpace()
    {
        if (m_memory != nullptr)
            ::VirtualFree(m_memory, 0, MEM_RELEASE);
    }
    TopOfAddressSpace(const TopOfAddressSpace&) = delete;
    TopOfAddressSpace& operator=(const TopOfAddressSpace&) = delete;

    void* memory() const { return m_memory; }

private:
    void* m_memory;
};

}  // namespace

TEST(MessageDispatchTest, AnObjectAtTheTopOfTheAddressSpaceGetsItsWindowsMessages)
{
    TopOfAddressSpace room(sizeof(CRecordingDlg));
    ASSERT_NE(room.memory(), nullptr) << "error " << ::GetLastError();
    const unsigned long long address = reinterpret_cast<UINT_PTR>(room.memory());
    if (sizeof(void*) > 4)
        ASSERT_GT(address, 0xFFFFFFFFull) << "the object would not be above 4 GiB";
    // Nothing is pumped while the window lives: were the object not found, its painting would
    // never be done, and a pump would never run dry.
    auto* dlg = new (room.memory()) CRecordingDlg;
    EXPECT_TRUE(dlg->Create());
    dlg->calls.clear();  // whatever its showing brought
    ::SendMessageA(dlg->m_hWnd, WM_TIMER, 7, 0);
    const std::vector<std::string> calls = dlg->calls;
    if (::IsWindow(dlg->m_hWnd))
        ::DestroyWindow(dlg->m_hWnd);
    dlg->~CRecordingDlg();
    vtest::PumpPending();
    EXPECT_EQ(calls, (std::vector<std::string>{ "Timer 7" })) << std::hex << address;
}

namespace {

// Chaining: the derived map overrides one of the base's entries, adds its own, and
// leaves the rest (and the dialog's own IDOK entry) to the maps it chains to.
class CBaseMapDlg : public CDialog {
public:
    CBaseMapDlg() : CDialog(IDD_FW_PROBE) {}
    std::vector<std::string> calls;

protected:
    LRESULT OnBaseOnly(WPARAM, LPARAM) { calls.push_back("base only"); return 0xB1; }
    LRESULT OnShared(WPARAM, LPARAM) { calls.push_back("base shared"); return 0xB2; }
    void OnPushClicked() { calls.push_back("base push"); }
    void OnOK() override { calls.push_back("OnOK"); }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBaseMapDlg, CDialog)
    FW_ON_MESSAGE(WM_APP + 1, OnBaseOnly)
    FW_ON_MESSAGE(WM_APP + 2, OnShared)
    ON_BN_CLICKED(IDC_FW_BUTTON, OnPushClicked)
END_MESSAGE_MAP()

class CDerivedMapDlg : public CBaseMapDlg {
protected:
    LRESULT OnDerivedShared(WPARAM, LPARAM) { calls.push_back("derived shared"); return 0xD2; }
    LRESULT OnDerivedOnly(WPARAM, LPARAM) { calls.push_back("derived only"); return 0xD3; }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDerivedMapDlg, CBaseMapDlg)
    FW_ON_MESSAGE(WM_APP + 2, OnDerivedShared)
    FW_ON_MESSAGE(WM_APP + 3, OnDerivedOnly)
END_MESSAGE_MAP()

}  // namespace

TEST(MessageMapChainTest, ADerivedMapFallsBackOnItsBasesEntriesAndADerivedEntryWins)
{
    Open<CBaseMapDlg> base;
    Open<CDerivedMapDlg> derived;
    const LPARAM button = reinterpret_cast<LPARAM>(derived.item(IDC_FW_BUTTON));
    const LPARAM exitButton = reinterpret_cast<LPARAM>(derived.item(IDOK));
    struct Case {
        const char* name;
        bool onDerived;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT result;
        const char* call;  // null: no handler runs
    };
    const Case cases[] = {
        { "entry of the base only", true, WM_APP + 1, 0, 0, 0xB1, "base only" },
        { "entry of both: the derived one", true, WM_APP + 2, 0, 0, 0xD2, "derived shared" },
        { "entry of the derived only", true, WM_APP + 3, 0, 0, 0xD3, "derived only" },
        { "control entry of the base", true, WM_COMMAND, MAKEWPARAM(IDC_FW_BUTTON, BN_CLICKED), button, 0,
          "base push" },
        { "IDOK command from the dialog class's map", true, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0, 0, "OnOK" },
        { "IDOK button's click from the dialog class's map", true, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
          exitButton, 0, "OnOK" },
        { "no entry anywhere", true, WM_APP + 4, 0, 0, 0, nullptr },
        { "the base's own entry on the base", false, WM_APP + 2, 0, 0, 0xB2, "base shared" },
        { "the base does not see the derived entries", false, WM_APP + 3, 0, 0, 0, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBaseMapDlg& dlg = c.onDerived ? static_cast<CBaseMapDlg&>(derived.dlg) : base.dlg;
        dlg.calls.clear();
        EXPECT_EQ(::SendMessageA(dlg.m_hWnd, c.message, c.wParam, c.lParam), c.result);
        const std::vector<std::string> expected =
            c.call ? std::vector<std::string>{ c.call } : std::vector<std::string>{};
        EXPECT_EQ(dlg.calls, expected);
    }
}

TEST(MessageResultTest, AHandlersResultAndTheDefaultResultReachTheSender)
{
    Open<CRecordingDlg> open;
    struct Case {
        const char* name;
        UINT message;
        LRESULT expected;
        bool fromOtherThread;
    };
    const Case cases[] = {
        { "drag icon handle", WM_QUERYDRAGICON, reinterpret_cast<LRESULT>(open.dlg.dragIcon), false },
        { "drag icon handle, sent from another thread", WM_QUERYDRAGICON,
          reinterpret_cast<LRESULT>(open.dlg.dragIcon), true },
        // No entry: the dialog manager answers with the default button.
        { "default processing's result", DM_GETDEFID, MAKELRESULT(IDOK, DC_HASDEFID), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LRESULT result = 0;
        if (c.fromOtherThread) {
            std::atomic<bool> done{ false };
            std::thread sender([&] {
                result = ::SendMessageA(open.hwnd(), c.message, 0, 0);
                done = true;
            });
            EXPECT_TRUE(vtest::PumpUntil([&] { return done.load(); }, 5000));
            sender.join();
        } else {
            result = ::SendMessageA(open.hwnd(), c.message, 0, 0);
        }
        EXPECT_EQ(result, c.expected);
    }
}

namespace {

// Activation: with callDefault the handler hands the message on, as a handler that does
// not take it over would; otherwise it takes it over, as the main dialog's does.
class CActivateDlg : public CDialog {
public:
    CActivateDlg() : CDialog(IDD_FW_PROBE) {}
    bool callDefault = false;
    std::vector<UINT> states;

protected:
    void OnActivate(UINT nState, CWnd*, BOOL)
    {
        states.push_back(nState);
        if (callDefault)
            Default();
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CActivateDlg, CDialog)
    ON_WM_ACTIVATE()
END_MESSAGE_MAP()

}  // namespace

TEST(DefaultProcessingTest, TheDialogManagerRestoresTheFocusOnlyWhenActivationReachesIt)
{
    struct Case {
        const char* name;
        bool callDefault;
        bool focusRestored;
    };
    const Case cases[] = {
        { "handler calls Default", true, true },
        { "handler takes the message over", false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlainWindow other({ 40, 40, 300, 200 }, "fw other");
        Open<CActivateDlg> open;
        open.dlg.callDefault = c.callDefault;
        const HWND listB = open.item(IDC_FW_LIST_B);
        ::SetActiveWindow(open.hwnd());
        ::SetFocus(listB);
        ASSERT_EQ(::GetFocus(), listB);
        open.dlg.states.clear();

        ::SetActiveWindow(other.hwnd());
        ::SetActiveWindow(open.hwnd());
        vtest::PumpPending();

        ASSERT_EQ(::GetActiveWindow(), open.hwnd());
        EXPECT_EQ(open.dlg.states, (std::vector<UINT>{ WA_INACTIVE, WA_ACTIVE }));
        EXPECT_EQ(::GetFocus() == listB, c.focusRestored)
            << "focus on " << ::GetFocus() << ", list B is " << listB;
    }
}

namespace {

// Command routing: an application whose map takes the help command, and one that hands it
// to the framework's standard handler as the program's does. The probe's map also has an
// entry for a click with the help command's id, which only a control's notification that
// went on to the application could reach.
class CHelpProbeApp : public CWinApp {
public:
    int helpCalls = 0;
    int clickCalls = 0;

protected:
    void OnHelpProbe() { ++helpCalls; }
    void OnClickProbe() { ++clickCalls; }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CHelpProbeApp, CWinApp)
    ON_COMMAND(ID_HELP, OnHelpProbe)
    ON_BN_CLICKED(ID_HELP, OnClickProbe)
END_MESSAGE_MAP()

// Counts the commands and notifications that reach it, whatever then takes them.
class CCommandCountDlg : public CBaseMapDlg {
public:
    int commands = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND)
            ++commands;
        return CBaseMapDlg::WindowProc(message, wParam, lParam);
    }
};

class CStandardHelpApp : public CWinApp {
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CStandardHelpApp, CWinApp)
    ON_COMMAND(ID_HELP, CWinApp::OnHelp)
END_MESSAGE_MAP()

}  // namespace

TEST(CommandRoutingTest, CommandsNoWindowHandlesGoOnToTheApplication)
{
    ScopedCurrentApp<CHelpProbeApp> app;
    ASSERT_EQ(CWinApp::GetCurrent(), &*app);
    Open<CCommandCountDlg> plain;   // no help entry
    Open<CRecordingDlg> ownHelp;    // its own help entry
    // A real button that shares the help command's id, so that its click is a real
    // notification with the command's id and code 0.
    const HWND helpButton = ::CreateWindowExA(0, "BUTTON", "Help", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON,
                                              60, 4, 40, 16, plain.hwnd(), reinterpret_cast<HMENU>(ID_HELP),
                                              ::GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(helpButton, nullptr);
    const LPARAM control = reinterpret_cast<LPARAM>(helpButton);
    struct Case {
        const char* name;
        bool toOwnHelp;
        WPARAM wParam;
        LPARAM lParam;
        bool realClick;  // BM_CLICK on the button instead of the message
        int appCalls;
        size_t dialogCalls;
    };
    const Case cases[] = {
        { "menu command (code 0) to a dialog without an entry", false, MAKEWPARAM(ID_HELP, 0), 0, false, 1, 0 },
        { "accelerator command (code 1) to a dialog without an entry", false, MAKEWPARAM(ID_HELP, 1), 0, false, 1,
          0 },
        { "a control's click (code 0) with the command's id", false, MAKEWPARAM(ID_HELP, BN_CLICKED), control,
          false, 0, 0 },
        { "a control's notification with code 1 and the command's id", false, MAKEWPARAM(ID_HELP, 1), control,
          false, 0, 0 },
        { "a real click of a button with the command's id", false, 0, 0, true, 0, 0 },
        { "another code with the same id is no command", false, MAKEWPARAM(ID_HELP, LBN_DBLCLK), 0, false, 0, 0 },
        { "a command the application has no entry for either", false, MAKEWPARAM(ID_HELP + 1, 0), 0, false, 0, 0 },
        { "the dialog's own entry comes first, menu", true, MAKEWPARAM(ID_HELP, 0), 0, false, 0, 1 },
        { "the dialog's own entry comes first, accelerator", true, MAKEWPARAM(ID_HELP, 1), 0, false, 0, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app->helpCalls = 0;
        app->clickCalls = 0;
        ownHelp.dlg.calls.clear();
        plain.dlg.calls.clear();
        plain.dlg.commands = 0;
        if (c.realClick)
            ::SendMessageA(helpButton, BM_CLICK, 0, 0);
        else
            ::SendMessageA(c.toOwnHelp ? ownHelp.hwnd() : plain.hwnd(), WM_COMMAND, c.wParam, c.lParam);
        if (c.realClick)
            EXPECT_EQ(plain.dlg.commands, 1) << "the click reached the dialog";
        EXPECT_EQ(app->helpCalls, c.appCalls);
        EXPECT_EQ(app->clickCalls, 0) << "a control's notification went on to the application";
        // Only the help entry counts: the real click also moves the activation, which the
        // recording dialog records.
        const size_t ownHelpCalls = std::count(ownHelp.dlg.calls.begin(), ownHelp.dlg.calls.end(), "OwnHelp");
        EXPECT_EQ(ownHelpCalls + plain.dlg.calls.size(), c.dialogCalls);
    }
}

TEST(CommandRoutingTest, HelpInADialogIsTheHelpCommand)
{
    ScopedCurrentApp<CHelpProbeApp> app;
    Open<CBaseMapDlg> plain;        // no help entry
    Open<CRecordingDlg> ownHelp;    // its own help entry
    struct Case {
        const char* name;
        HWND to;
        int appCalls;
        int dialogCalls;
    };
    const Case cases[] = {
        { "to a dialog without a help entry", plain.hwnd(), 1, 0 },
        { "to one of its controls, which hands it up", plain.item(IDC_FW_LIST_A), 1, 0 },
        { "to a dialog with its own help entry", ownHelp.hwnd(), 0, 1 },
        { "to one of that dialog's controls", ownHelp.item(IDC_FW_BUTTON), 0, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app->helpCalls = 0;
        ownHelp.dlg.calls.clear();
        HELPINFO info = {};
        info.cbSize = sizeof info;
        info.iContextType = HELPINFO_WINDOW;
        info.iCtrlId = ::GetDlgCtrlID(c.to);
        info.hItemHandle = c.to;
        ::SendMessageA(c.to, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
        EXPECT_EQ(app->helpCalls, c.appCalls);
        EXPECT_EQ(std::count(ownHelp.dlg.calls.begin(), ownHelp.dlg.calls.end(), "OwnHelp"), c.dialogCalls);
    }
}

TEST(CommandRoutingTest, TheStandardHelpHandlerShowsNothing)
{
    ScopedCurrentApp<CStandardHelpApp> app;
    Open<CBaseMapDlg> open;
    const std::vector<HWND> before = VisibleProcessWindows();

    ::SendMessageA(open.hwnd(), WM_COMMAND, MAKEWPARAM(ID_HELP, 0), 0);
    vtest::PumpFor(300);

    EXPECT_EQ(VisibleProcessWindows(), before) << "no box, no help window";
    EXPECT_TRUE(::IsWindowEnabled(open.hwnd())) << "and nothing modal left over";
}
