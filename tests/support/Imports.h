// A function this program imports, replaced for one scope. Every call that the program's code
// (linked into the test program) makes to a system library goes through the test program's
// import table, so a test can stand between the program and the platform there: see or change
// what a call gives, without the platform itself changing.
#pragma once
#include <windows.h>

#include <map>
#include <string>
#include <vector>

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

struct ImportStub;

// Every function that this program imports by name from the given DLLs, counted on the
// thread that made the counter, for its scope: so a test sees each call the program's code
// makes to the system, whatever the function, and can name any call that should not be there.
// Each import goes through a small stub that counts and jumps on to the function, with the
// caller's arguments and stack untouched, whatever its signature. An ImportOverride made in
// the counter's scope stands in front of its stub, and its calls on are counted.
class ImportCounter {
public:
    explicit ImportCounter(const std::vector<std::string>& dlls);
    ~ImportCounter();
    ImportCounter(const ImportCounter&) = delete;
    ImportCounter& operator=(const ImportCounter&) = delete;

    // How many functions are counted: 0 when none could be (no such DLL imported, or no
    // memory for the stubs).
    size_t functions() const { return m_imports.size(); }
    // The calls since the counter was made or last reset, by function name; functions not
    // called are left out.
    std::map<std::string, long> calls() const;
    void reset();

private:
    struct Import {
        std::string name;
        void** slot;
        void* original;
        ImportStub* stub;
    };
    std::vector<Import> m_imports;
    void* m_stubs = nullptr;
};

}  // namespace vtest
