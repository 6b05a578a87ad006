#include "tests/support/Pump.h"
#include "tests/support/WindowNames.h"

namespace vtest {

namespace {

constexpr DWORD kPollMs = 10;

// The one polling loop: done() is asked once more when the time is up.
bool Poll(const std::function<bool()>& done, DWORD timeoutMs, bool pump)
{
    const DWORD start = ::GetTickCount();
    for (;;) {
        if (pump)
            PumpPending();
        if (done())
            return true;
        if (::GetTickCount() - start >= timeoutMs)
            return done();
        if (pump)
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, kPollMs, QS_ALLINPUT);
        else
            ::Sleep(kPollMs);
    }
}

}  // namespace

void PumpPending()
{
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        // As a modal loop would: Enter, Esc and Tab reach a modeless dialog's manager.
        HWND top = msg.hwnd ? ::GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
        if (top != nullptr && IsDialog(top) && ::IsDialogMessageA(top, &msg))
            continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
}

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs)
{
    return Poll(done, timeoutMs, true);
}

void PumpFor(DWORD ms)
{
    const DWORD start = ::GetTickCount();
    PumpUntil([&] { return ::GetTickCount() - start >= ms; }, ms + 1000);
}

bool WaitFor(const std::function<bool()>& done, DWORD timeoutMs)
{
    return Poll(done, timeoutMs, false);
}

}  // namespace vtest
