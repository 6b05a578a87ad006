// Timing, medians and the one table that every benchmark prints into.
#pragma once
#include <windows.h>

#include <functional>
#include <vector>

namespace vbench {

// Microseconds from a fixed start, at the performance counter's resolution.
double NowUs();

double Median(std::vector<double> values);

// Handles every message already queued for this thread, without waiting.
void PumpPending();

struct Run {
    std::function<void()> prepare;  // untimed, before each timed run (may be empty)
    std::function<void()> timed;
    std::function<bool()> check;    // untimed, after each run: did it do its work?
};

struct Comparison {
    double product = 0;  // median of the product's runs, in microseconds
    double floor = 0;    // median of the floor's runs
    int reps = 0;
    int failedChecks = 0;
};

// Runs product and floor in turn, reps times each (after one untimed warm-up of each when
// warmUp), swapping which goes first from one repetition to the next; each timed run
// repeats its work inner times. Medians are per single piece of work.
Comparison Compare(int reps, int inner, const Run& product, const Run& floor, bool warmUp = true);

void PrintHeader();
// One row; unit says what product and floor are measured in.
void PrintRow(const char* name, int n, double product, double floor, const char* unit, int reps);
void PrintNote(const char* text);

}  // namespace vbench
