// What a rescan of the open list and a change of the blocked list ask of the system, call by
// call: every function of kernel32, user32 and gdi32 that the program's code calls, counted
// through this program's imports, and the list-box messages it sends by name. Each piece of
// work is counted at two sizes, so that what it costs for each title it lists or measures is
// told apart from what it costs once, and both are held to what the call order needs: for
// each title one font made and deleted and one display context of the dialog got and
// released, and the screen's resolution not at all, since it is read once a run. This is the
// timing benchmarks' floor held by counts, which no load on the machine moves.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/DialogDriver.h"
#include "tests/support/Imports.h"
#include "tests/support/TargetProcess.h"

namespace {

using Calls = std::map<std::string, long>;

// The two sizes: both past the rows the open list shows, so that each rescan starts from a
// list with a vertical bar and reads its width once.
constexpr int kSmall = 20;
constexpr int kLarge = 60;

// The test's own calls go straight to the system, past the import table that is counted.
template <typename Function>
Function Uncounted(const char* dll, const char* name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleA(dll), name)));
}

LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    static const auto send = Uncounted<LRESULT(WINAPI*)(HWND, UINT, WPARAM, LPARAM)>("user32.dll", "SendMessageA");
    return send(window, message, wParam, lParam);
}

DWORD ThisThread()
{
    static const auto threadId = Uncounted<DWORD(WINAPI*)()>("kernel32.dll", "GetCurrentThreadId");
    return threadId();
}

std::string MessageName(UINT message)
{
    switch (message) {
    case LB_ADDSTRING: return "LB_ADDSTRING";
    case LB_DELETESTRING: return "LB_DELETESTRING";
    case LB_RESETCONTENT: return "LB_RESETCONTENT";
    case LB_GETCOUNT: return "LB_GETCOUNT";
    case LB_GETCURSEL: return "LB_GETCURSEL";
    case LB_GETTEXT: return "LB_GETTEXT";
    case LB_GETTEXTLEN: return "LB_GETTEXTLEN";
    case LB_FINDSTRINGEXACT: return "LB_FINDSTRINGEXACT";
    case LB_SETHORIZONTALEXTENT: return "LB_SETHORIZONTALEXTENT";
    case LB_GETHORIZONTALEXTENT: return "LB_GETHORIZONTALEXTENT";
    case WM_SETREDRAW: return "WM_SETREDRAW";
    }
    char text[32];
    std::snprintf(text, sizeof text, "message 0x%04X", message);
    return text;
}

// For its scope, every call of the program's code to the system on this thread, with
// SendMessageA counted by message: "SendMessageA LB_GETTEXT".
class SystemCalls {
public:
    SystemCalls()
    {
        s_thread = ::GetCurrentThreadId();
        s_messages.clear();
    }
    SystemCalls(const SystemCalls&) = delete;
    SystemCalls& operator=(const SystemCalls&) = delete;

    bool found() const { return m_counter.functions() > 0 && m_send.found(); }

    // The calls that work makes.
    template <typename Work>
    Calls During(const Work& work)
    {
        m_counter.reset();
        s_messages.clear();
        work();
        Calls calls = m_counter.calls();
        calls.erase("SendMessageA");
        for (const auto& [message, count] : s_messages)
            calls["SendMessageA " + MessageName(message)] += count;
        return calls;
    }

private:
    using SendFunction = LRESULT(WINAPI*)(HWND, UINT, WPARAM, LPARAM);

    static LRESULT WINAPI SendCounted(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (ThisThread() == s_thread)
            ++s_messages[message];
        return s_send(window, message, wParam, lParam);
    }

    static inline DWORD s_thread = 0;
    static inline std::map<UINT, long> s_messages;
    static inline SendFunction s_send = nullptr;
    vtest::ImportCounter m_counter{ { "kernel32.dll", "user32.dll", "gdi32.dll" } };
    // Made after the counter, so that it calls on through the counter's stub.
    vtest::ImportOverride m_send{ "user32.dll", "SendMessageA", &SendCounted, &s_send };
};

// What the call order needs of one call: for each title the work lists or measures, once for
// the work whatever its size, and at most this for each window a rescan enumerates but does
// not list (its title read, and its visibility asked unless the title alone rules it out).
// Needs of the same call add up.
struct Need {
    std::string call;
    int perTitle;
    int perWork;
    int perUnlisted = 0;
};

// One piece of work counted: how many titles it listed or measured, how many windows it
// enumerated without listing them, and its calls.
struct Counted {
    int titles;
    int unlisted;
    Calls calls;
};

long CallsOf(const Calls& calls, const std::string& call)
{
    const auto it = calls.find(call);
    return it == calls.end() ? 0 : it->second;
}

