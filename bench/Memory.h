// Memory: private bytes and working set of Vindrel and of the like-for-like floor, each in a
// process of its own, just after start, after a rebuild over 1,000 windows of another process
// and after many more rebuilds; read with GetProcessMemoryInfo from the bench, and checked
// against what Linux says of the same Wine process.
#pragma once

namespace vbench {

// Prints the memory table; returns the number of steps that did not do their work.
int MemoryBench(int rebuilds);

}  // namespace vbench
