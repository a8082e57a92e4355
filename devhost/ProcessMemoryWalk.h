// Walks over the process's own memory, shared by the resource sampler and the memory census.
#pragma once

#include <windows.h>

#include <iterator>

namespace devhost {

// Calls visit(region) for every committed private region of the address space, in address order.
template <class Visit>
void ForEachPrivateCommittedRegion(Visit&& visit) {
    MEMORY_BASIC_INFORMATION region{};
    for (const char* at = nullptr; VirtualQuery(at, &region, sizeof region) == sizeof region;
         at = static_cast<const char*>(region.BaseAddress) + region.RegionSize) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) {
            visit(region);
        }
        if (region.RegionSize == 0) {
            break;
        }
    }
}

// Calls visit(entry) for every entry of every heap of the process, each heap under its lock, and
// then unlocked(), with that heap's lock released. visit must not allocate: the walk may be over
// the heap that would serve it.
template <class Visit, class Unlocked>
void ForEachHeapEntry(Visit&& visit, Unlocked&& unlocked) {
    HANDLE heaps[256];
    const DWORD count = GetProcessHeaps(static_cast<DWORD>(std::size(heaps)), heaps);
    for (DWORD i = 0; i < count && i < std::size(heaps); ++i) {
        if (HeapLock(heaps[i]) == FALSE) {
            continue;
        }
        PROCESS_HEAP_ENTRY entry{};
        while (HeapWalk(heaps[i], &entry) != FALSE) {
            visit(entry);
        }
        HeapUnlock(heaps[i]);
        unlocked();
    }
}

} // namespace devhost
