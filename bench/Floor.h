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

// The measuring font as the program asks for it: 8-point MS Sans Serif at the screen's
// resolution, every other field zero.
LOGFONTA MeasuringFont();

// Empties and refills the open list from the visible top-level windows and fits its
// horizontal extent as the program does: the widest title wider than the list.
void FloorRebuild(const FloorTargets& targets);

// For each blocked title: look it up, and for a window found send the Close command and
// rebuild the open list.
void FloorSweep(const FloorTargets& targets);

}  // namespace vbench
