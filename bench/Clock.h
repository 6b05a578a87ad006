// The one clock of the benchmarks and their floors.
#pragma once
#include <windows.h>

namespace vbench {

// Microseconds from a fixed start, at the performance counter's resolution. The counter is
// the same in every process of the machine, so moments taken in two processes compare.
double NowUs();

// The same for a counter value read elsewhere.
double CounterUs(LONGLONG counter);

}  // namespace vbench
