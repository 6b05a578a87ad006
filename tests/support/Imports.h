// A function this program imports, replaced for one scope. Every call that the program's code
// (linked into the test program) makes to a system library goes through the test program's
// import table, so a test can stand between the program and the platform there: see or change
// what a call gives, without the platform itself changing.
#pragma once
#include <windows.h>

namespace vtest {

class ImportOverride {
public:
    // function of dll, as this program imports it, is replacement until the scope ends.
    // *original is the function replaced, set before the replacement is written, so that the
    // replacement can call on at once, from any thread.
    template <typename Function>
    ImportOverride(const char* dll, const char* function, Function replacement, Function* original)
        : ImportOverride(dll, function, reinterpret_cast<void*>(replacement),
                         reinterpret_cast<void**>(original))
    {
    }
    ~ImportOverride();
    ImportOverride(const ImportOverride&) = delete;
    ImportOverride& operator=(const ImportOverride&) = delete;

    // False when this program imports no such function by name: then nothing was replaced.
    bool found() const { return m_slot != nullptr; }

private:
    ImportOverride(const char* dll, const char* function, void* replacement, void** original);
    void Write(void* function);

    void** m_slot = nullptr;
    void* m_original = nullptr;
};

}  // namespace vtest
