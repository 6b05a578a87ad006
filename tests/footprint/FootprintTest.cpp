// What the program costs the machine: the size of its file, the DLLs it loads, and the CPU
// it takes while it only waits for the next tick.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/RunningVindrel.h"

namespace {

// The program's size bound. Unwind tables back again, from the run-time or from our own
// objects, would take it over.
constexpr std::uintmax_t kMaxExeBytes = 24 * 1024;

std::vector<unsigned char> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The DLL names of a 32-bit PE image's import and delay-import tables, as written there.
class PeImports {
public:
    explicit PeImports(std::vector<unsigned char> image) : m_image(std::move(image)) {}

    // Empty with error() set when the file is not a well-formed PE32 image.
    std::vector<std::string> dllNames()
    {
        std::vector<std::string> names;
        if (m_image.size() < sizeof(IMAGE_DOS_HEADER))
            return fail("shorter than a DOS header"), names;
        const auto* dos = at<IMAGE_DOS_HEADER>(0);
        if (dos == nullptr || dos->e_magic != IMAGE_DOS_SIGNATURE)
            return fail("no MZ signature"), names;
        m_nt = at<IMAGE_NT_HEADERS32>(dos->e_lfanew);
        if (m_nt == nullptr || m_nt->Signature != IMAGE_NT_SIGNATURE)
            return fail("no PE signature"), names;
        if (m_nt->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR32_MAGIC)
            return fail("not a PE32 image"), names;
        m_sections = at<IMAGE_SECTION_HEADER>(
            dos->e_lfanew + offsetof(IMAGE_NT_HEADERS32, OptionalHeader)
            + m_nt->FileHeader.SizeOfOptionalHeader);
        if (m_sections == nullptr)
            return fail("section table outside the file"), names;

        const IMAGE_DATA_DIRECTORY* dirs = m_nt->OptionalHeader.DataDirectory;
        const DWORD dirCount = m_nt->OptionalHeader.NumberOfRvaAndSizes;
        if (dirCount > IMAGE_DIRECTORY_ENTRY_IMPORT && dirs[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress != 0)
            readTable(dirs[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress, sizeof(IMAGE_IMPORT_DESCRIPTOR),
                      offsetof(IMAGE_IMPORT_DESCRIPTOR, Name), names);
        // Delay-loaded DLLs are imports all the same: they load at the first call.
        if (dirCount > IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT
            && dirs[IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT].VirtualAddress != 0)
            readTable(dirs[IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT].VirtualAddress, 32, 4, names);
        return names;
    }

    const std::string& error() const { return m_error; }

private:
    template <typename T>
    const T* at(std::uint64_t offset) const
    {
        if (offset + sizeof(T) > m_image.size())
            return nullptr;
        return reinterpret_cast<const T*>(m_image.data() + offset);
    }

    // File offset of a relative virtual address, through the section that holds it.
    bool fileOffset(DWORD rva, std::uint64_t& offset) const
    {
        for (WORD i = 0; i < m_nt->FileHeader.NumberOfSections; ++i) {
            const IMAGE_SECTION_HEADER* s = at<IMAGE_SECTION_HEADER>(
                reinterpret_cast<const unsigned char*>(m_sections + i) - m_image.data());
            if (s == nullptr)
                return false;
            const DWORD size = std::max(s->Misc.VirtualSize, s->SizeOfRawData);
            if (rva >= s->VirtualAddress && rva < s->VirtualAddress + size) {
                offset = std::uint64_t(rva - s->VirtualAddress) + s->PointerToRawData;
                return true;
            }
        }
        return false;
    }

    // Walks descriptors of entrySize bytes up to the all-zero one; each holds the RVA of
    // its DLL name at nameField.
    void readTable(DWORD rva, size_t entrySize, size_t nameField, std::vector<std::string>& names)
    {
        std::uint64_t offset = 0;
        if (!fileOffset(rva, offset))
            return fail("import table outside every section");
        for (;; offset += entrySize) {
            if (offset + entrySize > m_image.size())
                return fail("import table runs past the file");
            const unsigned char* entry = m_image.data() + offset;
            if (std::all_of(entry, entry + entrySize, [](unsigned char b) { return b == 0; }))
                return;
            DWORD nameRva;
            std::memcpy(&nameRva, entry + nameField, sizeof nameRva);
            std::uint64_t nameOffset = 0;
            if (!fileOffset(nameRva, nameOffset))
                return fail("DLL name outside every section");
            const auto* first = reinterpret_cast<const char*>(m_image.data() + nameOffset);
            const size_t room = m_image.size() - nameOffset;
            names.emplace_back(first, strnlen(first, room));
        }
    }

    void fail(const char* why)
    {
        if (m_error.empty())
            m_error = why;
    }

    std::vector<unsigned char> m_image;
    const IMAGE_NT_HEADERS32* m_nt = nullptr;
    const IMAGE_SECTION_HEADER* m_sections = nullptr;
    std::string m_error;
};

TEST(ExecutableTest, IsAtMost24KiB)
{
    const std::vector<unsigned char> image = ReadFile(vtest::ProductExePath());
    ASSERT_FALSE(image.empty()) << "cannot read " << vtest::ProductExePath();
    EXPECT_LE(image.size(), kMaxExeBytes) << vtest::ProductExePath();
}

TEST(ExecutableTest, ImportsOnlyTheSystemDllsItNeeds)
{
    PeImports pe(ReadFile(vtest::ProductExePath()));
    const std::vector<std::string> names = pe.dllNames();
    ASSERT_EQ(pe.error(), "") << vtest::ProductExePath();

    const std::vector<std::string> allowed = { "KERNEL32.DLL", "USER32.DLL", "GDI32.DLL", "MSVCRT.DLL" };
    std::vector<std::string> upper;
    for (const std::string& name : names) {
        upper.push_back(Upper(name));
        EXPECT_NE(std::find(allowed.begin(), allowed.end(), upper.back()), allowed.end())
            << "imports " << name;
    }
    // A window program that imported nothing would mean the table was not read at all.
    EXPECT_NE(std::find(upper.begin(), upper.end(), "KERNEL32.DLL"), upper.end());
    EXPECT_NE(std::find(upper.begin(), upper.end(), "USER32.DLL"), upper.end());
}

// The signal is the program's CPU time, every thread counted, while nothing is asked of it. A
// dialog that waits in its message loop uses none; a loop of its own that polls (peeks, sleeps
// briefly, looks again, or does any work per turn) burns time even when each turn is short.
// What a rebuild costs is measured first, in this run, since the machine changes it: rebuilds
// are asked until the reading has clearly moved, which also shows that the reading follows
// the program's work. The quiet part then lasts long enough that a program rebuilding its
// list every 10 ms would use at least as much again, and the program may use half of that.
// What it cannot see is a wake-up that does next to nothing in this process: a fast timer
// whose handler returns at once costs its time in the Wine server.
constexpr double kClearlyMovedMs = 100.0;  // ten ticks of a 100 Hz clock
constexpr DWORD kBusyCapMs = 60000;
constexpr DWORD kPollPeriodMs = 10;
constexpr DWORD kShortestQuietMs = 2000;
constexpr DWORD kLongestQuietMs = 30000;

TEST(IdleTest, UsesNoCpuWhileWaitingForTheNextTick)
{
    vtest::RunningVindrel program;
    ASSERT_TRUE(program.started()) << "cannot start " << vtest::VindrelExePath();
    ASSERT_NE(program.dialog(), nullptr) << "its dialog did not appear";

    // Work it can be made to do from outside: every activation change rebuilds the open list,
    // and the send returns once the rebuild is done.
    const double beforeBusy = program.cpuMs();
    ASSERT_GE(beforeBusy, 0.0) << "no thread of the program could be read";
    const DWORD busyStart = ::GetTickCount();
    int rebuilds = 0;
    double busy = 0;
    while (busy < kClearlyMovedMs && ::GetTickCount() - busyStart < kBusyCapMs) {
        ::SendMessageA(program.dialog(), WM_ACTIVATE, WA_INACTIVE, 0);
        ++rebuilds;
        busy = program.cpuMs() - beforeBusy;
    }
    const DWORD busyMs = ::GetTickCount() - busyStart;
    ASSERT_GE(busy, kClearlyMovedMs) << "the CPU reading did not follow " << rebuilds
                                     << " rebuilds in " << busyMs << " ms";
    const double perRebuild = busy / rebuilds;
    // Long enough that a rebuild every kPollPeriodMs would use kClearlyMovedMs: rounded up to
    // whole milliseconds, so that it never falls short of that by the rounding.
    const double neededMs = std::ceil(kClearlyMovedMs / perRebuild * kPollPeriodMs);
    ASSERT_LE(neededMs, kLongestQuietMs) << "a rebuild costs too little here (" << perRebuild
                                         << " ms) for a 10 ms poll to show within " << kLongestQuietMs << " ms";
    const DWORD quietMs = std::max(static_cast<DWORD>(neededMs), kShortestQuietMs);
    const double pollerMs = perRebuild * quietMs / kPollPeriodMs;

    // Lets the last rebuild's repaint settle before the quiet part is measured.
    ::Sleep(300);
    const double beforeIdle = program.cpuMs();
    ::Sleep(quietMs);
    const double idle = program.cpuMs() - beforeIdle;
    std::printf("cpu: %.0f ms in %d rebuilds (%lu ms), %.0f ms in %lu ms of waiting, where a "
                "rebuild every %lu ms would use about %.0f ms\n",
                busy, rebuilds, busyMs, idle, quietMs, kPollPeriodMs, pollerMs);
    EXPECT_LT(idle, kClearlyMovedMs / 2) << "CPU used in " << quietMs << " ms of waiting";

    // Still waiting in its message loop: it takes a message at once.
    DWORD_PTR result = 0;
    EXPECT_NE(::SendMessageTimeoutA(program.dialog(), WM_NULL, 0, 0, SMTO_NORMAL, 2000, &result), 0);
}

}  // namespace
