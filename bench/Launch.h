// A program of the build tree started as a user starts it, timed until its dialog has been
// shown and painted, and ended again.
#pragma once
#include <windows.h>

#include <string>

namespace vbench {

// A path given relative to the bench executable's own folder.
std::string NextToBench(const char* relative);

class Launch {
public:
    // Starts exe and returns once its dialog titled "Vindrel" is visible and the program has
    // gone idle, that is, has handled every message of its start-up, its first paint included;
    // see ok(). The environment variable name=value is set for it alone when given.
    explicit Launch(const std::string& exe, const char* environment = nullptr);
    ~Launch();  // ends the program (WM_CLOSE), terminating it when that does not work
    Launch(const Launch&) = delete;
    Launch& operator=(const Launch&) = delete;

    bool ok() const { return m_dialog != nullptr; }
    // NowUs just before CreateProcess and when the dialog was shown and painted.
    double startUs() const { return m_startUs; }
    double shownUs() const { return m_shownUs; }
    HWND dialog() const { return m_dialog; }
    HANDLE process() const { return m_process.hProcess; }
    DWORD processId() const { return m_process.dwProcessId; }
    // Ends the program now; false when it did not end on WM_CLOSE.
    bool end();

private:
    PROCESS_INFORMATION m_process = {};
    HWND m_dialog = nullptr;
    double m_startUs = 0;
    double m_shownUs = 0;
};

}  // namespace vbench
