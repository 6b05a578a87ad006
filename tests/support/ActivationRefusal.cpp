#include "tests/support/ActivationRefusal.h"

#include "tests/support/ChildProcess.h"

namespace vtest {

ActivationRefusal::~ActivationRefusal()
{
    if (m_hook != nullptr)
        ::UnhookWindowsHookEx(m_hook);
    if (m_library != nullptr)
        ::FreeLibrary(m_library);
}

bool ActivationRefusal::refuseIn(DWORD threadId)
{
    const std::string path = BuildTreePath(VINDREL_ACTIVATION_REFUSAL_FROM_TESTS);
    if (m_library == nullptr)
        m_library = ::LoadLibraryA(path.c_str());
    if (m_library == nullptr) {
        m_error = "could not load " + path + ", error " + std::to_string(::GetLastError());
        return false;
    }
    using Install = HHOOK (*)(DWORD);
    const auto install = reinterpret_cast<Install>(::GetProcAddress(m_library, "RefuseActivationsIn"));
    if (install == nullptr) {
        m_error = path + " exports no RefuseActivationsIn";
        return false;
    }
    m_hook = install(threadId);
    if (m_hook == nullptr)
        m_error = "SetWindowsHookEx failed, error " + std::to_string(::GetLastError());
    return m_hook != nullptr;
}

bool ActiveWindowOfThread(DWORD threadId, HWND* active)
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    if (!::GetGUIThreadInfo(threadId, &info))
        return false;
    *active = info.hwndActive;
    return true;
}

}  // namespace vtest
