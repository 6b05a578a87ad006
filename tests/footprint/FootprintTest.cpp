// What the program costs the machine: the size of its file, the DLLs it loads, and the CPU
// it takes while it only waits for the next tick.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The program is 23.5 KiB; its unwind tables back again (about 2 KiB from the run-time,
// 5 KiB from our own objects) would take it over this.
constexpr std::uintmax_t kMaxExeBytes = 25 * 1024;

// vindrel.exe, found from this test program's own place in the build tree.
std::string ProgramPath()
{
    char self[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string path(self);
    path.erase(path.find_last_of("\\/") + 1);
    std::string relative = VINDREL_EXE_RELATIVE;
    std::replace(relative.begin(), relative.end(), '/', '\\');
    return path + relative;
}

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

TEST(ExecutableTest, IsAtMost64KiB)
{
    const std::vector<unsigned char> image = ReadFile(ProgramPath());
    ASSERT_FALSE(image.empty()) << "cannot read " << ProgramPath();
    EXPECT_LE(image.size(), kMaxExeBytes) << ProgramPath();
}

TEST(ExecutableTest, ImportsOnlyTheSystemDllsItNeeds)
{
    PeImports pe(ReadFile(ProgramPath()));
    const std::vector<std::string> names = pe.dllNames();
    ASSERT_EQ(pe.error(), "") << ProgramPath();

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

// The program started as a user starts it, its dialog found, and ended by a Close to that
// dialog when the scope ends (forcibly only if it does not end by itself).
class RunningProgram {
public:
    RunningProgram()
    {
        std::string commandLine = "\"" + ProgramPath() + "\"";
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        m_started = ::CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                                     nullptr, &startup, &m_process) != FALSE;
        if (!m_started)
            return;
        ::WaitForInputIdle(m_process.hProcess, 10000);
        const DWORD start = ::GetTickCount();
        while (m_dialog == nullptr && ::GetTickCount() - start < 10000) {
            ::EnumWindows(&RunningProgram::FindDialog, reinterpret_cast<LPARAM>(this));
            if (m_dialog == nullptr)
                ::Sleep(20);
        }
    }

    ~RunningProgram()
    {
        if (!m_started)
            return;
        if (m_dialog != nullptr)
            ::PostMessageA(m_dialog, WM_CLOSE, 0, 0);
        const DWORD ended = ::WaitForSingleObject(m_process.hProcess, 10000);
        EXPECT_EQ(ended, WAIT_OBJECT_0) << "the program did not end on a Close to its dialog";
        if (ended != WAIT_OBJECT_0) {
            ::TerminateProcess(m_process.hProcess, 1);
            ::WaitForSingleObject(m_process.hProcess, 5000);
        }
        ::CloseHandle(m_process.hThread);
        ::CloseHandle(m_process.hProcess);
    }

    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    bool started() const { return m_started; }
    HWND dialog() const { return m_dialog; }

    // User plus kernel time of all the program's threads, in milliseconds.
    double cpuMs() const
    {
        FILETIME created, exited, kernel, user;
        if (!::GetProcessTimes(m_process.hProcess, &created, &exited, &kernel, &user))
            return -1;
        auto ticks = [](const FILETIME& t) {
            return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
        };
        return static_cast<double>(ticks(kernel) + ticks(user)) / 10000.0;
    }

private:
    static BOOL CALLBACK FindDialog(HWND hwnd, LPARAM lParam)
    {
        auto* self = reinterpret_cast<RunningProgram*>(lParam);
        DWORD pid = 0;
        ::GetWindowThreadProcessId(hwnd, &pid);
        char title[32] = {};
        ::GetWindowTextA(hwnd, title, sizeof title);
        if (pid == self->m_process.dwProcessId && ::IsWindowVisible(hwnd) && std::strcmp(title, "Vindrel") == 0) {
            self->m_dialog = hwnd;
            return FALSE;
        }
        return TRUE;
    }

    PROCESS_INFORMATION m_process = {};
    bool m_started = false;
    HWND m_dialog = nullptr;
};

// The signal is the program's CPU time (GetProcessTimes on its process handle, every thread
// counted) over two seconds in which nothing is asked of it. A dialog that waits in its
// message loop uses none; a loop of its own that polls (peeks, sleeps briefly, looks again,
// or does any work per turn) burns time even when each turn is short. The reading is checked
// first to rise while the program does real work, so that a figure that never moves cannot
// pass for idleness. What it cannot see is a wake-up that does next to nothing in this
// process: a fast timer whose handler returns at once costs its time in the Wine server.
TEST(IdleTest, UsesNoCpuWhileWaitingForTheNextTick)
{
    RunningProgram program;
    ASSERT_TRUE(program.started()) << "cannot start " << ProgramPath();
    ASSERT_NE(program.dialog(), nullptr) << "its dialog did not appear";

    // Work it can be made to do from outside: every activation change rebuilds the open list.
    const double beforeBusy = program.cpuMs();
    ASSERT_GE(beforeBusy, 0.0);
    const DWORD busyStart = ::GetTickCount();
    while (::GetTickCount() - busyStart < 1000)
        ::SendMessageA(program.dialog(), WM_ACTIVATE, WA_INACTIVE, 0);
    const double busy = program.cpuMs() - beforeBusy;
    ASSERT_GT(busy, 50.0) << "the CPU reading does not follow the program's work";

    // Lets the last rebuild's repaint settle before the quiet part is measured.
    ::Sleep(300);
    const double beforeIdle = program.cpuMs();
    ::Sleep(2000);
    const double idle = program.cpuMs() - beforeIdle;
    EXPECT_LE(idle, 20.0) << "CPU used in 2 s of waiting; 1 s of rebuilds used " << busy << " ms";
    std::printf("cpu: %.0f ms in 1 s of rebuilds, %.0f ms in 2 s of waiting\n", busy, idle);

    // Still waiting in its message loop: it takes a message at once.
    DWORD_PTR result = 0;
    EXPECT_NE(::SendMessageTimeoutA(program.dialog(), WM_NULL, 0, 0, SMTO_NORMAL, 2000, &result), 0);
}

}  // namespace
