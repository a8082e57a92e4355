// Counts of what the process holds. Windows answers each directly; Wine answers 0 to
// GetGuiResources, GetProcessHandleCount and the private usage, so there the counts are taken
// the long way: the GDI handle table that the process environment block maps, the handle values
// probed in order, the committed private regions summed, and the process's windows as its user
// objects.
#include "devhost/HostTestApi.h"
#include "devhost/ProcessMemoryWalk.h"

#include <psapi.h>
#include <winternl.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <iterator>
#include <mutex>
#include <thread>

namespace devhost {
namespace {

// Looks for the wine_get_version export, which Wine's ntdll has and the Windows one lacks.
bool UnderWine() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// An entry of Wine's GDI handle table; a live object has a type.
struct WineGdiEntry {
    // CountWineGdiObjects lays this over Wine's memory, so field order and sizes must match that
    // table; only type is read.
    uint64_t object;
    uint32_t owner;
    uint16_t unique;
    uint8_t type;
    uint8_t flags;
    uint64_t user;
};
// 8 + 4 + 2 + 1 + 1 + 8 bytes. Another size would shift every table index after the first.
static_assert(sizeof(WineGdiEntry) == 24);
constexpr size_t kWineGdiEntries = 0x10000;
constexpr size_t kPebGdiTableOffset = 0xF8; // PEB.GdiSharedHandleTable on x64

// The query is looked up at run time. A missing export or a nonzero status gives null, which
// CountWineGdiObjects turns into a count of 0.
const char* ProcessEnvironmentBlock() {
    using Query = LONG(WINAPI*)(HANDLE, PROCESSINFOCLASS, void*, ULONG, ULONG*);
    const auto query = reinterpret_cast<Query>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess")));
    PROCESS_BASIC_INFORMATION basic{};
    if (query == nullptr ||
        query(GetCurrentProcess(), ProcessBasicInformation, &basic, sizeof basic, nullptr) != 0) {
        return nullptr;
    }
    return reinterpret_cast<const char*>(basic.PebBaseAddress);
}

// Walks the whole table on each call, live and without a lock, so objects made or freed meanwhile
// may or may not be counted.
DWORD CountWineGdiObjects() {
    static const char* const peb = ProcessEnvironmentBlock();
    if (peb == nullptr) {
        return 0;
    }
    // The block holds a pointer to the table, not the table itself, hence the extra dereference.
    // It is read anew on each call, while the block's address is kept.
    const auto* table = *reinterpret_cast<const WineGdiEntry* const*>(peb + kPebGdiTableOffset);
    if (table == nullptr) {
        return 0;
    }
    DWORD count = 0;
    for (size_t i = 0; i < kWineGdiEntries; ++i) {
        count += table[i].type != 0 ? 1 : 0;
    }
    return count;
}

// Wine hands out the lowest free handle value, so the live ones lie close together.
DWORD CountHandlesByProbing() {
    DWORD count = 0;
    int misses = 0;
    // Handle values are multiples of 4. The probe ends after 256 free values in a row: with 4, 8
    // and 20 live, the misses at 12 and 16 are forgotten at 20, and the loop stops after 1044 with
    // a count of 3. A handle beyond such a gap is not counted.
    for (uintptr_t value = 4; misses < 256; value += 4) {
        DWORD flags = 0;
        if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) {
            ++count;
            misses = 0;
        } else {
            ++misses;
        }
    }
    return count;
}

SIZE_T SumPrivateCommitted() {
    SIZE_T total = 0;
    ForEachPrivateCommittedRegion(
        [&total](const MEMORY_BASIC_INFORMATION& region) { total += region.RegionSize; });
    return total;
}

// EnumChildWindows descends to grandchildren by itself, so this must not recurse or they would be
// counted twice. Returning TRUE keeps the enumeration going.
BOOL CALLBACK CountChild(HWND, LPARAM count) {
    ++*reinterpret_cast<DWORD*>(count);
    return TRUE;
}

// EnumWindows reports the top-level windows of other processes too, hence the process check. count
// carries the address of the DWORD in CountOwnWindows, which outlives the synchronous enumeration.
BOOL CALLBACK CountOwnTopLevel(HWND window, LPARAM count) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId()) {
        ++*reinterpret_cast<DWORD*>(count);
        EnumChildWindows(window, CountChild, count);
    }
    return TRUE;
}

