// Moments of a program's start-up, written by an instrumented copy of it into memory that the
// bench shares with it, so that the bench can tell where the start-up went. The shipped
// vindrel.exe has none of this: its instrumented copy (vindrel_startup_probe.exe) is linked
// from the same objects, with StartupProbe.cpp's wrappers around a few of their calls.
#pragma once
#include <windows.h>

namespace vbench {

enum StartupMark {
    kMarkEntry,               // the framework's entry point, WinMain, reached
    kMarkEntryReady,          // the probe's own set-up done (not part of any phase)
    kMarkDialogCall,          // the dialog is asked for
    kMarkInitDialog,          // WM_INITDIALOG reached the program
    kMarkInitScanStart,
    kMarkInitScanEnd,
    kMarkActivationScanStart, // the first activation's scan
    kMarkActivationScanEnd,
    kMarkCount
};

// Where the marks go: performance-counter values, 0 until reached. The bench makes it
// before each start and names it in this environment variable of the started program.
struct StartupMarks {
    LONGLONG at[kMarkCount];
};
constexpr char kStartupMarksVariable[] = "VINDREL_STARTUP_MARKS";

// The shared memory's name for one start of the bench with this process id.
void StartupMarksName(DWORD benchProcessId, int start, char (&name)[64]);

// In the instrumented program: records the moment of mark, the first time it is reached.
void Mark(StartupMark mark);

}  // namespace vbench
