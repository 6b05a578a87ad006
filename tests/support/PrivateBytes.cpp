/*
 * Reads a process's memory figures from GetProcessMemoryInfo and measures how far this process's
 * own figure rises for a known amount of new memory. MemoryOf makes the query; PrivateBytes and
 * GrowthOfFreshPages build on its privateBytes.
 */
#include "tests/support/PrivateBytes.h"

#include <psapi.h>

namespace vtest {

MemoryReading MemoryOf(HANDLE process)
{
    PROCESS_MEMORY_COUNTERS_EX counters = {};
    // The size tells the call that the extended structure was passed, though the parameter has the
    // base type; PrivateUsage exists only in the extended one.
    counters.cb = sizeof counters;
    MemoryReading reading;
    if (!::GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                                sizeof counters))
        return reading;
    reading.privateUsage = static_cast<long long>(counters.PrivateUsage);
    reading.privateBytes = static_cast<long long>(counters.PrivateUsage ? counters.PrivateUsage
                                                                        : counters.PagefileUsage);
    reading.workingSet = static_cast<long long>(counters.WorkingSetSize);
    return reading;
}

long long PrivateBytes()
{
    return MemoryOf(::GetCurrentProcess()).privateBytes;
}

long long GrowthOfFreshPages(size_t bytes)
{
    // Taken before the commit, which Windows counts at once; Wine counts a page once written.
    const long long before = PrivateBytes();
    char* pages = static_cast<char*>(::VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    if (pages == nullptr)
        return -1;
    SYSTEM_INFO system = {};
    ::GetSystemInfo(&system);
    // One write per page is enough: with 4096-byte pages, 10000 bytes are touched at 0, 4096 and
    // 8192. The volatile access keeps the writes from being optimized away.
    for (size_t offset = 0; offset < bytes; offset += system.dwPageSize)
        static_cast<volatile char*>(pages)[offset] = 1;
    // Read before the release, while the pages still count.
    const long long during = PrivateBytes();
    ::VirtualFree(pages, 0, MEM_RELEASE);
    return during - before;
}

}  // namespace vtest
