#include "tests/support/Lists.h"

#include <algorithm>

#include "tests/support/ModalGuard.h"

namespace vtest {

namespace {

bool OfThisProcess(HWND window)
{
    DWORD pid = 0;
    ::GetWindowThreadProcessId(window, &pid);
    return pid == ::GetCurrentProcessId();
}

std::string Narrow(const std::wstring& wide)
{
    // With -1 as the length the size counts the terminating NUL: "abc" gives 4, so the string gets
    // 3 characters and the second call's NUL lands on the terminator the string already has. A
    // failed conversion gives 0 and ends as an empty string.
    const int size = ::WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string text(size > 1 ? size - 1 : 0, '\0');
    if (size > 1)
        ::WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, &text[0], size, nullptr, nullptr);
    return text;
}

std::string EntryOfOwnList(HWND list, int index)
{
    const int length = static_cast<int>(::SendMessageA(list, LB_GETTEXTLEN, index, 0));
    std::string text(length > 0 ? length : 0, '\0');
    const int copied = static_cast<int>(
        ::SendMessageA(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(&text[0])));
    // The length asked for first may exceed what is copied, so the count LB_GETTEXT returns
    // decides. LB_ERR is -1 and gives an empty string.
    text.resize(copied > 0 ? copied : 0);
    return text;
}

std::string EntryOfRemoteList(HWND list, int index)
{
    const int length = static_cast<int>(::SendMessageW(list, LB_GETTEXTLEN, index, 0));
    // One more than the length, for the NUL that LB_GETTEXT writes. On LB_ERR or an empty entry
    // the single NUL remains and Narrow gets an empty string.
    std::wstring text(length > 0 ? length + 1 : 1, L'\0');
    ::SendMessageW(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(&text[0]));
    return Narrow(text.c_str());
}

}  // namespace

std::vector<std::string> ListEntries(HWND list)
{
    const bool own = OfThisProcess(list);
    std::vector<std::string> entries;
    const int count = static_cast<int>(::SendMessageA(list, LB_GETCOUNT, 0, 0));
    // LB_ERR from LB_GETCOUNT is -1, so the loop does not run and the result is empty.
    for (int i = 0; i < count; ++i)
        entries.push_back(own ? EntryOfOwnList(list, i) : EntryOfRemoteList(list, i));
    return entries;
}

int IndexOf(const std::vector<std::string>& entries, const std::string& text)
{
    const auto found = std::find(entries.begin(), entries.end(), text);
    return found == entries.end() ? -1 : static_cast<int>(found - entries.begin());
}

int FindEntry(HWND list, const std::string& text)
{
    return IndexOf(ListEntries(list), text);
}

int Count(const std::vector<std::string>& entries, const std::string& text)
{
    return static_cast<int>(std::count(entries.begin(), entries.end(), text));
}

bool Contains(const std::vector<std::string>& entries, const std::string& text)
{
    return IndexOf(entries, text) >= 0;
}

std::vector<std::string> WithPrefix(const std::vector<std::string>& entries, const std::string& prefix)
{
    std::vector<std::string> matching;
    // compare clamps to the entry's length, so "ab" against the prefix "abc" is merely unequal,
    // and an empty prefix matches every entry.
    for (const std::string& entry : entries)
        if (entry.compare(0, prefix.size(), prefix) == 0)
            matching.push_back(entry);
    return matching;
}

void PickEntry(HWND list, int index, const char* file, int line)
{
    // A pick that opens a box nobody answers would otherwise hold the suite until CTest's
    // limit; the box is the list's thread's, in whichever process that is.
    ModalGuard guard("the pick's handling to return (a box it opened, unanswered, holds it)",
                     kModalBoundMs, list, file, line);
    ::SendMessageA(list, LB_SETCURSEL, index, 0);
    ::SendMessageA(::GetParent(list), WM_COMMAND,
                   MAKEWPARAM(::GetDlgCtrlID(list), LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

int HorizontalExtent(HWND list)
{
    return static_cast<int>(::SendMessageA(list, LB_GETHORIZONTALEXTENT, 0, 0));
}

}  // namespace vtest
