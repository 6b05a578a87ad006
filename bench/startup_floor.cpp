// The like-for-like start-up floor: a plain Win32 program, with no framework, that does what
// Vindrel must do before its dialog is visible and at its first activation. It makes the same
// dialog from the same template (it is linked with the program's resources), adds the About
// item to the window menu, sets the icons, scans the open windows with the same calls as the
// bench's rebuild floor and fits the widths, starts the sweep timer, centres the dialog, and
// scans again at every activation change. Built twice: plain for the timed row, and with
// VINDREL_STARTUP_MARKS for the phase breakdown (StartupMarks.h).
#include <windows.h>

#include "bench/Floor.h"
#include "resource.h"

#ifdef VINDREL_STARTUP_MARKS
#include "bench/StartupMarks.h"
#define FLOOR_MARK(mark) vbench::Mark(vbench::mark)
#else
#define FLOOR_MARK(mark) ((void)0)
#endif

namespace {

constexpr UINT kSweepTimerId = 1;
constexpr UINT kSweepPeriodMs = 7500;

HICON icon = nullptr;
vbench::FloorTargets lists;
int scans = 0;

void Scan()
{
    // The first scan is the initialisation's, the second the first activation's.
    const bool initial = scans++ == 0;
    if (initial)
        FLOOR_MARK(kMarkInitScanStart);
    else
        FLOOR_MARK(kMarkActivationScanStart);
    vbench::FloorRebuild(lists);
    if (initial)
        FLOOR_MARK(kMarkInitScanEnd);
    else
        FLOOR_MARK(kMarkActivationScanEnd);
}

void AddAboutItem(HWND dialog)
{
    HMENU menu = ::GetSystemMenu(dialog, FALSE);
    char text[64];
    if (::LoadStringA(::GetModuleHandleA(nullptr), IDS_ABOUTBOX, text, sizeof text) > 0) {
        ::AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
        ::AppendMenuA(menu, MF_STRING, IDM_ABOUTBOX, text);
    }
}

// The template asks for no placement, so the dialog is centred in the work area.
void Centre(HWND dialog)
{
    RECT area;
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    RECT own;
    ::GetWindowRect(dialog, &own);
    const int x = area.left + (area.right - area.left - (own.right - own.left)) / 2;
    const int y = area.top + (area.bottom - area.top - (own.bottom - own.top)) / 2;
    ::SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK FloorDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        FLOOR_MARK(kMarkInitDialog);
        lists = vbench::FloorTargetsOf(dialog);
        AddAboutItem(dialog);
        ::SendMessageA(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
        ::SendMessageA(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
        Scan();
        ::SetTimer(dialog, kSweepTimerId, kSweepPeriodMs, nullptr);
        Centre(dialog);
        return TRUE;
    case WM_ACTIVATE:
        // Handled, so the dialog manager's focus saving is skipped, as in Vindrel.
        Scan();
        return TRUE;
    case WM_TIMER:
        // The floor blocks nothing, so its sweep has nothing to look up.
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)
            ::EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    FLOOR_MARK(kMarkEntry);
    icon = ::LoadIconA(instance, MAKEINTRESOURCEA(IDR_MAINFRAME));
    FLOOR_MARK(kMarkDialogCall);
    ::DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_MAIN_DIALOG), nullptr, &FloorDialogProc, 0);
    return 0;
}
