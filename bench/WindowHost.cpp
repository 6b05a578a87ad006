#include "bench/WindowHost.h"

namespace vbench {

namespace {

constexpr UINT kCreateMessage = WM_APP + 1;
constexpr UINT kDestroyAllMessage = WM_APP + 2;
constexpr char kClassName[] = "VindrelBenchWindow";

void RegisterHostClass()
{
    static bool registered = false;
    if (registered)
        return;
    WNDCLASSA wc = {};
    wc.lpfnWndProc = ::DefWindowProcA;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    // No background brush: erasing costs the host thread time and shows nothing useful.
    wc.lpszClassName = kClassName;
    ::RegisterClassA(&wc);
    registered = true;
}

// Handles everything already queued, paints included, without waiting for more.
void DrainQueue()
{
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
}

}  // namespace

WindowHost::WindowHost()
{
    RegisterHostClass();
    m_ready = ::CreateEventA(nullptr, FALSE, FALSE, nullptr);
    m_thread = ::CreateThread(nullptr, 0, &WindowHost::ThreadMain, this, 0, &m_threadId);
    ::WaitForSingleObject(m_ready, INFINITE);
}

WindowHost::~WindowHost()
{
    DestroyAll();
    ::PostThreadMessageA(m_threadId, WM_QUIT, 0, 0);
    ::WaitForSingleObject(m_thread, INFINITE);
    ::CloseHandle(m_thread);
    ::CloseHandle(m_ready);
}

void WindowHost::Create(const std::vector<std::string>& titles)
{
    Request(kCreateMessage, &titles);
}

void WindowHost::DestroyAll()
{
    Request(kDestroyAllMessage, nullptr);
}

int WindowHost::LiveCount() const
{
    int live = 0;
    for (HWND window : m_windows)
        if (::IsWindow(window))
            ++live;
    return live;
}

void WindowHost::Request(UINT message, const void* payload)
{
    // The caller keeps handling messages sent to its own windows while it waits: a window
    // being made or destroyed may notify the active window (the dialog) on this thread.
    ::PostThreadMessageA(m_threadId, message, 0, reinterpret_cast<LPARAM>(payload));
    while (::MsgWaitForMultipleObjects(1, &m_ready, FALSE, INFINITE, QS_SENDMESSAGE)
           != WAIT_OBJECT_0) {
        MSG msg;
        ::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

DWORD WINAPI WindowHost::ThreadMain(LPVOID self)
{
    static_cast<WindowHost*>(self)->Run();
    return 0;
}

void WindowHost::Run()
{
    MSG msg;
    ::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);  // makes the thread's queue
    ::SetEvent(m_ready);

    while (::GetMessageA(&msg, nullptr, 0, 0) > 0) {
        if (msg.hwnd == nullptr && msg.message == kCreateMessage) {
            const auto& titles = *reinterpret_cast<const std::vector<std::string>*>(msg.lParam);
            m_windows.reserve(m_windows.size() + titles.size());
            for (size_t i = 0; i < titles.size(); ++i) {
                // Small windows spread over the desktop, so that few of them cover each other.
                const int x = static_cast<int>((i * 37) % 980);
                const int y = static_cast<int>((i * 53) % 720);
                HWND window = ::CreateWindowExA(0, kClassName, titles[i].c_str(), WS_POPUP, x, y, 24,
                                                16, nullptr, nullptr, ::GetModuleHandleA(nullptr),
                                                nullptr);
                if (window == nullptr)
                    continue;
                ::ShowWindow(window, SW_SHOWNOACTIVATE);
                m_windows.push_back(window);
            }
            DrainQueue();
            ::SetEvent(m_ready);
        } else if (msg.hwnd == nullptr && msg.message == kDestroyAllMessage) {
            for (HWND window : m_windows)
                if (::IsWindow(window))
                    ::DestroyWindow(window);
            m_windows.clear();
            DrainQueue();
            ::SetEvent(m_ready);
        } else {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
    }
}

}  // namespace vbench
