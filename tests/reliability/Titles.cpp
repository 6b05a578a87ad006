/*
 * Formats the process id into a title prefix, cut at 63 characters when what is long.
 */
#include "tests/reliability/Titles.h"

#include <windows.h>

#include <cstdio>

namespace reltest {

std::string UniquePrefix(const char* what)
{
    char prefix[64];
    std::snprintf(prefix, sizeof prefix, "rel %s %lu ", what, ::GetCurrentProcessId());
    return prefix;
}

}  // namespace reltest
