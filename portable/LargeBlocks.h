// Storage for the few large buffers that live from one sequence file load to the next (the
// table's records and text pools): a block of kLargeBlockBytes or more is taken from the system
// as whole pages and given back to it when freed, so that it leaves no hole in the process heap.
// A heap keeps such a hole committed once smaller blocks have been placed on both sides of it,
// and a load that asks for the same sizes again after other work then grows the heap instead of
// refilling it. Smaller blocks come from malloc, as before.
//
// Every call names the block's size as it was allocated or last resized: that size says where
// the block came from. Allocation failures throw std::bad_alloc.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

namespace glyphwell {

namespace system_pages {
// The system's page size.
[[nodiscard]] std::size_t PageSize() noexcept;
// bytes rounded up to whole pages.
[[nodiscard]] inline std::size_t InPages(std::size_t bytes) noexcept {
    const std::size_t page = PageSize();
    return (bytes + page - 1) / page * page;
}
// Whole pages, committed and zeroed, or nullptr.
[[nodiscard]] void* Allocate(std::size_t bytes) noexcept;
// The pages of a block of bytes from Allocate (or from Allocate and then Shrink to bytes).
void Free(void* block, std::size_t bytes) noexcept;
// Gives back the pages of the block beyond newBytes, in place (newBytes <= bytes).
void Shrink(void* block, std::size_t bytes, std::size_t newBytes) noexcept;
} // namespace system_pages

namespace large_blocks {

inline constexpr std::size_t kLargeBlockBytes = 64 * 1024;

[[nodiscard]] inline bool IsLarge(std::size_t bytes) noexcept {
    return bytes >= kLargeBlockBytes;
}

[[nodiscard]] inline void* Allocate(std::size_t bytes) {
    void* block =
        IsLarge(bytes) ? system_pages::Allocate(bytes) : std::malloc(bytes != 0 ? bytes : 1);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}

inline void Free(void* block, std::size_t bytes) noexcept {
    if (block == nullptr) {
        return;
    }
    if (IsLarge(bytes)) {
        system_pages::Free(block, bytes);
    } else {
        std::free(block);
    }
}

// The block resized from bytes to newBytes with its first `kept` bytes (at most either size)
// kept: in place when both sizes are large and it shrinks, or when both are small and realloc
// manages; otherwise a new block, the bytes copied, the old one freed. On failure the block is
// left as it was and std::bad_alloc thrown.
[[nodiscard]] inline void* Resize(void* block, std::size_t bytes, std::size_t newBytes,
                                  std::size_t kept) {
    if (block == nullptr) {
        return Allocate(newBytes);
    }
    if (IsLarge(bytes) && IsLarge(newBytes) && newBytes <= bytes) {
        system_pages::Shrink(block, bytes, newBytes);
        return block;
    }
    if (!IsLarge(bytes) && !IsLarge(newBytes)) {
        void* resized = std::realloc(block, newBytes != 0 ? newBytes : 1);
        if (resized == nullptr) {
            throw std::bad_alloc();
        }
        return resized;
    }
    void* resized = Allocate(newBytes);
    std::memcpy(resized, block, kept);
    Free(block, bytes);
    return resized;
}

} // namespace large_blocks

// A standard allocator over large_blocks, for a container whose storage can be large. Small
// arrays come from operator new, as with std::allocator.
template <class T>
struct LargeBlockAllocator {
    using value_type = T;

    LargeBlockAllocator() noexcept = default;
    template <class U>
    LargeBlockAllocator(const LargeBlockAllocator<U>&) noexcept {}

    [[nodiscard]] T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) {
            throw std::bad_alloc();
        }
        const std::size_t bytes = n * sizeof(T);
        return static_cast<T*>(large_blocks::IsLarge(bytes) ? large_blocks::Allocate(bytes)
                                                            : ::operator new(bytes));
    }
    void deallocate(T* block, std::size_t n) noexcept {
        const std::size_t bytes = n * sizeof(T);
        if (large_blocks::IsLarge(bytes)) {
            large_blocks::Free(block, bytes);
        } else {
            ::operator delete(block);
        }
    }

    template <class U>
    friend bool operator==(const LargeBlockAllocator&, const LargeBlockAllocator<U>&) noexcept {
        return true;
    }
};

} // namespace glyphwell
