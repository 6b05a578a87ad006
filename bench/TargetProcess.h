// The benchmarks' target windows in a helper process (bench_targets.exe, next to the bench),
// so that title reads, visibility checks, lookups and Close commands cross processes as they
// do for a user's real windows.
#pragma once
#include <windows.h>

#include "bench/TargetWindows.h"

namespace vbench {

class TargetProcess : public TargetWindows {
public:
    TargetProcess();   // starts the helper and waits until it answers; see ok()
    ~TargetProcess() override;  // ends the helper by its handle, whatever state it is in
    TargetProcess(const TargetProcess&) = delete;
    TargetProcess& operator=(const TargetProcess&) = delete;

    // False when the helper could not be started.
    bool ok() const { return m_control != nullptr; }
    DWORD processId() const { return m_process.dwProcessId; }

    void Create(const std::vector<std::string>& titles) override;
    void DestroyAll() override;
    int LiveCount() const override;

private:
    LRESULT Ask(UINT message, WPARAM wParam, LPARAM lParam) const;

    PROCESS_INFORMATION m_process = {};
    HWND m_control = nullptr;
};

}  // namespace vbench
