// Reading and picking in list boxes, of this process or another, as tests look at them.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace vtest {

// The entries of the list box, in list order. Another process's list is read with the wide
// messages: across processes the ANSI LB_GETTEXT fills the buffer with UTF-16 under Wine.
std::vector<std::string> ListEntries(HWND list);

// The index of the first entry equal to text, letter case counted (LB_FINDSTRINGEXACT
// ignores it), or -1.
int IndexOf(const std::vector<std::string>& entries, const std::string& text);
int FindEntry(HWND list, const std::string& text);

// How many entries equal text; whether any does.
int Count(const std::vector<std::string>& entries, const std::string& text);
bool Contains(const std::vector<std::string>& entries, const std::string& text);

// The entries that begin with prefix, in the order given: a test's own titles, apart from
// whatever else the desktop shows.
std::vector<std::string> WithPrefix(const std::vector<std::string>& entries, const std::string& prefix);

// Selects the entry and sends the parent the list's selection-change notification, as the
// list does when a user picks an entry (LB_SETCURSEL alone sends nothing). Should its
// handling not return within the modal bound, the test fails at the caller's line, naming the
// boxes the handling opened, which are ended (in another program, from outside).
void PickEntry(HWND list, int index,
               const char* file = __builtin_FILE(), int line = __builtin_LINE());

int HorizontalExtent(HWND list);

}  // namespace vtest
