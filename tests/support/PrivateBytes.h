// What a process holds of memory: its private bytes, for telling whether a long run leaks,
// and its working set, read for this process or another one.
#pragma once
#include <windows.h>

#include <cstddef>

namespace vtest {

struct MemoryReading {
    // PrivateUsage, or PagefileUsage where that is 0, as under Wine, which answers
    // PagefileUsage alone (its resident anonymous memory plus what of it is swapped out).
    long long privateBytes = -1;
    long long privateUsage = -1;  // PrivateUsage as answered
    long long workingSet = -1;    // WorkingSetSize
};

// GetProcessMemoryInfo's answer for the process; every figure -1 when it failed. Under Wine
// another process's handle gets that process's own figures.
MemoryReading MemoryOf(HANDLE process);

// This process's private bytes.
long long PrivateBytes();

// How much PrivateBytes grows while bytes of fresh pages are committed and written, then
// released again. Being fresh, they cannot land in room the process already has, as blocks
// from a heap can, so the figure is all of what that much memory adds.
long long GrowthOfFreshPages(size_t bytes);

}  // namespace vtest
