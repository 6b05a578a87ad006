// What the process holds of private memory, for telling whether a long run leaks it.
#pragma once
#include <cstddef>
#include <string>

namespace reltest {

// This process's private bytes as GetProcessMemoryInfo answers them: PrivateUsage, or
// PagefileUsage where that is 0, as under Wine, which answers PagefileUsage alone (its
// resident anonymous memory plus what of it is swapped out, from Linux's /proc).
long long PrivateBytes();

// How much PrivateBytes grows while count copies of text are held, each in a block of its own
// from the C library's heap as the program's strings are; the copies are freed again.
long long GrowthOfCopies(const std::string& text, int count);

}  // namespace reltest
