#include "tests/reliability/WindowCrowd.h"

#include <mutex>

namespace reltest {

namespace {

constexpr char kClassName[] = "VindrelCrowdWindow";

void RegisterCrowdClass()
{
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = ::DefWindowProcA;
        wc.hInstance = ::GetModuleHandleA(nullptr);
        wc.lpszClassName = kClassName;
        ::RegisterClassA(&wc);
    });
}

}  // namespace

WindowCrowd::WindowCrowd(const std::vector<std::string>& titles, int threadCount)
    : m_shares(threadCount)
{
    RegisterCrowdClass();
    if (threadCount == 0) {
        m_own.titles = titles;
        Create(m_own);
        return;
    }
    for (size_t i = 0; i < titles.size(); ++i)
        m_shares[i % threadCount].titles.push_back(titles[i]);
    for (Share& share : m_shares) {
        share.ready = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
        share.thread = std::thread([&share] { Run(share); });
    }
    for (Share& share : m_shares)
        ::WaitForSingleObject(share.ready, INFINITE);
}

WindowCrowd::~WindowCrowd()
{
    for (HWND window : m_own.windows)
        if (window != nullptr)
            ::DestroyWindow(window);
    for (Share& share : m_shares)
        ::PostThreadMessageA(share.threadId, WM_QUIT, 0, 0);
    for (Share& share : m_shares) {
        share.thread.join();
        ::CloseHandle(share.ready);
    }
}

size_t WindowCrowd::created() const
{
    size_t count = 0;
    for (const Share& share : m_shares)
        for (HWND window : share.windows)
            count += window != nullptr;
    for (HWND window : m_own.windows)
        count += window != nullptr;
    return count;
}

void WindowCrowd::Create(Share& share)
{
    for (const std::string& title : share.titles) {
        // Small popups off the desktop's visible area: visible by style, as the scan asks,
        // but never in need of painting. The style is set outright: under Wine, showing
        // thousands of windows one by one costs most of a crowd's making.
        HWND window = ::CreateWindowExA(WS_EX_TOOLWINDOW, kClassName, title.c_str(), WS_POPUP,
                                        -4000, -4000, 16, 16, nullptr, nullptr,
                                        ::GetModuleHandleA(nullptr), nullptr);
        if (window != nullptr)
            ::SetWindowLongA(window, GWL_STYLE, ::GetWindowLongA(window, GWL_STYLE) | WS_VISIBLE);
        share.windows.push_back(window);
    }
}

void WindowCrowd::Run(Share& share)
{
    share.threadId = ::GetCurrentThreadId();
    MSG msg;
    ::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the queue exists before anyone posts
    Create(share);
    ::SetEvent(share.ready);
    while (::GetMessageA(&msg, nullptr, 0, 0) > 0)
        ::DispatchMessageA(&msg);
    // The thread's end destroys its windows: in one go, and under Wine far faster than
    // a DestroyWindow for each.
}

}  // namespace reltest
