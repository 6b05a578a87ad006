#include "tests/reliability/HeapBlocks.h"

#include <windows.h>

#include <cstdlib>
#include <vector>

namespace reltest {

namespace {

std::vector<HANDLE> ProcessHeaps()
{
    // Room for a few more than asked, as another thread may make a heap in between.
    std::vector<HANDLE> heaps(::GetProcessHeaps(0, nullptr) + 8);
    const DWORD count = ::GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data());
    if (count > heaps.size())
        return ProcessHeaps();
    heaps.resize(count);
    return heaps;
}

// Locked, so that another thread's allocation cannot move the walk's place; HeapLock fails on
// a heap made without serialisation, which is walked all the same.
bool AddBusyBlocks(HANDLE heap, HeapBlockCount& count)
{
    const bool locked = ::HeapLock(heap) != FALSE;
    PROCESS_HEAP_ENTRY entry = {};
    while (::HeapWalk(heap, &entry)) {
        if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) {
            ++count.blocks;
            count.bytes += entry.cbData;
        }
    }
    const bool walkedToEnd = ::GetLastError() == ERROR_NO_MORE_ITEMS;
    if (locked)
        ::HeapUnlock(heap);
    return walkedToEnd;
}

bool HoldBlocks(std::vector<void*>& blocks, size_t size, int count)
{
    for (int i = 0; i < count; ++i) {
        void* block = std::malloc(size);
        if (block == nullptr)
            return false;
        blocks.push_back(block);
    }
    return true;
}

}  // namespace

HeapBlockCount CountHeapBlocks()
{
    // The list of heaps is itself a block of the C library's heap, held through the walk: the
    // same one block in every count.
    const std::vector<HANDLE> heaps = ProcessHeaps();
    HeapBlockCount count;
    for (HANDLE heap : heaps) {
        if (!AddBusyBlocks(heap, count))
            return HeapBlockCount{ -1, -1 };
    }
    return count;
}

HeapBlockCount GrowthOfFreshBlocks(size_t size, int count)
{
    // The list has its room before either count: that is no part of what a leak would add.
    std::vector<void*> blocks;
    blocks.reserve(2 * static_cast<size_t>(count));
    const bool roomTakenUp = HoldBlocks(blocks, size, count);
    const HeapBlockCount before = CountHeapBlocks();
    const bool freshHeld = HoldBlocks(blocks, size, count);
    const HeapBlockCount during = CountHeapBlocks();
    for (void* block : blocks)
        std::free(block);
    if (!roomTakenUp || !freshHeld || before.blocks < 0 || during.blocks < 0)
        return HeapBlockCount{ -1, -1 };
    return HeapBlockCount{ during.blocks - before.blocks, during.bytes - before.bytes };
}

}  // namespace reltest
