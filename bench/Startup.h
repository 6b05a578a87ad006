// Start-up: from CreateProcess to the program's dialog being visible, against a bare Win32
// program that shows one empty dialog of the same size and style.
#pragma once

#include "bench/Figures.h"

namespace vbench {

// Prints the row; returns the number of runs that did not reach a visible dialog or end.
int StartupBench(const PairPlan& plan);

}  // namespace vbench
