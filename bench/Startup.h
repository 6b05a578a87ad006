// Start-up: from CreateProcess to the program's dialog shown and painted, against two floors:
// a plain Win32 program that does the same start-up work with no framework (startup_floor),
// and one that shows one empty dialog of the same size and style (bare_dialog); then where
// the time goes, phase by phase, in instrumented copies of Vindrel and the first floor.
#pragma once
#include <windows.h>

#include <string>

#include "bench/Figures.h"
#include "tests/support/ChildProcess.h"

namespace vbench {

// A program of the build tree started as the suites start one, timed from just before
// CreateProcess until it first went idle, when its dialog has been made, initialised, shown,
// activated and painted, and no message of its start-up is left; its dialog is then looked
// for within a bound, since the first program of a session can go idle before its dialog
// shows. A start with none says which start it was. It ends with the object.
struct TimedStart {
    explicit TimedStart(const std::string& exe);
    bool ok() const { return dialog != nullptr; }

    double startUs;
    vtest::ChildProcess process;
    double shownUs;
    HWND dialog;  // its visible dialog, null when it did not go idle or none showed in time
};

struct StartupRows {
    Comparison likeForLike;  // against startup_floor
    Comparison emptyDialog;  // against bare_dialog
    int failed;              // starts that did not show a dialog or end
};

// Prints both rows.
StartupRows StartupBench(const PairPlan& plan);

// Prints the phase table from pairs of starts; returns the number of failed starts.
int StartupPhases(int pairs);

}  // namespace vbench
