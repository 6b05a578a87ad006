/*
 * Sends window messages to another process's windows to learn where to click and which control has
 * the focus, and runs host shell commands under Wine. Two path converters looked up at run time in
 * kernel32 carry the shell part: one turns the host shell's path into a DOS path for
 * CreateProcess, the other gives the Unix name of the temp directory. A command's result comes
 * back through a status file there, which the shell writes under its Unix name and this process
 * polls under its DOS name. Where the converters are absent, the shell functions report false or
 * -1.
 */
#include "tests/e2e/Remote.h"

#include <atomic>
#include <cstdio>
#include <vector>

namespace e2e {

namespace {

std::string Narrow(const wchar_t* text)
{
    // With a length of -1 the size includes the terminating null: "abc" gives 4, so the string
    // gets 3 characters and the null lands on its own terminator. A failed conversion gives 0 and
    // an empty string.
    const int size = ::WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string result(size > 0 ? size - 1 : 0, '\0');
    if (size > 1)
        ::WideCharToMultiByte(CP_ACP, 0, text, -1, &result[0], size, nullptr, nullptr);
    return result;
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

RECT RemoteItemScreenRect(HWND list, int index)
{
    // The system marshals this list box message between processes, so a local RECT works. Its two
    // corners are then mapped as two points.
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
            // Each probe waits for the window's thread to answer, up to 40 rows of 59 columns.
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
    // The middle of all hits keeps the click off the button's edge: columns 770 to 789 give 779.
    if (found)
        *where = { (left + right) / 2, (top + bottom) / 2 };
    return found;
}

HWND FocusOf(HWND window)
{
    GUITHREADINFO info = {};
    // Without its size set the call fails, and the zeroed structure then yields a null focus.
    info.cbSize = sizeof info;
    ::GetGUIThreadInfo(::GetWindowThreadProcessId(window, nullptr), &info);
    return info.hwndFocus;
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
    // The command is placed between double quotes below, so one inside it would end the argument
    // early.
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

    // Written as .part and then renamed, the status file never shows up half written to the poll
    // below.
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

    if (!vtest::WaitFor([&] { return ::GetFileAttributesA(statusFile.c_str()) != INVALID_FILE_ATTRIBUTES; },
                        timeoutMs))
        return -1;
    // Stays -1 if the file cannot be opened or holds no number.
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
