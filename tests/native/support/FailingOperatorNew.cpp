#include "FailingOperatorNew.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Allocations left before the one that fails; negative when nothing is armed.
std::atomic<long> g_allowed{-1};
std::atomic<bool> g_failed{false};
} // namespace

namespace glyphwell::test {
void FailAllocationAfter(long allowed) noexcept {
    g_failed.store(false);
    g_allowed.store(allowed);
}
bool StopFailingAllocations() noexcept {
    g_allowed.store(-1);
    return g_failed.exchange(false);
}
} // namespace glyphwell::test

// The replacements pair malloc with free; GCC sees only the new and delete names.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
    long allowed = g_allowed.load();
    while (allowed >= 0 && !g_allowed.compare_exchange_weak(allowed, allowed - 1)) {
    }
    if (allowed == 0) {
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
