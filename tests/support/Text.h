// A CString holding a test's text. The program only ever fills its strings from a list
// entry or a resource, so CString has no constructor from text; tests fill the buffer.
#pragma once
#include <string.h>

#include "platform/framework/String.h"

namespace vtest {

inline CString MakeCString(const char* text)
{
    CString s;
    const int length = static_cast<int>(strlen(text));
    memcpy(s.GetBuffer(length), text, length);
    s.ReleaseBuffer(length);
    return s;
}

}  // namespace vtest
