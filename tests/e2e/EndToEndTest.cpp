// The real vindrel.exe, driven from this separate process as a user and the desktop would:
// a pop-up picked in its open list is closed by the sweep, a copy that is never activated
// lists the desktop from its start, no copy lists a dialog of the program, its About box is
// modal to its dialog, every way of ending ends the process with exit code 0 (as does a copy
// whose dialog cannot be made), and the first sweep comes on time.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/Remote.h"
#include "tests/support/ActivationRefusal.h"
#include "tests/support/TestWindow.h"
#include "tests/support/WindowNames.h"

using namespace e2e;
using namespace vtest;

namespace {

std::string Joined(const std::vector<std::string>& entries)
{
    std::string text = "[";
    for (const std::string& entry : entries)
        text += "\"" + entry + "\" ";
    return text + "]";
}

void PostKey(HWND target, WPARAM key)
{
    ::PostMessageA(target, WM_KEYDOWN, key, 1);
    ::PostMessageA(target, WM_KEYUP, key, 0xC0000001);
}

// The target's messages from its first Close command on, with their arrival after startedAt:
// where a close that did not take stopped (WM_CLOSE, then WM_DESTROY, then WM_NCDESTROY).
std::string MessagesSince(const TestWindow& target, const std::vector<Received>& commands, DWORD startedAt)
{
    if (commands.empty())
        return " no close command";
    std::string text;
    for (const Received& r : target.received()) {
        if (r.sequence < commands[0].sequence)
            continue;
        char line[64];
        std::snprintf(line, sizeof line, " 0x%04X at %lu ms", r.message,
                      static_cast<unsigned long>(r.tickCount - startedAt));
        text += line;
    }
    return text;
}

// A timer of one period on a thread of this process, set as it is made: when it fires tells
// how late this run's load held a timer, as it may hold the program's.
class ControlTimer {
public:
    explicit ControlTimer(DWORD periodMs)
        : m_stop(::CreateEventA(nullptr, TRUE, FALSE, nullptr)), m_thread([this, periodMs] { Run(periodMs); })
    {
    }
    ~ControlTimer()
    {
        ::SetEvent(m_stop);
        m_thread.join();
        ::CloseHandle(m_stop);
    }
    ControlTimer(const ControlTimer&) = delete;
    ControlTimer& operator=(const ControlTimer&) = delete;

    bool fired() const { return m_fired; }
    DWORD setAt() const { return m_setAt; }
    DWORD firedAt() const { return m_firedAt; }

private:
    void Run(DWORD periodMs)
    {
        m_setAt = ::GetTickCount();
        const UINT_PTR id = ::SetTimer(nullptr, 0, periodMs, nullptr);
        MSG msg;
        while (::MsgWaitForMultipleObjects(1, &m_stop, FALSE, INFINITE, QS_TIMER) == WAIT_OBJECT_0 + 1) {
            if (::PeekMessageA(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) {
                m_firedAt = ::GetTickCount();
                m_fired = true;
                break;
            }
        }
        ::KillTimer(nullptr, id);
    }

    HANDLE m_stop;
    std::atomic<DWORD> m_setAt{ 0 };
    std::atomic<DWORD> m_firedAt{ 0 };
    std::atomic<bool> m_fired{ false };
    std::thread m_thread;
};

// A resource's type or name: a number, or a text.
struct ResourceId {
    explicit ResourceId(LPCSTR id)
        : number(IS_INTRESOURCE(id) ? LOWORD(reinterpret_cast<ULONG_PTR>(id)) : 0), text(number ? "" : id)
    {
    }
    LPCSTR get() const { return number ? MAKEINTRESOURCEA(number) : text.c_str(); }
    bool operator==(const ResourceId& other) const { return number == other.number && text == other.text; }

