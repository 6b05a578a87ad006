#include "tests/reliability/GuiObjects.h"

#include <windows.h>

namespace reltest {

namespace {

long ProbeGdiObjects()
{
    long count = 0;
    for (UINT_PTR value = 1; value <= 0xFFFF; ++value)
        count += ::GetObjectType(reinterpret_cast<HGDIOBJ>(value)) != 0;
    return count;
}

// USER handles come in steps of two from 0x20 (the low bit is not part of the slot).
// Windows of other processes come and go on the desktop of their own accord, so only
// this process's count.
long ProbeUserObjects()
{
    const DWORD self = ::GetCurrentProcessId();
    long count = 0;
    for (UINT_PTR value = 0x20; value <= 0xFFEE; value += 2) {
        HWND window = reinterpret_cast<HWND>(value);
        DWORD owner = 0;
        if (::IsWindow(window) && ::GetWindowThreadProcessId(window, &owner) != 0 && owner == self)
            ++count;
        count += ::IsMenu(reinterpret_cast<HMENU>(value)) != FALSE;
    }
    return count;
}

}  // namespace

GuiObjectCount CountGuiObjects()
{
    GuiObjectCount count;
    count.gdi = static_cast<long>(::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS));
    count.user = static_cast<long>(::GetGuiResources(::GetCurrentProcess(), GR_USEROBJECTS));
    if (count.gdi == 0)
        count.gdi = ProbeGdiObjects();
    if (count.user == 0)
        count.user = ProbeUserObjects();
    return count;
}

}  // namespace reltest
