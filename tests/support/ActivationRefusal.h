// Keeping a thread of another process from ever being activated, as a program is that starts
// while another window keeps the foreground and nobody clicks it.
#pragma once
#include <windows.h>

#include <string>

namespace vtest {

// A CBT hook on the thread, from a library of the test bed that the thread's process loads,
// refuses each of its activations until this object goes. Set it before the thread makes a
// window (see ChildProcess's beforeRun).
class ActivationRefusal {
public:
    ActivationRefusal() = default;
    ~ActivationRefusal();
    ActivationRefusal(const ActivationRefusal&) = delete;
    ActivationRefusal& operator=(const ActivationRefusal&) = delete;

    // False when the hook could not be set; error() then says why.
    bool refuseIn(DWORD threadId);
    bool refusing() const { return m_hook != nullptr; }
    const std::string& error() const { return m_error; }

private:
    HMODULE m_library = nullptr;
    HHOOK m_hook = nullptr;
    std::string m_error;
};

// The window active in the thread's own queue (GetGUIThreadInfo), null when it has none,
// whether or not that thread has the foreground; false when the thread cannot be asked.
bool ActiveWindowOfThread(DWORD threadId, HWND* active);

}  // namespace vtest
