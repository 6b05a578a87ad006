// What the resource suite reads the shipped program with: vindrel.exe mapped as data, the
// bytes of one of its resources, and the palette its icon's images index.
#pragma once
#include <windows.h>

#include <vector>

namespace vtest {

constexpr WORD kEnglishUs = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

// vindrel.exe, mapped as data for the whole test program; null when it cannot be loaded.
HMODULE Program();

// The bytes of one resource in US English, or empty when it is not there.
std::vector<BYTE> ResourceBytes(HMODULE module, LPCSTR type, LPCSTR name);

// The standard 16-colour palette, by index, as the icon's images hold it.
extern const RGBQUAD kStandardPalette[16];

}  // namespace vtest
