// Titles the reliability cases make, kept apart from whatever else is on the desktop.
#pragma once
#include <string>

namespace reltest {

// "rel <what> <process id> ": no other program's window begins with it.
std::string UniquePrefix(const char* what);

}  // namespace reltest
