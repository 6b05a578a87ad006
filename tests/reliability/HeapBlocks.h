// The blocks this process's heaps hold, for telling whether a long run leaks them.
#pragma once

namespace reltest {

struct HeapBlockCount {
    long long blocks = 0;  // busy blocks; -1 when a heap could not be walked to its end
    long long bytes = 0;   // what their owners asked for
};

// Walks every heap of the process (GetProcessHeaps; the C library's malloc takes its blocks
// from one of them, as HeapCreate'd heaps and the process heap are listed there too), each
// locked while it is walked, and counts its busy blocks. A leak of one block per rebuild adds
// one block to the count per rebuild, whatever its size and whatever page it lands on.
HeapBlockCount CountHeapBlocks();

// How much more the walk counts while count blocks of the smallest size (one byte each) are
// held from the C library's malloc; they are freed again. Fewer than count blocks would mean
// that some of the heap's blocks are out of the walk's sight, such as those of a front end
// that carves small blocks out of a larger one.
HeapBlockCount GrowthOfSmallestBlocks(int count);

}  // namespace reltest
