// Where the process's committed private memory is: each allocation of the address space (the
// regions that share an allocation base) sorted into the heaps' regions, the heaps' large blocks
// (allocated apart from the regions), thread stacks (the allocations with a guard page) and the
// rest, with the heaps' free space measured from their own walk.
#include "devhost/HostTestApi.h"
#include "devhost/ProcessMemoryWalk.h"

#include <algorithm>
#include <map>
#include <set>

namespace devhost {
namespace {

const void* AllocationBaseOf(const void* address) {
    MEMORY_BASIC_INFORMATION region{};
    return VirtualQuery(address, &region, sizeof region) == sizeof region ? region.AllocationBase
                                                                          : nullptr;
}

struct HeapAllocations {
    std::set<const void*> regions; // allocation bases of the heaps' regions
    std::set<const void*> large;   // allocation bases of blocks outside every region
};

// Walks every heap under its lock, adding its blocks to census and its allocations to found.
// Nothing is allocated while a heap is locked, since the walk may be over the heap that would
// serve it: the regions and the blocks outside them go into room reserved before.
void WalkHeaps(MemoryCensus* census, HeapAllocations* found) {
    constexpr size_t kRoom = 1024;
    std::vector<std::pair<const char*, const char*>> regions;
    std::vector<const void*> busyOutside;
    regions.reserve(kRoom);
    busyOutside.reserve(kRoom);
    ForEachHeapEntry(
        [&](const PROCESS_HEAP_ENTRY& entry) {
            if ((entry.wFlags & PROCESS_HEAP_REGION) != 0) {
                const auto* first = static_cast<const char*>(entry.lpData);
                if (regions.size() < kRoom) {
                    regions.emplace_back(first, first + entry.Region.dwCommittedSize +
                                                    entry.Region.dwUnCommittedSize);
                }
            } else if ((entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) != 0) {
                census->heapLiveBytes += entry.cbData;
                ++census->heapLiveBlocks;
                const auto* data = static_cast<const char*>(entry.lpData);
                const bool inRegion =
                    std::any_of(regions.begin(), regions.end(), [data](const auto& r) {
                        return data >= r.first && data < r.second;
                    });
                if (!inRegion && busyOutside.size() < kRoom) {
                    busyOutside.push_back(entry.lpData);
                }
            } else if ((entry.wFlags & PROCESS_HEAP_UNCOMMITTED_RANGE) == 0) {
                census->heapFreeBytes += entry.cbData;
                census->heapLargestFree = std::max<SIZE_T>(census->heapLargestFree, entry.cbData);
                ++census->heapFreeBlocks;
            }
        },
        [&] {
            for (const auto& region : regions) {
                found->regions.insert(AllocationBaseOf(region.first));
            }
            for (const void* data : busyOutside) {
                found->large.insert(AllocationBaseOf(data));
            }
            regions.clear();
            busyOutside.clear();
        });
}

} // namespace

MemoryCensus TakeMemoryCensus() {
    MemoryCensus census;
    HeapAllocations heaps;
    WalkHeaps(&census, &heaps);
    // The committed private bytes of each allocation, and whether it holds a guard page.
    std::map<const void*, std::pair<SIZE_T, bool>> allocations;
    ForEachPrivateCommittedRegion([&allocations](const MEMORY_BASIC_INFORMATION& region) {
        auto& allocation = allocations[region.AllocationBase];
        allocation.first += region.RegionSize;
        allocation.second = allocation.second || (region.Protect & PAGE_GUARD) != 0;
    });
    for (const auto& [base, allocation] : allocations) {
        const auto [bytes, guarded] = allocation;
        MemoryCensus::Kind kind = MemoryCensus::Kind::Other;
        if (heaps.regions.count(base) != 0) {
            kind = MemoryCensus::Kind::HeapRegion;
        } else if (heaps.large.count(base) != 0) {
            kind = MemoryCensus::Kind::HeapLargeBlock;
        } else if (guarded) {
            kind = MemoryCensus::Kind::Stack;
        }
        census.committed[static_cast<size_t>(kind)] += bytes;
        census.allocations.push_back({base, bytes, kind});
    }
    return census;
}

const char* MemoryCensus::KindName(Kind kind) {
    switch (kind) {
    case Kind::HeapRegion:
        return "heap regions";
    case Kind::HeapLargeBlock:
        return "heap large blocks";
    case Kind::Stack:
        return "stacks";
    default:
        return "other";
    }
}

} // namespace devhost
