// Many real top-level windows made cheaply: a few threads, each owning a share of the
// windows and answering their messages, instead of one thread per window; or, with no
// threads, all on the calling thread, whose own GetWindowTextA then costs no thread switch.
#pragma once
#include <windows.h>

#include <string>
#include <thread>
#include <vector>

namespace reltest {

class WindowCrowd {
public:
    // Returns once every window exists and is visible (by its style, never activated). With
    // threadCount 0 the windows belong to the calling thread, which must then pump their
    // messages.
    WindowCrowd(const std::vector<std::string>& titles, int threadCount);
    ~WindowCrowd();  // every window gone: the calling thread's destroyed, the others' threads ended
    WindowCrowd(const WindowCrowd&) = delete;
    WindowCrowd& operator=(const WindowCrowd&) = delete;

    size_t created() const;

private:
    struct Share {
        std::vector<std::string> titles;
        std::vector<HWND> windows;
        DWORD threadId = 0;
        HANDLE ready = nullptr;
        std::thread thread;
    };
    static void Create(Share& share);
    static void Run(Share& share);

    std::vector<Share> m_shares;
    Share m_own;
};

}  // namespace reltest
