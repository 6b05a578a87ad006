// A hung program's window: a top-level window in a process of its own whose thread never
// fetches a message until released. It must be another process: in the test's own process
// the scan's title reads are messages too and would wait on the hung thread, which no real
// target (always another program's window) makes them do.
#pragma once
#include <windows.h>

#include <string>

namespace vtest {

class HungTarget {
public:
    explicit HungTarget(const std::string& title);  // returns once the window is shown
    ~HungTarget();                                   // the process has ended
    HungTarget(const HungTarget&) = delete;
    HungTarget& operator=(const HungTarget&) = delete;

    // Null when the process did not start or show its window; then failure() says why.
    HWND window() const { return m_window; }
    const std::string& failure() const { return m_failure; }
    // The window goes and its process ends.
    void release();

private:
    HANDLE m_ready = nullptr;
    HANDLE m_release = nullptr;
    HANDLE m_process = nullptr;
    HWND m_window = nullptr;
    std::string m_failure;
};

}  // namespace vtest
