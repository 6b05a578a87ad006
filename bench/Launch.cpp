/*
 * Starts a program, waits for it to go idle, then looks among the top-level windows for its
 * dialog. The constructor does all of this, so ok() has its final answer at once, and m_dialog
 * being null is the one sign of failure. end() closes the program and clears the handles, which
 * lets the destructor call it again without harm.
 */
#include "bench/Launch.h"
#include "bench/Clock.h"

#include <cstdio>
#include <cstring>

namespace vbench {

namespace {

constexpr DWORD kShowTimeoutMs = 20000;
constexpr DWORD kEndTimeoutMs = 10000;

struct Search {
    DWORD processId;
    HWND found;
};

BOOL CALLBACK FindShownDialog(HWND window, LPARAM lParam)
{
    auto* search = reinterpret_cast<Search*>(lParam);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    if (owner != search->processId || !::IsWindowVisible(window))
        return TRUE;
    // A longer title is cut to 15 characters, which still cannot equal the 7-character one sought.
    char title[16] = {};
    ::GetWindowTextA(window, title, sizeof title);
    if (std::strcmp(title, "Vindrel") != 0)
        return TRUE;
    search->found = window;
    return FALSE;
}

HWND ShownDialogOf(DWORD processId)
{
    Search search = { processId, nullptr };
    ::EnumWindows(&FindShownDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace

std::string NextToBench(const char* relative)
{
    char path[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string dir(path);
    const size_t slash = dir.find_last_of("\\/");
    // Keeps the trailing separator, so the relative path can be appended directly.
    dir.resize(slash == std::string::npos ? 0 : slash + 1);
    std::string result = dir + relative;
    for (char& c : result)
        if (c == '/')
            c = '\\';
    return result;
}

Launch::Launch(const std::string& exe, const char* environment)
{
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    // The quotes keep a path with spaces together as one argument.
    std::string commandLine = "\"" + exe + "\"";
    std::string name, value;
    if (environment != nullptr) {
        const char* equals = std::strchr(environment, '=');
        // "A=1" gives name A and value 1; without an equals sign the whole text is the name and
        // the value is empty.
        name.assign(environment, equals ? equals - environment : std::strlen(environment));
        value = equals ? equals + 1 : "";
        ::SetEnvironmentVariableA(name.c_str(), value.c_str());
    }

    m_startUs = NowUs();
    const BOOL started = ::CreateProcessA(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE,
                                          0, nullptr, nullptr, &startup, &m_process);
    if (environment != nullptr)
        ::SetEnvironmentVariableA(name.c_str(), nullptr);
    if (!started) {
        std::fprintf(stderr, "bench: cannot start %s (error %lu)\n", exe.c_str(),
                     static_cast<unsigned long>(::GetLastError()));
        // A null process handle tells end() that there is nothing to close.
        m_process = {};
        return;
    }
    // The process goes idle when it first waits for a message with none left to handle:
    // its dialog has then been made, initialised, shown, activated and painted.
    const DWORD idle = ::WaitForInputIdle(m_process.hProcess, kShowTimeoutMs);
    // Read before the search for the dialog, so that the enumeration is not counted as start-up
    // time.
    m_shownUs = NowUs();
    m_dialog = idle == 0 ? ShownDialogOf(m_process.dwProcessId) : nullptr;
    if (m_dialog == nullptr)
        std::fprintf(stderr, "bench: %s %s\n", exe.c_str(),
                     idle == 0 ? "went idle with no dialog shown" : "did not go idle");
}

Launch::~Launch()
{
    end();
}

bool Launch::end()
{
    if (m_process.hProcess == nullptr)
        return true;
    bool ended = false;
    if (m_dialog != nullptr) {
        ::PostMessageA(m_dialog, WM_CLOSE, 0, 0);
        ended = ::WaitForSingleObject(m_process.hProcess, kEndTimeoutMs) == WAIT_OBJECT_0;
    }
    // Also reached when no dialog was found, as there is then no window to ask; ended stays false
    // even after the termination succeeds.
    if (!ended) {
        std::fprintf(stderr, "bench: a started program did not end on WM_CLOSE; ending it\n");
        ::TerminateProcess(m_process.hProcess, 1);
        ::WaitForSingleObject(m_process.hProcess, kEndTimeoutMs);
    }
    ::CloseHandle(m_process.hThread);
    ::CloseHandle(m_process.hProcess);
    m_process = {};
    m_dialog = nullptr;
    return ended;
}

}  // namespace vbench
