// The messages sent to one window of the calling thread, recorded as its procedure gets them
// (a WH_CALLWNDPROC hook): what the code under test sends, in order, without subclassing the
// window. One recorder at a time.
#pragma once
#include <windows.h>

#include <vector>

namespace vtest {

class SentRecorder {
public:
    explicit SentRecorder(HWND target);
    ~SentRecorder();
    SentRecorder(const SentRecorder&) = delete;
    SentRecorder& operator=(const SentRecorder&) = delete;

    // Everything recorded, in order of arrival; or only the messages of one kind.
    std::vector<CWPSTRUCT> seen() const;
    std::vector<CWPSTRUCT> seen(UINT message) const;
    void clear();

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam);

    static inline HWND s_target = nullptr;
    static inline std::vector<CWPSTRUCT> s_seen;
    HHOOK m_hook = nullptr;
};

}  // namespace vtest
