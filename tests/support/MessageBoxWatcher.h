// Modal message boxes and dialogs, found and dismissed from a thread of their own, since
// the thread that opened one is inside its modal loop until it goes.
#pragma once
#include <windows.h>

#include "tests/support/DialogSnapshot.h"

#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vtest {

struct MessageBoxInfo {
    HWND hwnd = nullptr;
    std::string caption;
    std::string text;                                  // the message text
    std::vector<std::pair<int, std::string>> buttons;  // id and text, in child order
    bool showsIcon = false;                            // an icon control that holds an icon
    DialogSnapshot dialog;                             // everything else the box showed
};

// Reads a box: its caption, the text of its static message, its push buttons, its icon.
MessageBoxInfo ReadMessageBox(HWND box);

// The first visible dialog-class window owned by owner, or null.
HWND FindOwnedDialog(HWND owner);

// While it lives, a thread watches for dialogs owned by owner; each one that appears is
// read, left up for dismissAfterMs, then answered with the button answer.
class MessageBoxWatcher {
public:
    explicit MessageBoxWatcher(HWND owner, int answer = IDOK, DWORD dismissAfterMs = 0);
    ~MessageBoxWatcher();
    MessageBoxWatcher(const MessageBoxWatcher&) = delete;
    MessageBoxWatcher& operator=(const MessageBoxWatcher&) = delete;

    std::vector<MessageBoxInfo> seen() const;
    // Waits (pumping the caller's messages) until at least count boxes have been seen.
    bool waitSeen(size_t count, DWORD timeoutMs);

private:
    void Watch();

    HWND m_owner;
    int m_answer;
    DWORD m_dismissAfterMs;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::vector<MessageBoxInfo> m_seen;
    bool m_stop = false;
};

}  // namespace vtest