DWORD CountOwnWindows() {
    DWORD count = 0;
    EnumWindows(CountOwnTopLevel, reinterpret_cast<LPARAM>(&count));
    return count;
}

} // namespace

// Runs on the constructing thread and on the monitor's thread; it shares only the wine flag, whose
// static initialization is thread-safe.
ResourceSample SampleResources() {
    static const bool wine = UnderWine();
    ResourceSample sample;
    sample.tick = GetTickCount64();
    HANDLE process = GetCurrentProcess();
    sample.gdiObjects = GetGuiResources(process, GR_GDIOBJECTS);
    sample.userObjects = GetGuiResources(process, GR_USEROBJECTS);
    GetProcessHandleCount(process, &sample.handles);
    PROCESS_MEMORY_COUNTERS_EX memory{};
    // The size tells the call that the buffer is the extended structure, the one with
    // PrivateUsage.
    memory.cb = sizeof memory;
    if (GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory),
                             sizeof memory)) {
        sample.privateBytes = memory.PrivateUsage;
    }
    // Each long count replaces only a 0, so a figure that Wine does supply is kept.
    if (wine) {
        if (sample.gdiObjects == 0) {
            sample.gdiObjects = CountWineGdiObjects();
        }
        if (sample.userObjects == 0) {
            sample.userObjects = CountOwnWindows();
        }
        if (sample.handles == 0) {
            sample.handles = CountHandlesByProbing();
        }
        if (sample.privateBytes == 0) {
            sample.privateBytes = SumPrivateCommitted();
        }
    }
    return sample;
}

// mutex guards stop and samples, which the sampling thread shares with the owner.
struct ResourceMonitor::Impl {
    mutable std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;
    std::vector<ResourceSample> samples;
    std::thread thread;
};

ResourceMonitor::ResourceMonitor(DWORD intervalMs) : m_impl(std::make_unique<Impl>()) {
    Impl* impl = m_impl.get();
    // Taken before the thread exists, so it needs no lock, and Samples() has at least one entry
    // from the start.
    impl->samples.push_back(SampleResources());
    // The raw pointer stays valid because the destructor joins the thread before m_impl is
    // released.
    impl->thread = std::thread([impl, intervalMs] {
        std::unique_lock lock(impl->mutex);
        // A timeout with stop unset returns false and leads to a sample; a set stop returns true
        // and ends the loop without waiting out the interval.
        while (!impl->wake.wait_for(lock, std::chrono::milliseconds(intervalMs),
                                    [impl] { return impl->stop; })) {
            // Sampling can be slow, so it runs unlocked; Samples() and the destructor need not
            // wait for the mutex meanwhile.
            lock.unlock();
            const ResourceSample sample = SampleResources();
            lock.lock();
            impl->samples.push_back(sample);
        }
    });
}

ResourceMonitor::~ResourceMonitor() {
    {
        // Setting stop under the mutex keeps the notification from falling between the thread's
        // check of stop and its wait, which would delay the join by a whole interval.
        std::lock_guard lock(m_impl->mutex);
        m_impl->stop = true;
    }
    m_impl->wake.notify_all();
    m_impl->thread.join();
}

// Returns a copy, since the thread may grow the vector as soon as the lock is released.
std::vector<ResourceSample> ResourceMonitor::Samples() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->samples;
}

HeapCensus TakeHeapCensus() {
    HeapCensus census;
    ForEachHeapEntry(
        [&census](const PROCESS_HEAP_ENTRY& entry) {
            // Busy blocks add their data size and region entries their committed size; free blocks
            // and uncommitted ranges add nothing. The visitor only adds numbers, as it must not
            // allocate while the heap is locked.
            if ((entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) != 0) {
                census.liveBytes += entry.cbData;
            } else if ((entry.wFlags & PROCESS_HEAP_REGION) != 0) {
                census.committedBytes += entry.Region.dwCommittedSize;
            }
        },
        [] {});
    return census;
}

} // namespace devhost
