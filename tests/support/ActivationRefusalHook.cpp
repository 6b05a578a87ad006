// A library that another process loads for its hook: refuses every activation in the thread
// that the hook is set on, so that a program can run whose windows never become active.
#include <windows.h>

namespace {

LRESULT CALLBACK RefuseActivation(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_ACTIVATE)
        return 1;
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

// Called in the test's process: the hook names this library, which the thread's own process
// then loads to call it.
extern "C" __declspec(dllexport) HHOOK RefuseActivationsIn(DWORD threadId)
{
    HMODULE self = nullptr;
    if (!::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                              reinterpret_cast<LPCSTR>(&RefuseActivation), &self))
        return nullptr;
    return ::SetWindowsHookExA(WH_CBT, RefuseActivation, self, threadId);
}
