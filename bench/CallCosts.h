// What each Win32 call of a rebuild and a sweep costs on its own, per call: the figures
// that explain the floors (vindrel_bench --calls).
#pragma once
#include <windows.h>

namespace vbench {

void PrintCallCosts(HWND dialog, int windows);

}  // namespace vbench
