// Many cheap top-level windows for the benchmarks, all on one thread of their own that
// pumps messages, so that title reads and Close commands cross threads as they would
// cross processes for a user's real windows.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace vbench {

class WindowHost {
public:
    WindowHost();   // returns once the host thread is pumping
    ~WindowHost();  // every window is gone and the thread has ended
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    // One visible window per title, shown without activation; returns when all exist and
    // the host thread has handled what their showing queued (painting included).
    void Create(const std::vector<std::string>& titles);
    // Destroys every window still alive.
    void DestroyAll();
    // Windows made here that still exist.
    int LiveCount() const;

private:
    static DWORD WINAPI ThreadMain(LPVOID self);
    void Run();
    void Request(UINT message, const void* payload);

    HANDLE m_thread = nullptr;
    DWORD m_threadId = 0;
    HANDLE m_ready = nullptr;  // set when the thread pumps and after each request
    std::vector<HWND> m_windows;  // touched by the host thread only while a request runs
};

}  // namespace vbench
