/*
 * Redirects a function this program imports by rewriting its slot in the executable's own import
 * table. The constructor finds the slot, hands out the old pointer and writes the replacement; the
 * destructor puts the old pointer back. With no matching import, m_slot stays null and neither
 * writes anything.
 */
#include "tests/support/Imports.h"

#include <cstring>

namespace vtest {

namespace {

// Where this program's import of function from dll is written, or null.
void** ImportSlot(const char* dll, const char* function)
{
    auto* base = reinterpret_cast<BYTE*>(::GetModuleHandleA(nullptr));
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(
        base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); d->Name != 0; ++d) {
        // Without OriginalFirstThunk there are no names to compare, because the loader fills the
        // FirstThunk array with addresses.
        if (::lstrcmpiA(reinterpret_cast<const char*>(base + d->Name), dll) != 0 || d->OriginalFirstThunk == 0)
            continue;
        const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
        // The two arrays run in step: the third name belongs to the third slot.
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            // An import by ordinal carries a number where the others have the offset of a name.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0)
                return reinterpret_cast<void**>(&slots->u1.Function);
        }
    }
    return nullptr;
}

}  // namespace

ImportOverride::ImportOverride(const char* dll, const char* function, void* replacement, void** original)
    : m_slot(ImportSlot(dll, function))
{
    if (m_slot == nullptr)
        return;
    m_original = *m_slot;
    *original = m_original;
    Write(replacement);
}

ImportOverride::~ImportOverride()
{
    if (m_slot != nullptr)
        Write(m_original);
}

void ImportOverride::Write(void* function)
{
    DWORD protection = 0;
    ::VirtualProtect(m_slot, sizeof *m_slot, PAGE_READWRITE, &protection);
    *m_slot = function;
    ::VirtualProtect(m_slot, sizeof *m_slot, protection, &protection);
}

}  // namespace vtest
