#include "tests/e2e/Remote.h"

#include <atomic>
#include <cstdio>

namespace e2e {

namespace {

constexpr DWORD kStartTimeoutMs = 15000;
constexpr DWORD kGracefulEndMs = 5000;

std::string OwnDirectory()
{
    char path[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string dir(path);
    const size_t slash = dir.find_last_of("\\/");
    return slash == std::string::npos ? std::string(".") : dir.substr(0, slash);
}

std::string Narrow(const wchar_t* text)
{
    const int size = ::WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string result(size > 0 ? size - 1 : 0, '\0');
    if (size > 1)
        ::WideCharToMultiByte(CP_ACP, 0, text, -1, &result[0], size, nullptr, nullptr);
    return result;
}

std::string ClassOf(HWND window)
{
    char name[64] = {};
    ::GetClassNameA(window, name, sizeof name);
    return name;
}

struct EnumByPid {
    DWORD pid;
    std::vector<HWND> windows;
};

BOOL CALLBACK CollectByPid(HWND window, LPARAM lParam)
{
    auto* search = reinterpret_cast<EnumByPid*>(lParam);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(window, &pid);
    if (pid == search->pid)
        search->windows.push_back(window);
    return TRUE;
}

// Wine exports these from kernel32; they are absent on Windows.
using UnixToDosFn = WCHAR*(CDECL*)(const char*);
using DosToUnixFn = char*(CDECL*)(const WCHAR*);

UnixToDosFn WineUnixToDos()
{
    return reinterpret_cast<UnixToDosFn>(
        ::GetProcAddress(::GetModuleHandleA("kernel32.dll"), "wine_get_dos_file_name"));
}

DosToUnixFn WineDosToUnix()
{
    return reinterpret_cast<DosToUnixFn>(
        ::GetProcAddress(::GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name"));
}

std::string HostShellDosPath()
{
    UnixToDosFn toDos = WineUnixToDos();
    if (toDos == nullptr)
        return {};
    WCHAR* dos = toDos(VINDREL_HOST_SH);
    if (dos == nullptr)
        return {};
    std::string path = Narrow(dos);
    ::HeapFree(::GetProcessHeap(), 0, dos);
    return path;
}

}  // namespace

bool WaitFor(const std::function<bool()>& done, DWORD timeoutMs)
{
    const DWORD start = ::GetTickCount();
    while (!done()) {
        if (::GetTickCount() - start >= timeoutMs)
            return false;
        ::Sleep(10);
    }
    return true;
}

std::string VindrelExePath()
{
    std::string path = OwnDirectory() + "\\" + VINDREL_EXE_FROM_TESTS;
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

ChildProcess::ChildProcess(const std::string& commandLine)
{
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    std::string line = commandLine;
    if (!::CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &m_info))
        m_info = {};
    else
        ::WaitForInputIdle(m_info.hProcess, kStartTimeoutMs);
}

ChildProcess::~ChildProcess()
{
    end();
}

bool ChildProcess::waitExit(DWORD timeoutMs) const
{
    return !started() || ::WaitForSingleObject(m_info.hProcess, timeoutMs) == WAIT_OBJECT_0;
}

bool ChildProcess::end()
{
    if (!started())
        return true;
    bool graceful = waitExit(0);
    if (!graceful) {
        for (HWND window : TopLevelWindowsOf(m_info.dwProcessId))
            if (::IsWindowVisible(window))
                ::PostMessageA(window, WM_CLOSE, 0, 0);
        graceful = waitExit(kGracefulEndMs);
    }
    if (!graceful) {
        ::TerminateProcess(m_info.hProcess, 1);
        waitExit(kGracefulEndMs);
    }
    ::CloseHandle(m_info.hThread);
    ::CloseHandle(m_info.hProcess);
    m_info = {};
    return graceful;
}

std::vector<HWND> TopLevelWindowsOf(DWORD pid)
{
    EnumByPid search{ pid, {} };
    ::EnumWindows(CollectByPid, reinterpret_cast<LPARAM>(&search));
    return search.windows;
}

HWND WaitForWindowOf(DWORD pid, const char* className, const char* title, DWORD timeoutMs)
{
    const DWORD start = ::GetTickCount();
    for (;;) {
        for (HWND window : TopLevelWindowsOf(pid))
            if (::IsWindowVisible(window) && ClassOf(window) == className &&
                (title == nullptr || WindowTitle(window) == title))
                return window;
        if (::GetTickCount() - start >= timeoutMs)
            return nullptr;
        ::Sleep(10);
    }
}

std::string WindowTitle(HWND window)
{
    char title[512] = {};
    ::GetWindowTextA(window, title, sizeof title);
    return title;
}

std::vector<std::string> RemoteListEntries(HWND list)
{
    std::vector<std::string> entries;
    const int count = static_cast<int>(::SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        const int length = static_cast<int>(::SendMessageW(list, LB_GETTEXTLEN, i, 0));
        std::vector<wchar_t> text(length > 0 ? length + 1 : 1, L'\0');
        ::SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()));
        entries.push_back(Narrow(text.data()));
    }
    return entries;
}

int RemoteFindEntry(HWND list, const std::string& text)
{
    const std::vector<std::string> entries = RemoteListEntries(list);
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i] == text)
            return static_cast<int>(i);
    return -1;
}

