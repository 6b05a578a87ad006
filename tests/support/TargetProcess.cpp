#include "tests/support/TargetProcess.h"

#include <cstdio>

#include "tests/support/Pump.h"

namespace vtest {

namespace {

constexpr DWORD kControlTimeoutMs = 20000;
// Making or destroying thousands of windows takes seconds under Wine; no answer in this
// long means the program is stuck.
constexpr UINT kAnswerTimeoutMs = 120000;
// Only the late side catches a fault: a program that does not end on WM_CLOSE.
constexpr DWORD kEndTimeoutMs = 5000;

HWND ControlOf(DWORD pid)
{
    HWND control = nullptr;
    while ((control = ::FindWindowExA(HWND_MESSAGE, control, kTargetControlClass, nullptr))
           != nullptr) {
        DWORD owner = 0;
        ::GetWindowThreadProcessId(control, &owner);
        if (owner == pid)
            return control;
    }
    return nullptr;
}

}  // namespace

TargetProcess::TargetProcess(const std::string& exe)
    : m_process("\"" + exe + "\" " + std::to_string(::GetCurrentProcessId()))
{
    if (!m_process.started()) {
        std::fprintf(stderr, "cannot start %s (error %lu)\n", exe.c_str(),
                     static_cast<unsigned long>(::GetLastError()));
        return;
    }
    WaitFor([this] { return (m_control = ControlOf(m_process.pid())) != nullptr
                            || m_process.waitExit(0); },
            kControlTimeoutMs);
    if (m_control == nullptr)
        std::fprintf(stderr, "the target process did not come up\n");
}

TargetProcess::~TargetProcess()
{
    // Its windows are not what ends it, so ChildProcess's graceful end would only wait.
    if (m_control != nullptr)
        ::PostMessageA(m_control, WM_CLOSE, 0, 0);
    if (!m_process.waitExit(kEndTimeoutMs))
        std::fprintf(stderr, "the target process did not end; terminating it\n");
    m_process.end();
}

void TargetProcess::Create(const std::vector<std::string>& titles)
{
    std::string packed;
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
    // Messages that its windows send to ours meanwhile (activation, say) are handled while
    // this waits.
    DWORD_PTR answer = 0;
    if (m_control == nullptr
        || !::SendMessageTimeoutA(m_control, message, wParam, lParam, SMTO_NORMAL,
                                  kAnswerTimeoutMs, &answer)) {
        std::fprintf(stderr, "the target process did not answer message %#x\n", message);
        return -1;
    }
    return static_cast<LRESULT>(answer);
}

std::vector<std::string> NumberedTitles(const char* prefix, int count)
{
    std::vector<std::string> titles;
    titles.reserve(count);
    char title[64];
    for (int i = 0; i < count; ++i) {
        std::snprintf(title, sizeof title, "%s %05d", prefix, i);
        titles.push_back(title);
    }
    return titles;
}

}  // namespace vtest
