// Titles the reliability cases make, kept apart from whatever else is on the desktop.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace reltest {

// "rel <what> <process id> ": no other program's window begins with it.
std::string UniquePrefix(const char* what);

// The entries that begin with prefix, in the order given.
std::vector<std::string> WithPrefix(const std::vector<std::string>& entries, const std::string& prefix);

// The index of the first entry equal to text, or -1.
int IndexOf(const std::vector<std::string>& entries, const std::string& text);

// A title's width as the dialog's lists should measure it: its text in 8-point
// "MS Sans Serif" on the dialog's display context, plus a 5-pixel margin.
int ExpectedTitleWidth(HWND dialog, const std::string& title);

}  // namespace reltest
