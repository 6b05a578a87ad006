// What the process holds of private memory, for telling whether a long run leaks it.
#pragma once
#include <cstddef>

namespace reltest {

// This process's private bytes as GetProcessMemoryInfo answers them: PrivateUsage, or
// PagefileUsage where that is 0, as under Wine, which answers PagefileUsage alone (its
// resident anonymous memory plus what of it is swapped out, from Linux's /proc).
long long PrivateBytes();

// How much PrivateBytes grows while bytes of fresh pages are committed and written, then
// released again. Being fresh, they cannot land in room the process already has, as blocks
// from a heap can, so the figure is all of what that much memory adds.
long long GrowthOfFreshPages(size_t bytes);

}  // namespace reltest
