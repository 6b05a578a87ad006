// Start-up: from CreateProcess to the program's dialog shown and painted, against two floors:
// a plain Win32 program that does the same start-up work with no framework (startup_floor),
// and one that shows one empty dialog of the same size and style (bare_dialog); then where
// the time goes, phase by phase, in instrumented copies of Vindrel and the first floor.
#pragma once

#include "bench/Figures.h"

namespace vbench {

// Prints both rows; returns the number of starts that did not show a dialog or end.
int StartupBench(const PairPlan& plan);

// Prints the phase table from pairs of starts; returns the number of failed starts.
int StartupPhases(int pairs);

}  // namespace vbench