    WORD number;
    std::string text;
};

// One resource of a program's file, as EnumResourceLanguages finds it.
struct Resource {
    ResourceId type;
    ResourceId name;
    WORD language;
    std::vector<char> data;
};

BOOL CALLBACK CollectLanguage(HMODULE image, LPCSTR type, LPCSTR name, WORD language, LONG_PTR all)
{
    HRSRC found = ::FindResourceExA(image, type, name, language);
    const auto* data = static_cast<const char*>(::LockResource(::LoadResource(image, found)));
    reinterpret_cast<std::vector<Resource>*>(all)->push_back(
        { ResourceId(type), ResourceId(name), language, std::vector<char>(data, data + ::SizeofResource(image, found)) });
    return TRUE;
}

BOOL CALLBACK CollectName(HMODULE image, LPCSTR type, LPSTR name, LONG_PTR all)
{
    return ::EnumResourceLanguagesA(image, type, name, CollectLanguage, all);
}

BOOL CALLBACK CollectType(HMODULE image, LPSTR type, LONG_PTR all)
{
    return ::EnumResourceNamesA(image, type, CollectName, all);
}

// The program's file at path written again with every resource but one. (Wine's UpdateResource
// keeps a resource that it is asked to delete, so the file's resources are all replaced.)
testing::AssertionResult TakeOutResource(const std::string& path, LPCSTR type, WORD id)
{
    std::vector<Resource> all;
    HMODULE image = ::LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (image == nullptr)
        return testing::AssertionFailure() << "cannot read " << path;
    ::EnumResourceTypesA(image, CollectType, reinterpret_cast<LONG_PTR>(&all));
    ::FreeLibrary(image);
    HANDLE update = ::BeginUpdateResourceA(path.c_str(), TRUE);
    if (update == nullptr)
        return testing::AssertionFailure() << "cannot write the resources of " << path;
    const ResourceId leftType(type);
    const ResourceId leftName(MAKEINTRESOURCEA(id));
    size_t kept = 0;
    for (Resource& r : all) {
        if (r.type == leftType && r.name == leftName)
            continue;
        ::UpdateResourceA(update, r.type.get(), r.name.get(), r.language, r.data.data(),
                          static_cast<DWORD>(r.data.size()));
        ++kept;
    }
    if (!::EndUpdateResourceA(update, FALSE))
        return testing::AssertionFailure() << "cannot write the resources of " << path;
    if (kept + 1 != all.size())
        return testing::AssertionFailure() << path << " held " << all.size() << " resources, " << kept
                                           << " of them not the one to take out";
    return testing::AssertionSuccess();
}

}  // namespace

TEST(VindrelEndToEnd, APickedPopupGetsTheCloseCommandAtTheNextTickAndStaysBlocked)
{
    RunningVindrel vindrel;
    ASSERT_TRUE(vindrel.running()) << VindrelExePath();
    TestWindow popup({ "e2e pop-up: Special Offer" });

    vindrel.rescan();
    ASSERT_TRUE(vindrel.pickOpen(popup.title())) << Joined(vindrel.openEntries());
    EXPECT_EQ(vindrel.blockedEntries(), std::vector<std::string>{ popup.title() });
    EXPECT_EQ(popup.closeCommands(), 0) << "a pick closes nothing by itself";

    vindrel.tick();
    const std::vector<Received> commands = popup.received(WM_SYSCOMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].wParam, static_cast<WPARAM>(SC_CLOSE));
    EXPECT_EQ(commands[0].lParam, 0);
    EXPECT_TRUE(popup.waitDestroyed(2000));
    EXPECT_EQ(vindrel.blockedEntries(), std::vector<std::string>{ popup.title() })
        << "a closed title stays blocked";
    EXPECT_FALSE(Contains(vindrel.openEntries(), popup.title()))
        << "the sweep scans again after its Close command";
}

