/*
 * Runs a real window on a thread of its own, which can close, refuse, stall or ask when told to
 * close. The constructor returns once that thread has tried to create the window. Its procedure
 * logs a message before acting on it, and m_mutex guards the log against the test's reads. hang()
 * and unhang() stop and release the thread through two flags on the same condition variable.
 */
#include "tests/support/TestWindow.h"
#include "tests/support/Pump.h"

namespace vtest {

namespace {

constexpr UINT kHangMessage = WM_APP + 1;
constexpr UINT kDestroyMessage = WM_APP + 2;
constexpr char kClassName[] = "VindrelTestWindow";

std::atomic<long> sequenceCounter{0};

void RegisterTestClass(WNDPROC proc)
{
    // The class name is shared by the whole process, and a second registration of it would fail.
    static std::once_flag once;
    std::call_once(once, [proc] {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = proc;
        wc.hInstance = ::GetModuleHandleA(nullptr);
        wc.hCursor = ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = kClassName;
        ::RegisterClassA(&wc);
    });
}

}  // namespace

long NextSequence()
{
    return ++sequenceCounter;
}

TestWindow::TestWindow(WindowTraits options)
    : m_traits(std::move(options))
{
    RegisterTestClass(&TestWindow::WndProc);
    m_thread = std::thread([this] { Run(); });
    std::unique_lock<std::mutex> lock(m_mutex);
    // Set after a failed creation too, so the wait still ends; the handle is null then.
    m_cv.wait(lock, [this] { return m_created; });
}

TestWindow::~TestWindow()
{
    // This must come first: a hung thread takes no messages, so the join below would never return.
    // DestroyWindow works only on the thread that made the window, hence the posted request.
    unhang();
    if (exists())
        ::PostMessageA(m_hwnd, kDestroyMessage, 0, 0);
    if (m_thread.joinable())
        m_thread.join();
}

void TestWindow::Run()
{
    m_threadId = ::GetCurrentThreadId();
    DWORD style;
    HWND relative = nullptr;
    // A parent wins over an owner when both are set. CreateWindowExA takes either in the same
    // argument, and WS_CHILD decides which it is.
    if (m_traits.parent != nullptr) {
        style = WS_CHILD | WS_BORDER;
        relative = m_traits.parent;
    } else if (m_traits.owner != nullptr) {
        style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
        relative = m_traits.owner;
    } else {
        style = WS_OVERLAPPEDWINDOW;
    }
    HWND hwnd = ::CreateWindowExA(m_traits.exStyle, kClassName, m_traits.title.c_str(), style, 40, 40, 240, 120,
                                  relative, nullptr, ::GetModuleHandleA(nullptr), this);
    // Shown without activation, so that a test window never takes the focus from the
    // dialog under test (an activation change there would rebuild its open list).
    if (hwnd != nullptr && m_traits.visible)
        ::ShowWindow(hwnd, m_traits.minimised ? SW_SHOWMINNOACTIVE : SW_SHOWNOACTIVATE);
    {
        // Published only after the window is shown, so a constructed object has finished its first
        // showing. Messages handled before this must use the procedure's hwnd, as m_hwnd is not
        // set yet.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_hwnd = hwnd;
        m_created = true;
    }
    m_cv.notify_all();
    if (hwnd == nullptr)
        return;

    MSG msg;
    while (::GetMessageA(&msg, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
}

LRESULT CALLBACK TestWindow::WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<TestWindow*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    // A top-level window gets WM_GETMINMAXINFO before WM_NCCREATE, when no object is attached; it
    // takes the default handling and is not logged.
    if (self == nullptr)
        return ::DefWindowProcA(hwnd, message, wParam, lParam);
    return self->Handle(hwnd, message, wParam, lParam);
}

LRESULT TestWindow::Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    {
        // Released before the switch: the cases below lock the mutex again or call functions that
        // re-enter this procedure, such as DestroyWindow.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_received.push_back({ message, wParam, lParam, NextSequence(), ::GetTickCount() });
    }
    switch (message) {
    case WM_SYSCOMMAND:
        // The system uses the low four bits itself, so 0xF063 still counts as SC_CLOSE (0xF060).
        if ((wParam & 0xFFF0) != SC_CLOSE)
            break;
        switch (m_traits.onClose) {
        // Leads to DefWindowProcA, which turns the command into WM_CLOSE, and that destroys the
        // window.
        case OnClose::Close:
            break;
        case OnClose::Refuse:
            return 0;
        case OnClose::BusyThenClose: {
            // Only sent messages are taken: a posted one waits for the handler's end.
            const DWORD start = ::GetTickCount();
            // Each wait gets only what is left: with blockMs 300, a message after 100 ms leaves
            // 200. The unsigned difference stays right when the tick count wraps.
            for (DWORD spent = 0; spent < m_traits.blockMs; spent = ::GetTickCount() - start) {
                ::MsgWaitForMultipleObjects(0, nullptr, FALSE, m_traits.blockMs - spent, QS_SENDMESSAGE);
                // The peek's result is not needed: the call itself delivers the waiting sent
                // messages to this procedure.
                MSG msg;
                ::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
            }
            ::DestroyWindow(hwnd);
            return 0;
        }
        case OnClose::Ask:
            if (::MessageBoxA(hwnd, "Close this window?", "Question", MB_YESNO) == IDYES)
                ::DestroyWindow(hwnd);
            return 0;
        case OnClose::AskOnWmClose:
            break;
        }
        break;
    case WM_CLOSE:
        if (m_traits.onClose == OnClose::AskOnWmClose) {
            if (::MessageBoxA(hwnd, "Close this window?", "Question", MB_YESNO) == IDYES)
                ::DestroyWindow(hwnd);
            return 0;
        }
        break;
    case kHangMessage: {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_inHang = true;
        m_cv.notify_all();
        // Waiting gives up the mutex, so the test can still read the log while this thread answers
        // nothing.
        m_cv.wait(lock, [this] { return !m_hung; });
        m_inHang = false;
        return 0;
    }
    case kDestroyMessage:
        ::DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY:
        ::PostQuitMessage(0);
        break;
    }
    return ::DefWindowProcA(hwnd, message, wParam, lParam);
}

std::vector<Received> TestWindow::received() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

std::vector<Received> TestWindow::received(UINT message) const
{
    std::vector<Received> matching;
    // Works on a copy, so the lock is not held while filtering.
    for (const Received& r : received())
        if (r.message == message)
            matching.push_back(r);
    return matching;
}

std::vector<Received> TestWindow::closeCommandsReceived() const
{
    std::vector<Received> commands;
    for (const Received& r : received(WM_SYSCOMMAND))
        if ((r.wParam & 0xFFF0) == SC_CLOSE)
            commands.push_back(r);
    return commands;
}

void TestWindow::hang()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set before the post: otherwise the handler could pass straight through its wait, and the
        // wait below would miss it. The window must exist, or nothing sets m_inHang.
        m_hung = true;
    }
    ::PostMessageA(m_hwnd, kHangMessage, 0, 0);
    // Returns only once the thread has stopped: until then it might still answer.
    std::unique_lock<std::mutex> lock(m_mutex);
    m_cv.wait(lock, [this] { return m_inHang; });
}

void TestWindow::unhang()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_hung = false;
    }
    m_cv.notify_all();
}

bool TestWindow::waitDestroyed(DWORD timeoutMs)
{
    // Pumps meanwhile, so the caller's own windows keep handling their messages; false when the
    // time runs out first.
    return PumpUntil([this] { return !exists(); }, timeoutMs);
}

}  // namespace vtest
