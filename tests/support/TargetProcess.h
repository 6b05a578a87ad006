// Many target windows in a process of their own (vindrel_target_process.exe), so that title
// reads, visibility checks, lookups and Close commands cross processes as they do for a
// user's real windows, made and destroyed on request through a control window there.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"

namespace vtest {

// What the class and its program say to each other: the messages that the program's control
// window answers. It is a message-only window, so no scan or lookup ever meets it.
constexpr char kTargetControlClass[] = "VindrelTargetControl";
// WM_COPYDATA with this dwData: lpData holds NUL-terminated titles back to back; one visible
// window is made per title. Answers the number made, once their showing has been handled.
constexpr ULONG_PTR kMakeWindowsData = 1;
// Destroys every window made; answers 0 once done.
constexpr UINT kDestroyAllMessage = WM_APP + 1;
// Answers the number of windows made that still exist.
constexpr UINT kLiveCountMessage = WM_APP + 2;

class TargetProcess {
public:
    // Starts the program at exe and waits until it answers; see ok().
    explicit TargetProcess(const std::string& exe);
    ~TargetProcess();  // the program has ended, terminated if it would not
    TargetProcess(const TargetProcess&) = delete;
    TargetProcess& operator=(const TargetProcess&) = delete;

    // False when the program could not be started or did not come up.
    bool ok() const { return m_control != nullptr; }
    DWORD pid() const { return m_process.pid(); }

    // One small visible window per title, shown without activation; returns once all exist
    // and their showing has been handled, painting included.
    void Create(const std::vector<std::string>& titles);
    void DestroyAll();
    // The windows made that still exist.
    int LiveCount() const;

private:
    LRESULT Ask(UINT message, WPARAM wParam, LPARAM lParam) const;

    ChildProcess m_process;
    HWND m_control = nullptr;
};

// count titles "prefix 00000", "prefix 00001", ...: a sorted list keeps them in that order.
std::vector<std::string> NumberedTitles(const char* prefix, int count);

}  // namespace vtest