// A copy started from a script or a scheduled task may not be activated until the user clicks
// it: its open list must already hold the desktop, from the scan of its initialisation. Under
// Wine the dialog is activated at its start whatever show command or foreground window the
// start had, so its thread is kept from every activation from its first instruction; that it
// was is checked after the read, so that a late activation cannot have filled the list.
TEST(VindrelEndToEnd, ACopyNeverActivatedListsTheDesktopFromItsInitialisation)
{
    const std::string prefix = "e2e never activated: ";
    TestWindow first({ prefix + "first window" });
    TestWindow second({ prefix + "second window" });
    TestWindow third({ prefix + "third window" });

    ActivationRefusal refusal;
    RunningVindrel vindrel([&](DWORD threadId) { refusal.refuseIn(threadId); });
    ASSERT_TRUE(refusal.refusing()) << refusal.error();
    ASSERT_TRUE(vindrel.running()) << VindrelExePath();
    const std::vector<std::string> open = vindrel.openEntries();

    const HWND dialog = vindrel.dialog();
    HWND active = nullptr;
    ASSERT_TRUE(ActiveWindowOfThread(::GetWindowThreadProcessId(dialog, nullptr), &active))
        << "the program's thread could not be asked for its active window";
    ASSERT_EQ(active, nullptr) << "after the read the program's thread had an active window"
                               << (active == dialog ? ", its dialog" : "");
    ASSERT_NE(::GetForegroundWindow(), dialog) << "after the read the dialog was the foreground window";
    std::vector<std::string> listed = WithPrefix(open, prefix);
    std::sort(listed.begin(), listed.end());
    const std::vector<std::string> expected = { first.title(), second.title(), third.title() };
    EXPECT_EQ(listed, expected)
        << "the open list of a copy never activated, read as its dialog showed: " << Joined(open);
}

TEST(VindrelEndToEnd, NoCopyListsItsOwnDialogOrAnotherCopys)
{
    RunningVindrel first;
    RunningVindrel second;
    ASSERT_TRUE(first.running());
    ASSERT_TRUE(second.running());
    TestWindow marker({ "e2e marker window" });

    const RunningVindrel* copies[] = { &first, &second };
    for (const RunningVindrel* copy : copies) {
        SCOPED_TRACE(copy == &first ? "first copy" : "second copy");
        // Both dialogs are visible top-level windows: only the title rule keeps them out.
        EXPECT_TRUE(::IsWindowVisible(copy->dialog()));
        EXPECT_EQ(WindowTitle(copy->dialog()), "Vindrel");
        copy->rescan();
        const std::vector<std::string> open = copy->openEntries();
        EXPECT_TRUE(Contains(open, marker.title())) << Joined(open);
        EXPECT_FALSE(Contains(open, "Vindrel")) << Joined(open);
    }
}

TEST(VindrelEndToEnd, EveryWayOfEndingEndsTheProcess)
{
    struct Case {
        const char* way;
        std::function<void(HWND dialog)> act;
    };
    const Case cases[] = {
        { "the Exit button clicked",
          [](HWND dialog) { ::PostMessageA(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0); } },
        { "the Exit button's command",
          [](HWND dialog) {
              ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                             reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDOK)));
          } },
        { "Enter on the focused control", [](HWND dialog) { PostKey(FocusOf(dialog), VK_RETURN); } },
        { "Enter on the open list",
          [](HWND dialog) { PostKey(::GetDlgItem(dialog, IDC_OPEN_LIST), VK_RETURN); } },
        { "Enter on the blocked list",
          [](HWND dialog) { PostKey(::GetDlgItem(dialog, IDC_BLOCKED_LIST), VK_RETURN); } },
        { "Esc on the focused control", [](HWND dialog) { PostKey(FocusOf(dialog), VK_ESCAPE); } },
        { "the window menu's Close",
          [](HWND dialog) { ::PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); } },
        { "a press and release on the title bar's close button",
          [](HWND dialog) {
              POINT button = {};
              ASSERT_TRUE(FindCloseButton(dialog, &button));
              ::PostMessageA(dialog, WM_NCLBUTTONDOWN, HTCLOSE, MAKELPARAM(button.x, button.y));
              POINT client = button;
              ::ScreenToClient(dialog, &client);
              ::PostMessageA(dialog, WM_LBUTTONUP, 0, MAKELPARAM(client.x, client.y));
          } },
        { "WM_CLOSE", [](HWND dialog) { ::PostMessageA(dialog, WM_CLOSE, 0, 0); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        RunningVindrel vindrel;
        ASSERT_TRUE(vindrel.running());
        c.act(vindrel.dialog());
        const bool ended = vindrel.process().waitExit(5000);
        EXPECT_TRUE(ended) << "still running";
        EXPECT_FALSE(::IsWindow(vindrel.dialog()));
        if (ended)
            EXPECT_EQ(vindrel.exitCode(), 0u) << "the program ended with " << DescribeExitCode(vindrel.exitCode());
    }
}