void RemotePick(HWND list, int index)
{
    ::SendMessageW(list, LB_SETCURSEL, index, 0);
    ::SendMessageW(::GetParent(list), WM_COMMAND,
                   MAKEWPARAM(::GetDlgCtrlID(list), LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

RECT RemoteItemScreenRect(HWND list, int index)
{
    RECT item = {};
    ::SendMessageW(list, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&item));
    ::MapWindowPoints(list, HWND_DESKTOP, reinterpret_cast<POINT*>(&item), 2);
    return item;
}

bool FindCloseButton(HWND window, POINT* where)
{
    RECT frame;
    if (!::GetWindowRect(window, &frame))
        return false;
    // The button sits at the right end of the caption: walk inwards along the caption's rows.
    long left = 0, right = 0, top = 0, bottom = 0;
    bool found = false;
    for (long y = frame.top; y < frame.top + 40 && y < frame.bottom; ++y)
        for (long x = frame.right - 1; x > frame.right - 60 && x > frame.left; --x) {
            const LRESULT hit = ::SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(x, y));
            if (hit != HTCLOSE)
                continue;
            if (!found) {
                left = right = x;
                top = bottom = y;
                found = true;
            }
            left = x < left ? x : left;
            right = x > right ? x : right;
            top = y < top ? y : top;
            bottom = y > bottom ? y : bottom;
        }
    if (found)
        *where = { (left + right) / 2, (top + bottom) / 2 };
    return found;
}

Vindrel::Vindrel()
    : m_process("\"" + VindrelExePath() + "\"")
{
    if (!m_process.started())
        return;
    m_dialog = WaitForWindowOf(m_process.pid(), "#32770", "Vindrel", kStartTimeoutMs);
    m_appearedAt = ::GetTickCount();
}

void Vindrel::rescan() const
{
    ::SendMessageW(m_dialog, WM_ACTIVATE, WA_ACTIVE, 0);
}

bool Vindrel::pickOpen(const std::string& title) const
{
    const int index = RemoteFindEntry(openList(), title);
    if (index < 0)
        return false;
    RemotePick(openList(), index);
    return true;
}

void Vindrel::tick() const
{
    ::SendMessageW(m_dialog, WM_TIMER, 1, 0);
}

bool HostShellAvailable()
{
    return !HostShellDosPath().empty() && ::GetFileAttributesA(HostShellDosPath().c_str()) !=
                                              INVALID_FILE_ATTRIBUTES;
}

int RunHostShell(const std::string& command, DWORD timeoutMs)
{
    const std::string shell = HostShellDosPath();
    DosToUnixFn toUnix = WineDosToUnix();
    if (shell.empty() || toUnix == nullptr || command.find('"') != std::string::npos)
        return -1;

    // Wine starts a host program without giving back a handle to wait on, so the command
    // leaves its status in a file that appears only once it has finished.
    static std::atomic<int> serial{0};
    char tempDir[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, tempDir);
    char name[64];
    std::snprintf(name, sizeof name, "vindrel-e2e-%lu-%d.status", ::GetCurrentProcessId(), ++serial);
    const std::string statusFile = std::string(tempDir) + name;
    std::vector<WCHAR> wideDir(MAX_PATH);
    ::MultiByteToWideChar(CP_ACP, 0, tempDir, -1, wideDir.data(), MAX_PATH);
    char* unixDir = toUnix(wideDir.data());
    if (unixDir == nullptr)
        return -1;
    std::string unixStatus = std::string(unixDir);
    ::HeapFree(::GetProcessHeap(), 0, unixDir);
    if (!unixStatus.empty() && unixStatus.back() != '/')
        unixStatus += '/';
    unixStatus += name;

    std::string line = "\"" + shell + "\" -c \"" + command + "; echo $? > '" + unixStatus +
                       ".part'; mv '" + unixStatus + ".part' '" + unixStatus + "'\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    if (!::CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &info))
        return -1;
    if (info.hThread != nullptr)
        ::CloseHandle(info.hThread);
    if (info.hProcess != nullptr)
        ::CloseHandle(info.hProcess);

    const DWORD start = ::GetTickCount();
    while (::GetFileAttributesA(statusFile.c_str()) == INVALID_FILE_ATTRIBUTES) {
        if (::GetTickCount() - start >= timeoutMs)
            return -1;
        ::Sleep(20);
    }
    int status = -1;
    if (FILE* file = std::fopen(statusFile.c_str(), "r")) {
        if (std::fscanf(file, "%d", &status) != 1)
            status = -1;
        std::fclose(file);
    }
    ::DeleteFileA(statusFile.c_str());
    return status;
}

}  // namespace e2e
