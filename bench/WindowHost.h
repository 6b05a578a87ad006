// Many cheap top-level windows for the benchmarks, all on one thread of the bench's own
// process that pumps messages: the older kind of target, where title reads are messages
// sent across threads rather than reads from another process.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "bench/TargetWindows.h"

namespace vbench {

class WindowHost : public TargetWindows {
public:
    WindowHost();   // returns once the host thread is pumping
    ~WindowHost() override;  // every window is gone and the thread has ended
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    void Create(const std::vector<std::string>& titles) override;
    void DestroyAll() override;
    int LiveCount() const override;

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
