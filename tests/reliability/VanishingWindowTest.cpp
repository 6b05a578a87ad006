// Windows that go at the worst moment: after the scan listed them but before the user's
// pick, and after the sweep found them but before they took its Close command.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/reliability/Titles.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/Pump.h"
#include "tests/support/TestWindow.h"

namespace {

TEST(VanishingWindowTest, GoneBetweenTheScanAndThePickItsTitleIsStillBlocked)
{
    const std::string prefix = reltest::UniquePrefix("gone");
    const std::string title = prefix + "before the pick";
    vtest::OpenBlockerDlg dlg;
    auto target = std::make_unique<vtest::TestWindow>(vtest::WindowTraits{ title });
    dlg.dlg.RefreshOpenWindows();
    target.reset();
    // Nothing has rebuilt the list since: the user still sees the window that has gone.
    const int index = vtest::IndexOf(dlg.openEntries(), title);
    ASSERT_GE(index, 0);

    vtest::PickEntry(dlg.openList(), index);
    EXPECT_EQ(vtest::WithPrefix(dlg.blockedEntries(), prefix), std::vector<std::string>{ title });
    vtest::SendTick(dlg.hwnd());
    EXPECT_EQ(vtest::WithPrefix(dlg.blockedEntries(), prefix), std::vector<std::string>{ title });

    // The title stays in force for a window that takes it later.
    vtest::TestWindow later({ title });
    vtest::SendTick(dlg.hwnd());
    EXPECT_TRUE(later.waitDestroyed(3000));
}

// A window on its own thread that, once armed, stops fetching messages until a message is
// sent to it, and then destroys itself before taking that message. Armed just before a
// tick, the first message sent to it is the sweep's Close command, which the sweep sends
// to the handle its lookup returned: the window so goes after the lookup and before the
// command reaches it, and the command lands on a destroyed window.
class VanishingWindow {
public:
    explicit VanishingWindow(std::string title) : m_title(std::move(title))
    {
        m_armed = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
        HANDLE created = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
        m_thread = std::thread([this, created] { Run(created); });
        ::WaitForSingleObject(created, INFINITE);
        ::CloseHandle(created);
    }

    ~VanishingWindow()
    {
        if (::IsWindow(m_hwnd))
            ::PostMessageA(m_hwnd, kDestroy, 0, 0);
        ::PostThreadMessageA(m_threadId, WM_QUIT, 0, 0);
        m_thread.join();
        ::CloseHandle(m_armed);
    }

    VanishingWindow(const VanishingWindow&) = delete;
    VanishingWindow& operator=(const VanishingWindow&) = delete;

    HWND hwnd() const { return m_hwnd; }
    // Returns once the window's thread waits for the next message sent to it.
    void arm()
    {
        ::PostMessageA(m_hwnd, kArm, 0, 0);
        ::WaitForSingleObject(m_armed, 5000);
    }
    bool vanishedWithASendPending() const { return m_vanishedWithSendPending; }
    bool receivedClose() const { return m_receivedClose; }

private:
    static constexpr UINT kArm = WM_APP + 50;
    static constexpr UINT kDestroy = WM_APP + 51;

    void Run(HANDLE created)
    {
        m_threadId = ::GetCurrentThreadId();
        WNDCLASSA wc = {};
        wc.lpfnWndProc = &VanishingWindow::WndProc;
        wc.hInstance = ::GetModuleHandleA(nullptr);
        wc.lpszClassName = "VindrelRelVanishing";
        ::RegisterClassA(&wc);
        m_hwnd = ::CreateWindowExA(0, wc.lpszClassName, m_title.c_str(), WS_OVERLAPPEDWINDOW, 60, 60, 200,
                                   100, nullptr, nullptr, wc.hInstance, this);
        ::ShowWindow(m_hwnd, SW_SHOWNOACTIVATE);
        ::SetEvent(created);
        MSG msg;
        while (::GetMessageA(&msg, nullptr, 0, 0) > 0)
            ::DispatchMessageA(&msg);
    }

    static LRESULT CALLBACK WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_NCCREATE)
            ::SetWindowLongPtrA(hwnd, GWLP_USERDATA,
                                reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams));
        auto* self = reinterpret_cast<VanishingWindow*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA));
        if (self == nullptr)
            return ::DefWindowProcA(hwnd, message, wParam, lParam);
        switch (message) {
        case kArm: {
            ::SetEvent(self->m_armed);
            // The high word tells what waits in the queue; looking does not take it.
            self->m_vanishedWithSendPending = vtest::WaitFor(
                [] { return (HIWORD(::GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE) != 0; }, 4000);
            ::DestroyWindow(hwnd);
            return 0;
        }
        case kDestroy:
            ::DestroyWindow(hwnd);
            return 0;
        case WM_SYSCOMMAND:
            if ((wParam & 0xFFF0) == SC_CLOSE)
                self->m_receivedClose = true;
            break;
        }
        return ::DefWindowProcA(hwnd, message, wParam, lParam);
    }

    std::string m_title;
    HWND m_hwnd = nullptr;
    DWORD m_threadId = 0;
    HANDLE m_armed = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_vanishedWithSendPending{ false };
    std::atomic<bool> m_receivedClose{ false };
};

TEST(VanishingWindowTest, GoneBetweenTheLookupAndTheCloseCommandTheSweepCarriesOn)
{
    const std::string prefix = reltest::UniquePrefix("vanish");
    VanishingWindow vanishing(prefix + "1 goes when sent to");
    vtest::TestWindow next({ prefix + "2 stays until closed" });
    vtest::OpenBlockerDlg dlg;
    dlg.dlg.RefreshOpenWindows();
    for (const std::string& title : vtest::WithPrefix(dlg.openEntries(), prefix))
        vtest::PickEntry(dlg.openList(), vtest::IndexOf(dlg.openEntries(), title));
    ASSERT_EQ(vtest::WithPrefix(dlg.blockedEntries(), prefix).size(), 2u);

    vanishing.arm();
    const DWORD start = ::GetTickCount();
    vtest::SendTick(dlg.hwnd());
    const DWORD elapsed = ::GetTickCount() - start;

    EXPECT_TRUE(vanishing.vanishedWithASendPending()) << "the sweep's command never reached the window's queue";
    EXPECT_FALSE(vanishing.receivedClose());
    EXPECT_FALSE(::IsWindow(vanishing.hwnd()));
    // The same tick went on to the next blocked title.
    EXPECT_TRUE(next.waitDestroyed(3000));
    EXPECT_EQ(next.closeCommands(), 1);
    EXPECT_TRUE(vtest::WithPrefix(dlg.openEntries(), prefix).empty());
    EXPECT_EQ(vtest::WithPrefix(dlg.blockedEntries(), prefix).size(), 2u);
    std::printf("tick with the vanishing window: %lu ms\n", elapsed);
}

}  // namespace
