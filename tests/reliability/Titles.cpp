#include "tests/reliability/Titles.h"

#include <cstdio>
#include <cstring>

namespace reltest {

std::string UniquePrefix(const char* what)
{
    char prefix[64];
    std::snprintf(prefix, sizeof prefix, "rel %s %lu ", what, ::GetCurrentProcessId());
    return prefix;
}

std::vector<std::string> WithPrefix(const std::vector<std::string>& entries, const std::string& prefix)
{
    std::vector<std::string> matching;
    for (const std::string& entry : entries)
        if (entry.compare(0, prefix.size(), prefix) == 0)
            matching.push_back(entry);
    return matching;
}

int IndexOf(const std::vector<std::string>& entries, const std::string& text)
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i] == text)
            return static_cast<int>(i);
    return -1;
}

int ExpectedTitleWidth(HWND dialog, const std::string& title)
{
    HDC dc = ::GetDC(dialog);
    LOGFONTA font = {};
    font.lfHeight = -(::GetDeviceCaps(dc, LOGPIXELSY) * 80 / 720);
    font.lfCharSet = DEFAULT_CHARSET;
    std::strcpy(font.lfFaceName, "MS Sans Serif");
    HFONT measuring = ::CreateFontIndirectA(&font);
    HGDIOBJ previous = ::SelectObject(dc, measuring);
    SIZE size = {};
    ::GetTextExtentPointA(dc, title.c_str(), static_cast<int>(title.size()), &size);
    ::SelectObject(dc, previous);
    ::ReleaseDC(dialog, dc);
    ::DeleteObject(measuring);
    return size.cx + 5;
}

}  // namespace reltest
