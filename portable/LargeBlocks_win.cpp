/*
 * Hands out, trims and releases whole-page blocks of virtual memory. Shrink decommits the tail but
 * leaves its addresses reserved, so Free can still release a shrunk block by its base address
 * alone.
 */
#include "portable/LargeBlocks.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX // libstdc++ defines it already
#define NOMINMAX
#endif
#include <windows.h>

namespace glyphwell::system_pages {

std::size_t PageSize() noexcept {
    static const std::size_t size = [] {
        SYSTEM_INFO info{};
        ::GetSystemInfo(&info);
        return static_cast<std::size_t>(info.dwPageSize);
    }();
    return size;
}

void* Allocate(std::size_t bytes) noexcept {
    // Keeps one page of headroom, so rounding the size up to whole pages cannot wrap around to a
    // tiny block.
    if (bytes > static_cast<std::size_t>(-1) - PageSize()) {
        return nullptr;
    }
    return ::VirtualAlloc(nullptr, InPages(bytes), MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void Free(void* block, std::size_t) noexcept {
    ::VirtualFree(block, 0, MEM_RELEASE); // the whole reservation, decommitted pages included
}

void Shrink(void* block, std::size_t bytes, std::size_t newBytes) noexcept {
    const std::size_t kept = InPages(newBytes);
    const std::size_t had = InPages(bytes);
    if (kept < had) {
        ::VirtualFree(static_cast<char*>(block) + kept, had - kept, MEM_DECOMMIT);
    }
}

} // namespace glyphwell::system_pages
