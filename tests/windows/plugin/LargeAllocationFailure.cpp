#include "LargeAllocationFailure.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Requests of this size or more fail; 0 lets everything through.
std::atomic<std::size_t> g_limit{0};
std::atomic<bool> g_failed{false};
} // namespace

namespace glyphwell::test {
void FailAllocationsOfAtLeast(std::size_t bytes) noexcept {
    g_failed.store(false);
    g_limit.store(bytes);
}
bool StopFailingLargeAllocations() noexcept {
    g_limit.store(0);
    return g_failed.exchange(false);
}
} // namespace glyphwell::test

// The replacements pair malloc with free; GCC sees only the new and delete names.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
    const std::size_t limit = g_limit.load();
    if (limit != 0 && size >= limit) {
        g_failed.store(true);
        throw std::bad_alloc();
    }
    if (void* block = std::malloc(size != 0 ? size : 1)) {
        return block;
    }
    throw std::bad_alloc();
}
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