// Every call that either size made or the table names, against the table: a call the table
// does not name is needed 0 times. Each failure names the call, what it cost a title and a
// piece of work, and the counts it came from.
void ExpectCallsNeeded(const char* work, const Counted& small, const Counted& large, const std::vector<Need>& needs)
{
    ASSERT_GT(large.titles, small.titles);
    std::set<std::string> calls;
    for (const Counted* counted : { &small, &large })
        for (const auto& entry : counted->calls)
            calls.insert(entry.first);
    std::map<std::string, Need> needed;
    for (const Need& need : needs) {
        calls.insert(need.call);
        Need& sum = needed.try_emplace(need.call, Need{ need.call, 0, 0 }).first->second;
        sum.perTitle += need.perTitle;
        sum.perWork += need.perWork;
        sum.perUnlisted += need.perUnlisted;
    }
    for (const std::string& call : calls) {
        const auto it = needed.find(call);
        const Need need = it == needed.end() ? Need{ call, 0, 0 } : it->second;
        const long inSmall = CallsOf(small.calls, call);
        const long inLarge = CallsOf(large.calls, call);
        const double perTitle = static_cast<double>(inLarge - inSmall) / (large.titles - small.titles);
        const double perWork = inSmall - perTitle * small.titles;
        const auto within = [&](const Counted& counted, long count) {
            const long least = need.perTitle * counted.titles + need.perWork;
            return count >= least && count <= least + need.perUnlisted * counted.unlisted;
        };
        if (perTitle != need.perTitle || !within(small, inSmall) || !within(large, inLarge))
            ADD_FAILURE() << call << ": " << perTitle << " a title and " << perWork << " a " << work << " (" << inSmall
            << " calls for " << small.titles << " titles, " << inLarge << " for " << large.titles
            << "), where the call order needs " << need.perTitle << " a title and " << need.perWork << " a "
            << work
            << (need.perUnlisted > 0 ? ", and at most one for each window enumerated but not listed" : "");
    }
}

// The calls that measure one title: its font made (the face name copied into the request)
// and selected into a display context of the dialog, the text measured, the context released
// and the font deleted. The screen's resolution that the font's size needs is not among them.
std::vector<Need> MeasuringNeeds()
{
    return {
        { "lstrcpynA", 1, 0 },
        { "CreateFontIndirectA", 1, 0 },
        { "GetDC", 1, 0 },
        { "SelectObject", 1, 0 },
        { "GetTextExtentPointA", 1, 0 },
        { "ReleaseDC", 1, 0 },
        { "DeleteObject", 1, 0 },
    };
}

std::vector<Need> With(std::vector<Need> needs, const std::vector<Need>& more)
{
    needs.insert(needs.end(), more.begin(), more.end());
    return needs;
}

// A message reaches the dialog's object through the dialog's window procedure, which finds
// the object in the window's user data.
#if defined(_WIN64)
constexpr char kUserDataRead[] = "GetWindowLongPtrA";
#else
constexpr char kUserDataRead[] = "GetWindowLongA";
#endif

BOOL CALLBACK CountWindow(HWND, LPARAM counter)
{
    ++*reinterpret_cast<int*>(counter);
    return TRUE;
}

int TopLevelWindows()
{
    int count = 0;
    ::EnumWindows(CountWindow, reinterpret_cast<LPARAM>(&count));
    return count;
}

int ListCount(HWND list)
{
    return static_cast<int>(Send(list, LB_GETCOUNT, 0, 0));
}

class CallCountTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(targets.ok()) << "the target process did not start";
        ASSERT_TRUE(system.found()) << "this program's imports of the system could not be counted";
    }

    // The open list rescanned over n windows of another process, after a first rescan over
    // the same ones, so that the counted one starts from the list it leaves.
    Counted Rescan(int n)
    {
        targets.DestroyAll();
        targets.Create(vtest::NumberedTitles("VxCalls window", n));
        dlg.dlg.RefreshOpenWindows();
        EXPECT_NE(::GetWindowLongA(dlg.openList(), GWL_STYLE) & WS_VSCROLL, 0)
            << "the open list shows no vertical bar with " << ListCount(dlg.openList()) << " entries";
        const int enumerated = TopLevelWindows();
        Calls calls = system.During([this] { dlg.dlg.RefreshOpenWindows(); });
        const int listed = ListCount(dlg.openList());
        EXPECT_GE(listed, n) << "the windows of ours are not all listed";
        return { listed, enumerated - listed, calls };
    }

    // Blocked titles each wider than the one before, as the list sorts them: each sets the
    // blocked list's range as it is measured.
    static std::string Blocked(int i) { return "VxCalls " + std::string(i + 1, 'W'); }

    void FillBlocked(int n)
    {
        Send(dlg.blockedList(), LB_RESETCONTENT, 0, 0);
        for (int i = 0; i < n; ++i)
            Send(dlg.blockedList(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Blocked(i).c_str()));
    }

    // The user picks the entry at index of the list; the dialog's handling is counted.
    Calls Pick(HWND list, int id, int index)
    {
        Send(list, LB_SETCURSEL, index, 0);
        const HWND dialog = dlg.hwnd();
        return system.During([dialog, list, id] {
            Send(dialog, WM_COMMAND, MAKEWPARAM(id, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
        });
    }

    // A title picked in the open list joins n blocked ones as the widest.
    Counted Add(int n)
    {
        FillBlocked(n);
        targets.DestroyAll();
        targets.Create({ Blocked(n) });
        dlg.dlg.RefreshOpenWindows();
        const int index = vtest::FindEntry(dlg.openList(), Blocked(n));
        EXPECT_GE(index, 0) << Blocked(n) << " is not listed";
        Counted counted{ n + 1, 0, Pick(dlg.openList(), IDC_OPEN_LIST, index) };
        EXPECT_EQ(ListCount(dlg.blockedList()), n + 1) << "the pick blocked nothing";
        return counted;
    }

    // The widest of n + 1 blocked titles picked out of the blocked list.
    Counted Remove(int n)
    {
        FillBlocked(n + 1);
        Counted counted{ n, 0, Pick(dlg.blockedList(), IDC_BLOCKED_LIST, n) };
        EXPECT_EQ(ListCount(dlg.blockedList()), n) << "the pick unblocked nothing";
        return counted;
    }

    vtest::TargetProcess targets{ vtest::BuildTreePath(VINDREL_TARGETS_FROM_TESTS) };
    vtest::OpenBlockerDlg dlg;
    SystemCalls system;
};

TEST_F(CallCountTest, ARescanCallsWhatItsOrderNeedsForEachTitleAndOnce)
{
    const Counted small = Rescan(kSmall);
    const Counted large = Rescan(kLarge);
    ExpectCallsNeeded("rescan", small, large,
                      With(MeasuringNeeds(), {
                               { "SendMessageA WM_SETREDRAW", 0, 2 },
                               { "SendMessageA LB_RESETCONTENT", 0, 1 },
                               { "SendMessageA LB_SETHORIZONTALEXTENT", 0, 1 },
                               // The bound: the list's client width and its vertical bar.
                               { "GetDlgItem", 0, 1 },
                               { "GetClientRect", 0, 1 },
                               { "GetWindowLongA", 0, 1 },
                               { "GetSystemMetrics", 0, 1 },
                               { "EnumWindows", 0, 1 },
                               // The dialog's own title is read with a message to it, which
                               // its window procedure passes on to the dialog manager's.
                               { kUserDataRead, 0, 1 },
                               { "CallWindowProcA", 0, 1 },
                               { "GetWindowTextA", 1, 0, 1 },
                               { "IsWindowVisible", 1, 0, 1 },
                               { "SendMessageA LB_ADDSTRING", 1, 0 },
                               // The count is read again after each title, and once at the end.
                               { "SendMessageA LB_GETCOUNT", 1, 1 },
                               { "SendMessageA LB_GETTEXTLEN", 1, 0 },
                               { "SendMessageA LB_GETTEXT", 1, 0 },
                               { "InvalidateRect", 0, 1 },
                           }));
}

TEST_F(CallCountTest, AChangeOfTheBlockedListCallsWhatItsOrderNeedsForEachTitleAndOnce)
{
    // Refitting, for each blocked title: read it, measure it, compare it with the range and
    // set the range to it (each is wider than the one before).
    const std::vector<Need> refit = With(MeasuringNeeds(), {
                                                               { kUserDataRead, 0, 1 },
                                                               { "SendMessageA LB_SETHORIZONTALEXTENT", 1, 1 },
                                                               { "SendMessageA LB_GETCOUNT", 1, 1 },
                                                               { "SendMessageA LB_GETTEXTLEN", 1, 0 },
                                                               { "SendMessageA LB_GETTEXT", 1, 0 },
                                                               { "SendMessageA LB_GETHORIZONTALEXTENT", 1, 0 },
                                                           });
    struct Change {
        const char* what;
        std::function<Counted(int n)> count;
        std::vector<Need> needs;  // besides the refit
    };
    const Change changes[] = {
        // The picked entry read from the open list, looked for among the blocked, added.
        { "a title picked in the open list is blocked", [this](int n) { return Add(n); },
          {
              { "SendMessageA LB_GETCURSEL", 0, 1 },
              { "SendMessageA LB_GETTEXTLEN", 0, 1 },
              { "SendMessageA LB_GETTEXT", 0, 1 },
              { "SendMessageA LB_FINDSTRINGEXACT", 0, 1 },
              { "SendMessageA LB_ADDSTRING", 0, 1 },
          } },
        { "a title picked in the blocked list is unblocked", [this](int n) { return Remove(n); },
          {
              { "SendMessageA LB_GETCURSEL", 0, 1 },
              { "SendMessageA LB_DELETESTRING", 0, 1 },
          } },
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        const Counted small = c.count(kSmall);
        const Counted large = c.count(kLarge);
        ExpectCallsNeeded("change", small, large, With(refit, c.needs));
    }
}

}  // namespace
