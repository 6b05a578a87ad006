// Where the benchmarks' target windows live: in a process of their own (TargetProcess), as a
// user's windows do, or on another thread of the bench's own process (WindowHost), the
// older and under Wine much dearer kind.
#pragma once

#include <cstdio>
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

// count titles "prefix 00000", "prefix 00001", ...: the list sorts them in the order made.
inline std::vector<std::string> NumberedTitles(const char* prefix, int count)
{
    std::vector<std::string> titles;
    titles.reserve(count);
    char title[64];
    for (int i = 0; i < count; ++i) {
        std::snprintf(title, sizeof title, "%s %05d", prefix, i);
        titles.push_back(title);
    }
    return titles;
}

}  // namespace vbench
