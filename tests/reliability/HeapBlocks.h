// The blocks this process's heaps hold, for telling whether a long run leaks them.
#pragma once
#include <cstddef>

namespace reltest {

struct HeapBlockCount {
    long long blocks = 0;  // busy blocks; -1 when a heap could not be walked to its end
    long long bytes = 0;   // what they hold, as the walk reports it
};

// Walks every heap of the process (GetProcessHeaps lists the process heap and every
// HeapCreate'd one, the C library's malloc heap among them), each locked while it is walked,
// and counts its busy blocks. Where the heap has a front end that carves small blocks out of
// larger ones, as Wine 10's does, the walk sees only the larger ones: a block and its bytes
// here may stand for many of the program's.
HeapBlockCount CountHeapBlocks();

// How much the count grows while count blocks of size bytes are held from the C library's
// malloc beyond as many held first, which take up whatever room the heap already had for
// them; all are freed again. Past that room each block needs room of its own, as a block
// kept at every rebuild does once the first rebuilds have taken up what room there was.
HeapBlockCount GrowthOfFreshBlocks(size_t size, int count);

}  // namespace reltest
