// Real top-level windows for tests, each on its own thread with its own message loop,
// recording what they receive and behaving as a test asks when told to close.
#pragma once
#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vtest {

// What a test window does with the Close command (WM_SYSCOMMAND / SC_CLOSE).
enum class OnClose {
    Close,           // default processing: the window goes
    Refuse,          // swallows the command and stays
    BusyThenClose,   // stays inside its handler for blockMs, then closes; meanwhile it answers
                     // what other threads send it, as another program's window answers the
                     // title reads of a scan (they read the title without a message)
    Ask,             // opens its own modal question (Yes/No, caption "Question"); Yes closes
    AskOnWmClose,    // as most programs: default processing turns the command into WM_CLOSE,
                     // which asks the same question; while it is up the window is disabled,
                     // so default processing ignores further Close commands
};

struct WindowTraits {
    std::string title;
    bool visible = true;
    HWND owner = nullptr;   // an owned pop-up
    HWND parent = nullptr;  // a child window instead of a top-level one
    OnClose onClose = OnClose::Close;
    DWORD blockMs = 0;
    bool minimised = false;  // shown minimised, when visible
    DWORD exStyle = 0;       // extended styles, such as WS_EX_TOOLWINDOW
};

// One message as a test window received it. Sequence numbers are taken from one
// process-wide counter, so they order arrivals across windows (see NextSequence).
struct Received {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    long sequence;
    DWORD tickCount;  // when it arrived, by GetTickCount
};

long NextSequence();

class TestWindow {
public:
    explicit TestWindow(WindowTraits options);  // returns once the window exists
    ~TestWindow();                         // the window is gone and its thread ended
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    HWND hwnd() const { return m_hwnd; }
    DWORD threadId() const { return m_threadId; }
    const std::string& title() const { return m_traits.title; }
    bool exists() const { return ::IsWindow(m_hwnd) != FALSE; }

    std::vector<Received> received() const;
    std::vector<Received> received(UINT message) const;
    // WM_SYSCOMMAND with SC_CLOSE received so far, and how many.
    std::vector<Received> closeCommandsReceived() const;
    int closeCommands() const { return static_cast<int>(closeCommandsReceived().size()); }

    // The window's thread stops fetching messages (it is "hung") until unhang();
    // returns once it has stopped.
    void hang();
    void unhang();

    // Waits until the window has been destroyed; the caller's own messages are pumped meanwhile.
    bool waitDestroyed(DWORD timeoutMs);

private:
    static LRESULT CALLBACK WndProc(HWND, UINT, WPARAM, LPARAM);
    LRESULT Handle(HWND, UINT, WPARAM, LPARAM);
    void Run();

    WindowTraits m_traits;
    HWND m_hwnd = nullptr;
    DWORD m_threadId = 0;
    std::thread m_thread;

    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_created = false;
    bool m_hung = false;
    bool m_inHang = false;
    std::vector<Received> m_received;
};

}  // namespace vtest
