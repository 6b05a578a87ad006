/*
 * Hooks the calling thread's sent messages and copies those for one window into a list. A hook
 * callback gets no object pointer, so target and list are static, and a new recorder resets both
 * before its hook goes in.
 */
#include "tests/support/SentRecorder.h"

namespace vtest {

SentRecorder::SentRecorder(HWND target)
{
    s_target = target;
    s_seen.clear();
    m_hook = ::SetWindowsHookExA(WH_CALLWNDPROC, &SentRecorder::Hook, nullptr, ::GetCurrentThreadId());
}

SentRecorder::~SentRecorder()
{
    ::UnhookWindowsHookEx(m_hook);
}

std::vector<CWPSTRUCT> SentRecorder::seen() const
{
    return s_seen;
}

std::vector<CWPSTRUCT> SentRecorder::seen(UINT message) const
{
    std::vector<CWPSTRUCT> found;
    for (const CWPSTRUCT& m : s_seen)
        if (m.message == message)
            found.push_back(m);
    return found;
}

void SentRecorder::clear()
{
    s_seen.clear();
}

LRESULT CALLBACK SentRecorder::Hook(int code, WPARAM wParam, LPARAM lParam)
{
    const CWPSTRUCT* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
    // The copy is shallow: an lParam that points to data is useful only while that data lives.
    if (code == HC_ACTION && sent->hwnd == s_target)
        s_seen.push_back(*sent);
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace vtest
