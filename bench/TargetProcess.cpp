/*
 * Runs the helper process that owns the target windows and drives it by messages. The constructor
 * starts it and polls for its control window; every later request goes through Ask to that window
 * and blocks until answered or timed out. Both handles from CreateProcess stay open until the
 * destructor, which asks the helper to quit and terminates it only if it lingers.
 */
#include "bench/TargetProcess.h"
#include "bench/TargetProtocol.h"

#include <cstdio>
#include <string>

namespace vbench {

namespace {

constexpr DWORD kStartTimeoutMs = 20000;
// Making or destroying thousands of windows takes seconds under Wine; no answer in this
// long means the helper is stuck.
constexpr UINT kAnswerTimeoutMs = 120000;
constexpr DWORD kEndTimeoutMs = 5000;

std::string HelperPath()
{
    char path[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string result(path);
    // Keeps the trailing separator: "C:\b\bench.exe" becomes "C:\b\". Without a separator, npos +
    // 1 wraps to 0 and the bare file name remains.
    result.resize(result.find_last_of("\\/") + 1);
    return result + "bench_targets.exe";
}

HWND FindControl(DWORD processId)
{
    HWND control = nullptr;
    // Passing the last match back in resumes the search after it, so a control window belonging to
    // another bench's helper is skipped.
    while ((control = ::FindWindowExA(HWND_MESSAGE, control, kTargetControlClass, nullptr))
           != nullptr) {
        DWORD owner = 0;
        ::GetWindowThreadProcessId(control, &owner);
        if (owner == processId)
            return control;
    }
    return nullptr;
}

}  // namespace

TargetProcess::TargetProcess()
{
    const std::string exe = HelperPath();
    // The helper opens this process id and ends itself once that process is gone.
    std::string commandLine = "\"" + exe + "\" " + std::to_string(::GetCurrentProcessId());
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    if (!::CreateProcessA(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                          nullptr, &startup, &m_process)) {
        std::fprintf(stderr, "bench: cannot start %s (error %lu)\n", exe.c_str(),
                     static_cast<unsigned long>(::GetLastError()));
        // A null hProcess tells the destructor that there is nothing to end.
        m_process = {};
        return;
    }
    const DWORD start = ::GetTickCount();
    // The 5 ms wait paces the polling and also stops it early if the helper exits. The unsigned
    // tick difference stays right when the counter wraps.
    while ((m_control = FindControl(m_process.dwProcessId)) == nullptr
           && ::GetTickCount() - start < kStartTimeoutMs
           && ::WaitForSingleObject(m_process.hProcess, 5) == WAIT_TIMEOUT) {
    }
    if (m_control == nullptr)
        std::fprintf(stderr, "bench: the target process did not come up\n");
}

TargetProcess::~TargetProcess()
{
    if (m_process.hProcess == nullptr)
        return;
    // The control window answers WM_CLOSE by posting quit, which lets the helper destroy its
    // windows before exiting.
    if (m_control != nullptr)
        ::PostMessageA(m_control, WM_CLOSE, 0, 0);
    if (::WaitForSingleObject(m_process.hProcess, kEndTimeoutMs) != WAIT_OBJECT_0) {
        std::fprintf(stderr, "bench: the target process did not end; terminating it\n");
        ::TerminateProcess(m_process.hProcess, 1);
        ::WaitForSingleObject(m_process.hProcess, kEndTimeoutMs);
    }
    ::CloseHandle(m_process.hThread);
    ::CloseHandle(m_process.hProcess);
}

void TargetProcess::Create(const std::vector<std::string>& titles)
{
    std::string packed;
    // The extra character is each title's terminating zero: "a" and "bc" pack into 5 bytes.
    for (const std::string& title : titles)
        packed.append(title.c_str(), title.size() + 1);
    COPYDATASTRUCT data = { kMakeWindowsData, static_cast<DWORD>(packed.size()), &packed[0] };
    Ask(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
}

void TargetProcess::DestroyAll()
{
    Ask(kDestroyAllMessage, 0, 0);
}

int TargetProcess::LiveCount() const
{
    return static_cast<int>(Ask(kLiveCountMessage, 0, 0));
}

LRESULT TargetProcess::Ask(UINT message, WPARAM wParam, LPARAM lParam) const
{
    // Messages that the helper's windows send to ours meanwhile (activation, say) are
    // handled while this waits.
    DWORD_PTR answer = 0;
    if (m_control == nullptr
        || !::SendMessageTimeoutA(m_control, message, wParam, lParam, SMTO_NORMAL,
                                  kAnswerTimeoutMs, &answer)) {
        std::fprintf(stderr, "bench: the target process did not answer message %#x\n", message);
        // LiveCount passes this on, so -1 there means no answer, not a count.
        return -1;
    }
    return static_cast<LRESULT>(answer);
}

}  // namespace vbench
