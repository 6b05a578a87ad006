// The instrumented copy of Vindrel: the program's own objects, linked with --wrap around the
// calls below, so that each first reaching of a start-up phase is marked (StartupMarks.h)
// and nothing else changes. Each wrapper marks and calls the real function.
#include <windows.h>

#include "bench/StartupMarks.h"

class CWinApp;
class CDialog;
class CBlockerDlg;

// Member functions are called with the object in ECX (thiscall), as GCC does for i686; the
// x86_64 convention passes it as the first argument, like a free function's.
#pragma GCC diagnostic ignored "-Wattributes"  // thiscall on the free wrapper functions
#define VINDREL_PROBE_THISCALL __attribute__((thiscall))

// The linker's names for them: i686 symbols carry a leading underscore, x86_64 ones do not.
#define VINDREL_PROBE_QUOTE(text) #text
#define VINDREL_PROBE_PREFIX(prefix) VINDREL_PROBE_QUOTE(prefix)
#define VINDREL_PROBE_SYMBOL(name) VINDREL_PROBE_PREFIX(__USER_LABEL_PREFIX__) #name

extern "C" {
CWinApp* RealGetCurrent() __asm__(VINDREL_PROBE_SYMBOL(__real__ZN7CWinApp10GetCurrentEv));
CWinApp* WrapGetCurrent() __asm__(VINDREL_PROBE_SYMBOL(__wrap__ZN7CWinApp10GetCurrentEv));
INT_PTR VINDREL_PROBE_THISCALL RealDoModal(CDialog*) __asm__(VINDREL_PROBE_SYMBOL(__real__ZN7CDialog7DoModalEv));
INT_PTR VINDREL_PROBE_THISCALL WrapDoModal(CDialog*) __asm__(VINDREL_PROBE_SYMBOL(__wrap__ZN7CDialog7DoModalEv));
BOOL VINDREL_PROBE_THISCALL RealOnInitDialog(CDialog*) __asm__(VINDREL_PROBE_SYMBOL(__real__ZN7CDialog12OnInitDialogEv));
BOOL VINDREL_PROBE_THISCALL WrapOnInitDialog(CDialog*) __asm__(VINDREL_PROBE_SYMBOL(__wrap__ZN7CDialog12OnInitDialogEv));
void VINDREL_PROBE_THISCALL RealRefresh(CBlockerDlg*) __asm__(VINDREL_PROBE_SYMBOL(__real__ZN11CBlockerDlg18RefreshOpenWindowsEv));
void VINDREL_PROBE_THISCALL WrapRefresh(CBlockerDlg*) __asm__(VINDREL_PROBE_SYMBOL(__wrap__ZN11CBlockerDlg18RefreshOpenWindowsEv));
}

// WinMain's first call: the entry point reached.
CWinApp* WrapGetCurrent()
{
    vbench::Mark(vbench::kMarkEntry);
    return RealGetCurrent();
}

// The main dialog's DoModal, from InitInstance: the framework's set-up is done.
INT_PTR VINDREL_PROBE_THISCALL WrapDoModal(CDialog* dialog)
{
    vbench::Mark(vbench::kMarkDialogCall);
    return RealDoModal(dialog);
}

// The base's OnInitDialog, the first step of the main dialog's own: the window and its
// controls exist.
BOOL VINDREL_PROBE_THISCALL WrapOnInitDialog(CDialog* dialog)
{
    vbench::Mark(vbench::kMarkInitDialog);
    return RealOnInitDialog(dialog);
}

// The first scan is the initialisation's, the second the first activation's.
void VINDREL_PROBE_THISCALL WrapRefresh(CBlockerDlg* dialog)
{
    static int calls = 0;
    const bool initial = calls++ == 0;
    vbench::Mark(initial ? vbench::kMarkInitScanStart : vbench::kMarkActivationScanStart);
    RealRefresh(dialog);
    vbench::Mark(initial ? vbench::kMarkInitScanEnd : vbench::kMarkActivationScanEnd);
}