// A copy of the program whose main dialog cannot be made, its template taken out of the file,
// ends at once without showing anything, and with exit code 0 as after any other end: the
// framework's own code, since no quit message gave another.
TEST(VindrelEndToEnd, ACopyWithoutItsDialogTemplateEndsAtOnceWithExitCode0)
{
    constexpr DWORD kEndMs = 10000;  // a start that shows nothing takes well under a second
    char folder[MAX_PATH] = {};
    ASSERT_NE(::GetTempPathA(MAX_PATH, folder), 0u);
    const std::string copy = std::string(folder) + "vindrel-without-template-" +
                             std::to_string(::GetCurrentProcessId()) + ".exe";
    ASSERT_TRUE(::CopyFileA(VindrelExePath().c_str(), copy.c_str(), FALSE)) << VindrelExePath() << " to " << copy;
    ASSERT_TRUE(TakeOutResource(copy, RT_DIALOG, IDD_MAIN_DIALOG));
    {
        HMODULE image = ::LoadLibraryExA(copy.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(image, nullptr) << copy;
        EXPECT_EQ(::FindResourceA(image, MAKEINTRESOURCEA(IDD_MAIN_DIALOG), RT_DIALOG), nullptr)
            << "the copy still holds the main dialog's template";
        EXPECT_NE(::FindResourceA(image, MAKEINTRESOURCEA(IDD_ABOUTBOX), RT_DIALOG), nullptr)
            << "the copy lost the rest of its resources";
        ::FreeLibrary(image);
    }

    ChildProcess process("\"" + copy + "\"");
    ASSERT_TRUE(process.started()) << copy;
    const bool ended = process.waitExit(kEndMs);
    std::string shown;
    for (HWND window : TopLevelWindowsOf(process.pid()))
        if (::IsWindowVisible(window))
            shown += " \"" + WindowTitle(window) + "\"";
    EXPECT_TRUE(ended) << "still running after " << kEndMs << " ms; its visible windows:" << shown;
    if (ended)
        EXPECT_EQ(process.exitCode(), 0u) << "the copy ended with " << DescribeExitCode(process.exitCode());
    process.end();
    ::DeleteFileA(copy.c_str());
}

// The About box as a user meets it in the real program, whose main window the program sets
// itself: opened from the window menu's item or the button, it is owned by the main dialog,
// which stays disabled while it is up, and Esc or OK ends the box alone. An About box without
// an owner leaves the dialog usable under it, About and Exit included.
TEST(VindrelEndToEnd, TheAboutBoxIsModalToTheDialogAndEndsOnEscOrOk)
{
    constexpr DWORD kBoxMs = 10000;  // a box that comes in milliseconds, on a loaded machine
    struct Way {
        const char* name;
        std::function<void(HWND window)> act;
    };
    const Way opens[] = {
        { "the window menu's About item",
          [](HWND dialog) { ::PostMessageA(dialog, WM_SYSCOMMAND, IDM_ABOUTBOX, 0); } },
        { "the About button", [](HWND dialog) { ::PostMessageA(::GetDlgItem(dialog, IDC_ABOUT), BM_CLICK, 0, 0); } },
    };
    const Way ends[] = {
        { "Esc",
          [](HWND box) {
              const HWND focus = FocusOf(box);
              PostKey(focus != nullptr ? focus : box, VK_ESCAPE);
          } },
        { "OK", [](HWND box) { ::PostMessageA(::GetDlgItem(box, IDOK), BM_CLICK, 0, 0); } },
    };
    RunningVindrel vindrel;
    ASSERT_TRUE(vindrel.running());
    const HWND dialog = vindrel.dialog();
    for (const Way& open : opens)
        for (const Way& end : ends) {
            SCOPED_TRACE(std::string(open.name) + ", then " + end.name);
            open.act(dialog);
            const HWND box = WaitForWindowOf(vindrel.process().pid(), "#32770", "About Vindrel", kBoxMs);
            ASSERT_NE(box, nullptr) << "no About box of the program showed within " << kBoxMs << " ms";
            EXPECT_EQ(::GetWindow(box, GW_OWNER), dialog) << "the box's owner is not the main dialog";
            EXPECT_TRUE(WaitFor([&] { return !::IsWindowEnabled(dialog); }, kBoxMs))
                << "the main dialog stayed enabled under the box for " << kBoxMs << " ms";

            end.act(box);
            EXPECT_TRUE(WaitFor([&] { return !::IsWindow(box); }, kBoxMs))
                << "the box was still up " << kBoxMs << " ms after " << end.name;
            EXPECT_FALSE(vindrel.process().waitExit(0)) << "the program ended with its box";
            ASSERT_TRUE(::IsWindow(dialog));
            EXPECT_TRUE(::IsWindowEnabled(dialog)) << "the main dialog is still disabled after the box";
            if (::IsWindow(box)) {
                // Gone before the next way opens another, or that one could not be told apart.
                ::PostMessageA(box, WM_CLOSE, 0, 0);
                ASSERT_TRUE(WaitFor([&] { return !::IsWindow(box); }, kBoxMs)) << "the box outlived WM_CLOSE too";
            }
        }
}

// The timer is set after the program is started and before its dialog shows. So a tick less
// than the period after the start is early on any machine. How late one may come is measured
// in the same run: a timer of the same period set as the dialog showed fires after the
// program's was due, as late as load held timers meanwhile; the sweep may come after it by a
// margin that grows with how slowly the program started, since load delays both alike. The
// sweep's time is when its Close command reached the target, on the target's own thread: the
// window going is the target's own work after that.
TEST(VindrelEndToEnd, TheFirstSweepComesAboutSevenAndAHalfSecondsAfterStartAndNotBefore)
{
    constexpr DWORD kPeriodMs = 7500;
    constexpr DWORD kClockSlackMs = 50;  // the tick count's granularity and the timer's rounding
    constexpr DWORD kLateMarginMs = 2000;
    TestWindow target({ "e2e first-tick target" });
    const DWORD startedAt = ::GetTickCount();
    RunningVindrel vindrel;
    ASSERT_TRUE(vindrel.running());
    ControlTimer control(kPeriodMs);
    ASSERT_TRUE(vindrel.pickOpen(target.title())) << Joined(vindrel.openEntries());
    const DWORD startupMs = vindrel.appearedAt() - startedAt;
    const DWORD marginMs = std::max<DWORD>(kLateMarginMs, 2 * startupMs);

    // Waits two periods past the latest a close may come at without load, so that a late close
    // is told apart from none; looks once more at the end, in case this thread was held across
    // the deadline itself.
    const DWORD giveUpMs = 3 * kPeriodMs + marginMs;
    const DWORD sinceAppeared = ::GetTickCount() - vindrel.appearedAt();
    WaitFor([&] { return !target.exists(); }, sinceAppeared < giveUpMs ? giveUpMs - sinceAppeared : 0);
    const std::vector<Received> commands = target.closeCommandsReceived();
    ASSERT_FALSE(target.exists())
        << "not closed within " << giveUpMs << " ms; the program took " << startupMs
        << " ms to start; what the target received from its first close command on, in ms after start:"
        << MessagesSince(target, commands, startedAt) << "; blocked: " << Joined(vindrel.blockedEntries());
    ASSERT_EQ(commands.size(), 1u);
    const DWORD sweptAt = commands[0].tickCount;
    EXPECT_GE(sweptAt - startedAt, kPeriodMs - kClockSlackMs) << "the first sweep came before its tick was due";

    ASSERT_TRUE(WaitFor([&] { return control.fired(); }, giveUpMs)) << "the control timer did not fire";
    const long controlLateMs = static_cast<long>(control.firedAt() - control.setAt()) - static_cast<long>(kPeriodMs);
    EXPECT_LE(sweptAt - vindrel.appearedAt(), control.firedAt() - vindrel.appearedAt() + marginMs)
        << "the program took " << startupMs << " ms to start; a timer of the same period set as its dialog"
        << " showed came " << controlLateMs << " ms late";
}
