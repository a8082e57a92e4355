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
namespace {
// The one allocation path of every replacement below; null when the armed failure hits or the
// system has no memory.
void* Allocate(std::size_t size) noexcept {
    long allowed = g_allowed.load();
    while (allowed >= 0 && !g_allowed.compare_exchange_weak(allowed, allowed - 1)) {
    }
    if (allowed == 0) {
        g_failed.store(true);
        return nullptr;
    }
    return std::malloc(size != 0 ? size : 1);
}
void* AllocateOrThrow(std::size_t size) {
    if (void* block = Allocate(size)) {
        return block;
    }
    throw std::bad_alloc();
}
} // namespace

// Every form is replaced, so that no allocation of the program bypasses the failure and no block
// is freed by another allocator than the one that made it (a sanitizer checks that).
void* operator new(std::size_t size) {
    return AllocateOrThrow(size);
}
void* operator new[](std::size_t size) {
    return AllocateOrThrow(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
