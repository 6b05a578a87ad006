/*
 * Polls the top-level windows from a background thread for a visible dialog owned by one window,
 * records what it shows, then posts the button command meant to close it. A box goes from
 * FindOwnedDialog through ReadMessageBox into m_seen, one box per round. m_mutex guards m_seen and
 * m_stop, which both threads use. The destructor sets m_stop and joins, so the thread does not
 * outlive the watcher.
 */
#include "tests/support/MessageBoxWatcher.h"
#include "tests/support/Pump.h"
#include "tests/support/WindowNames.h"

namespace vtest {

namespace {

struct OwnedSearch {
    HWND owner;
    HWND found;
};

BOOL CALLBACK FindOwnedProc(HWND hwnd, LPARAM lParam)
{
    auto* search = reinterpret_cast<OwnedSearch*>(lParam);
    if (::GetWindow(hwnd, GW_OWNER) == search->owner && ::IsWindowVisible(hwnd) && IsDialog(hwnd)) {
        // Returning FALSE stops EnumWindows, so the match kept is the first in its order, not the
        // last.
        search->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

HWND FindOwnedDialog(HWND owner)
{
    OwnedSearch search = { owner, nullptr };
    ::EnumWindows(&FindOwnedProc, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

MessageBoxInfo ReadMessageBox(HWND box)
{
    MessageBoxInfo info;
    info.hwnd = box;
    info.caption = WindowTitle(box);
    info.dialog = SnapshotDialog(box);
    for (HWND child = ::GetWindow(box, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (!::IsWindowVisible(child))
            continue;
        const std::string cls = ClassOf(child);
        if (cls == "Button") {
            info.buttons.emplace_back(::GetDlgCtrlID(child), WindowTitle(child));
        } else if (cls == "Static") {
            // A box without an icon may keep its icon control, empty.
            const LONG style = ::GetWindowLongA(child, GWL_STYLE);
            // The static's type sits in the low style bits, so it is masked out before comparing.
            // Of the other statics, the first one with a title supplies the message text.
            if ((style & SS_TYPEMASK) == SS_ICON)
                info.showsIcon = info.showsIcon || ::SendMessageA(child, STM_GETICON, 0, 0) != 0;
            else if (info.text.empty())
                info.text = WindowTitle(child);
        }
    }
    return info;
}

MessageBoxWatcher::MessageBoxWatcher(HWND owner, int answer, DWORD dismissAfterMs)
    : m_owner(owner), m_answer(answer), m_dismissAfterMs(dismissAfterMs)
{
    // Started in the body, not the initializer list: m_mutex, m_seen and m_stop are declared after
    // m_thread and must exist before Watch uses them.
    m_thread = std::thread([this] { Watch(); });
}

MessageBoxWatcher::~MessageBoxWatcher()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    // Joined with the mutex released, since Watch needs it to see m_stop. The wait can last a
    // whole round: dismissAfterMs plus up to 5000 ms for the box to go.
    m_thread.join();
}

void MessageBoxWatcher::Watch()
{
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stop)
                return;
        }
        HWND box = FindOwnedDialog(m_owner);
        if (box == nullptr) {
            ::Sleep(10);
            continue;
        }
        MessageBoxInfo info = ReadMessageBox(box);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Recorded before the answer is posted, so waitSeen can return while the box is still
            // up.
            m_seen.push_back(info);
        }
        ::Sleep(m_dismissAfterMs);
        ::PostMessageA(box, WM_COMMAND, MAKEWPARAM(m_answer, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(box, m_answer)));
        // The same box is not counted twice: wait until it has gone.
        WaitFor([box] { return !::IsWindow(box); }, 5000);
    }
}

std::vector<MessageBoxInfo> MessageBoxWatcher::seen() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_seen;
}

bool MessageBoxWatcher::waitSeen(size_t count, DWORD timeoutMs)
{
    return PumpUntil([&] { return seen().size() >= count; }, timeoutMs);
}

}  // namespace vtest
