#include "tests/support/Imports.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace vtest {

// A counting stub: on the counted thread it adds one to count, then, on any thread, jumps to
// target. It changes no register but the flags, which no call keeps, and leaves the stack as
// the caller made it, so that it stands for a function of any signature and convention.
struct ImportStub {
    unsigned char code[32];
    volatile LONG count;
    DWORD thread;
    void* target;
};

namespace {

// Calls visit(dll, function, slot) for each function that this program imports by name, with
// the slot its address is written in; stops when visit returns false.
template <typename Visit>
void ForEachImport(Visit visit)
{
    auto* base = reinterpret_cast<BYTE*>(::GetModuleHandleA(nullptr));
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(
        base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); d->Name != 0; ++d) {
        if (d->OriginalFirstThunk == 0)
            continue;
        const char* dll = reinterpret_cast<const char*>(base + d->Name);
        const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (!visit(dll, reinterpret_cast<const char*>(byName->Name), reinterpret_cast<void**>(&slots->u1.Function)))
                return;
        }
    }
}

// Where this program's import of function from dll is written, or null.
void** ImportSlot(const char* dll, const char* function)
{
    void** found = nullptr;
    ForEachImport([&](const char* importDll, const char* name, void** slot) {
        if (::lstrcmpiA(importDll, dll) == 0 && std::strcmp(name, function) == 0)
            found = slot;
        return found == nullptr;
    });
    return found;
}

void WriteSlot(void** slot, void* function)
{
    DWORD protection = 0;
    ::VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &protection);
    *slot = function;
    ::VirtualProtect(slot, sizeof *slot, protection, &protection);
}

bool IsCode(const void* address)
{
    MEMORY_BASIC_INFORMATION info = {};
    if (::VirtualQuery(address, &info, sizeof info) == 0)
        return false;
    return (info.Protect & (PAGE_EXECUTE | PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY)) != 0;
}

void Put(unsigned char*& at, std::initializer_list<unsigned char> bytes)
{
    for (unsigned char b : bytes)
        *at++ = b;
}

void Put32(unsigned char*& at, std::uint32_t value)
{
    std::memcpy(at, &value, sizeof value);
    at += sizeof value;
}

void WriteStub(ImportStub* stub)
{
    unsigned char* at = stub->code;
#if defined(__x86_64__)
    // The thread's id is at gs:[0x48] (its TEB's client id); the data is reached relative to
    // the instruction that follows each reference.
    const auto relative = [&](const volatile void* data, int instructionRest) {
        Put32(at, static_cast<std::uint32_t>(reinterpret_cast<const volatile unsigned char*>(data) - (at + instructionRest)));
    };
    Put(at, { 0x50 });                                            // push rax
    Put(at, { 0x65, 0x48, 0x8B, 0x04, 0x25, 0x48, 0x00, 0x00, 0x00 });  // mov rax, gs:[0x48]
    Put(at, { 0x3B, 0x05 });                                      // cmp eax, [thread]
    relative(&stub->thread, 4);
    Put(at, { 0x58 });                                            // pop rax
    Put(at, { 0x75, 0x07 });                                      // jne past the count
    Put(at, { 0xF0, 0xFF, 0x05 });                                // lock inc dword [count]
    relative(&stub->count, 4);
    Put(at, { 0xFF, 0x25 });                                      // jmp [target]
    relative(&stub->target, 4);
#elif defined(__i386__)
    // The thread's id is at fs:[0x24] (its TEB's client id).
    const auto absolute = [&](const volatile void* data) {
        Put32(at, static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(data)));
    };
    Put(at, { 0x50 });                                            // push eax
    Put(at, { 0x64, 0xA1, 0x24, 0x00, 0x00, 0x00 });              // mov eax, fs:[0x24]
    Put(at, { 0x3B, 0x05 });                                      // cmp eax, [thread]
    absolute(&stub->thread);
    Put(at, { 0x58 });                                            // pop eax
    Put(at, { 0x75, 0x07 });                                      // jne past the count
    Put(at, { 0xF0, 0xFF, 0x05 });                                // lock inc dword [count]
    absolute(&stub->count);
    Put(at, { 0xFF, 0x25 });                                      // jmp [target]
    absolute(&stub->target);
#else
#error "no counting stub for this processor"
#endif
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
    WriteSlot(m_slot, function);
}

ImportCounter::ImportCounter(const std::vector<std::string>& dlls)
{
    std::vector<Import> found;
    ForEachImport([&](const char* dll, const char* name, void** slot) {
        for (const std::string& wanted : dlls)
            if (::lstrcmpiA(dll, wanted.c_str()) == 0 && IsCode(*slot))
                found.push_back({ name, slot, *slot, nullptr });
        return true;
    });
    if (found.empty())
        return;
    auto* stubs = static_cast<ImportStub*>(::VirtualAlloc(nullptr, found.size() * sizeof(ImportStub), MEM_COMMIT | MEM_RESERVE,
                                                    PAGE_EXECUTE_READWRITE));
    if (stubs == nullptr)
        return;
    m_stubs = stubs;
    const DWORD thread = ::GetCurrentThreadId();
    for (size_t i = 0; i < found.size(); ++i) {
        ImportStub* stub = &stubs[i];
        stub->count = 0;
        stub->thread = thread;
        stub->target = found[i].original;
        WriteStub(stub);
        found[i].stub = stub;
    }
    ::FlushInstructionCache(::GetCurrentProcess(), stubs, found.size() * sizeof(ImportStub));
    m_imports = std::move(found);
    for (const Import& import : m_imports)
        WriteSlot(import.slot, import.stub);
}

ImportCounter::~ImportCounter()
{
    for (const Import& import : m_imports)
        WriteSlot(import.slot, import.original);
    if (m_stubs != nullptr)
        ::VirtualFree(m_stubs, 0, MEM_RELEASE);
}

std::map<std::string, long> ImportCounter::calls() const
{
    std::map<std::string, long> calls;
    for (const Import& import : m_imports)
        if (import.stub->count != 0)
            calls[import.name] += import.stub->count;
    return calls;
}

void ImportCounter::reset()
{
    for (const Import& import : m_imports)
        ::InterlockedExchange(&import.stub->count, 0);
}

}  // namespace vtest
