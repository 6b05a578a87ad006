// Where the benchmarks' target windows live: in a process of their own (TargetProcess), as a
// user's windows do, or on another thread of the bench's own process (WindowHost), the
// older and under Wine much dearer kind.
#pragma once

#include <string>
#include <vector>

namespace vbench {

class TargetWindows {
public:
    virtual ~TargetWindows() = default;
    // One visible window per title, shown without activation; returns when all exist and
    // their showing has been handled (painting included).
    virtual void Create(const std::vector<std::string>& titles) = 0;
    // Destroys every window still alive.
    virtual void DestroyAll() = 0;
    // Windows made here that still exist.
    virtual int LiveCount() const = 0;
};

}  // namespace vbench
