/*
 * Reads how much memory the process has committed for itself, and measures how far that figure
 * moves while heap copies of a text are held together.
 */
#include "tests/reliability/PrivateBytes.h"

#include <windows.h>
#include <psapi.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace reltest {

long long PrivateBytes()
{
    PROCESS_MEMORY_COUNTERS_EX counters = {};
    counters.cb = sizeof counters;
    if (!::GetProcessMemoryInfo(::GetCurrentProcess(),
                                reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters))
        return -1;
    // Where PrivateUsage is left at zero, PagefileUsage gives the committed bytes instead.
    return static_cast<long long>(counters.PrivateUsage ? counters.PrivateUsage : counters.PagefileUsage);
}

long long GrowthOfCopies(const std::string& text, int count)
{
    std::vector<char*> copies;
    copies.reserve(count);
    // Taken after the list of copies has its room: that is no part of what a leak would add.
    const long long before = PrivateBytes();
    for (int i = 0; i < count; ++i) {
        // One byte more for the terminator: a text of 9 characters asks for 10 bytes a copy.
        char* copy = static_cast<char*>(std::malloc(text.size() + 1));
        if (copy == nullptr)
            break;
        std::memcpy(copy, text.c_str(), text.size() + 1);
        copies.push_back(copy);
    }
    // Read before the copies are freed, since freeing could give back the growth being measured.
    const long long during = PrivateBytes();
    for (char* copy : copies)
        std::free(copy);
    return during - before;
}

}  // namespace reltest
