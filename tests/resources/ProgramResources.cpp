/*
 * Maps the shipped program once, as data rather than as running code, and copies single resources
 * out of that mapping, so a caller owns the bytes it gets and has no handle to release.
 */
#include "ProgramResources.h"

#include "tests/support/RunningVindrel.h"

namespace vtest {

HMODULE Program()
{
    // The static is initialised once, so a failed load is remembered as null and not tried again.
    static HMODULE module = ::LoadLibraryExA(ProductExePath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    return module;
}

std::vector<BYTE> ResourceBytes(HMODULE module, LPCSTR type, LPCSTR name)
{
    HRSRC found = ::FindResourceExA(module, type, name, kEnglishUs);
    if (found == nullptr)
        return {};
    HGLOBAL loaded = ::LoadResource(module, found);
    const BYTE* data = static_cast<const BYTE*>(::LockResource(loaded));
    return std::vector<BYTE>(data, data + ::SizeofResource(module, found));
}

// RGBQUAD is blue, green, red.
const RGBQUAD kStandardPalette[16] = {
    { 0, 0, 0, 0 }, { 0, 0, 128, 0 }, { 0, 128, 0, 0 }, { 0, 128, 128, 0 },
    { 128, 0, 0, 0 }, { 128, 0, 128, 0 }, { 128, 128, 0, 0 }, { 192, 192, 192, 0 },
    { 128, 128, 128, 0 }, { 0, 0, 255, 0 }, { 0, 255, 0, 0 }, { 0, 255, 255, 0 },
    { 255, 0, 0, 0 }, { 255, 0, 255, 0 }, { 255, 255, 0, 0 }, { 255, 255, 255, 0 },
};

}  // namespace vtest
