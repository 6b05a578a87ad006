// The floors: the Win32 calls that a rebuild of the open list and a close sweep cannot do
// without, in the program's order, made straight from a loop with no framework in between,
// on the dialog's own list boxes. Only the measuring font's request is worked out once.
#pragma once
#include <windows.h>

namespace vbench {

struct FloorTargets {
    HWND dialog;       // whose client DC measures the titles
    HWND openList;
    HWND blockedList;
    LOGFONTA font;     // the measuring font's request, worked out once
    bool suppressRedraw = true;
};

// Where a rebuild's time went, in microseconds, added up over its calls of each kind;
// total is the whole rebuild, the rest of which is the enumeration itself and the list's
// reset and redraw.
struct RebuildPhases {
    double title = 0;       // GetWindowTextA
    double visibility = 0;  // IsWindowVisible
    double add = 0;         // LB_ADDSTRING
    double measure = 0;     // reading each title back and measuring it, extent kept
    double total = 0;
    int windows = 0;        // top-level windows enumerated (titles read)
    int checked = 0;        // of them, titled ones whose visibility was checked
    int listed = 0;
};

// Where a sweep's time went, in microseconds.
struct SweepPhases {
    double lookup = 0;   // reading the blocked title and FindWindowA
    double close = 0;    // the Close command, until the target has handled it
    double rebuild = 0;  // the open list's rebuild after it
    double total = 0;
};

// The measuring font as the program asks for it: 8-point MS Sans Serif at the screen's
// resolution, every other field zero.
LOGFONTA MeasuringFont();

// The floor's targets on the dialog's own lists, with the measuring font worked out.
FloorTargets FloorTargetsOf(HWND dialog);

// Empties and refills the open list from the visible top-level windows and fits its
// horizontal extent as the program does: the widest title wider than the list. With phases
// given, adds where the time went to it (the timing costs a little itself).
void FloorRebuild(const FloorTargets& targets, RebuildPhases* phases = nullptr);

// For each blocked title: look it up, and for a window found send the Close command and
// rebuild the open list. With phases given, adds where the time went to it.
void FloorSweep(const FloorTargets& targets, SweepPhases* phases = nullptr);

}  // namespace vbench
