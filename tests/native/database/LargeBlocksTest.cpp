// The storage of the table's large buffers: a resize keeps the bytes it is told to keep across
// every crossing of the large-block size, every byte of the resized block can be written, and a
// large block that shrinks stays where it is; a text pool that grows past the size and is trimmed
// keeps its texts.
#include "database/IvdTextPool.h"
#include "portable/LargeBlocks.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace glyphwell::test {
namespace {

using large_blocks::kLargeBlockBytes;

unsigned char PatternAt(std::size_t i) {
    return static_cast<unsigned char>(i * 131 + 7);
}

TEST(LargeBlocks, ResizeKeepsTheBytesAcrossTheLargeBlockSize) {
    struct Case {
        const char* name;
        std::size_t from;
        std::size_t to;
        bool inPlace; // must stay where it is
    };
    const Case cases[] = {
        {"small grows", 100, 5000, false},
        {"small shrinks", 5000, 100, false},
        {"small becomes large", 1000, kLargeBlockBytes + 1, false},
        {"large becomes small", 3 * kLargeBlockBytes, kLargeBlockBytes - 1, false},
        {"large grows", kLargeBlockBytes, 4 * kLargeBlockBytes + 17, false},
        {"large shrinks by pages", 10 * kLargeBlockBytes + 5, 2 * kLargeBlockBytes + 3, true},
        {"large shrinks within its last page", kLargeBlockBytes + 4000, kLargeBlockBytes + 10,
         true},
        {"large stays", 2 * kLargeBlockBytes, 2 * kLargeBlockBytes, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* block = static_cast<unsigned char*>(large_blocks::Allocate(c.from));
        for (std::size_t i = 0; i < c.from; ++i) {
            block[i] = PatternAt(i);
        }
        const std::size_t kept = c.from < c.to ? c.from : c.to;
        auto* resized =
            static_cast<unsigned char*>(large_blocks::Resize(block, c.from, c.to, kept));
        if (c.inPlace) {
            EXPECT_EQ(resized, block);
        }
        std::size_t wrong = 0;
        for (std::size_t i = 0; i < kept; ++i) {
            wrong += resized[i] != PatternAt(i) ? 1u : 0u;
        }
        EXPECT_EQ(wrong, 0u);
        for (std::size_t i = 0; i < c.to; ++i) {
            resized[i] = 0xA5; // every byte of the new size is there to be written
        }
        large_blocks::Free(resized, c.to);
    }
}

TEST(LargeBlocks, AllocatorServesSmallAndLargeArrays) {
    LargeBlockAllocator<std::uint64_t> allocator;
    for (const std::size_t count : {std::size_t{1}, kLargeBlockBytes / 8 - 1, kLargeBlockBytes / 8,
                                    3 * kLargeBlockBytes / 8 + 5}) {
        SCOPED_TRACE(count);
        std::uint64_t* array = allocator.allocate(count);
        for (std::size_t i = 0; i < count; ++i) {
            array[i] = i;
        }
        EXPECT_EQ(array[count - 1], count - 1);
        allocator.deallocate(array, count);
    }
}

TEST(LargeBlocks, PoolGrownPastTheLargeBlockSizeAndTrimmedKeepsItsTexts) {
    for (const std::size_t texts : {std::size_t{100}, std::size_t{20000}, std::size_t{60000}}) {
        SCOPED_TRACE(texts);
        IvdTextPool pool;
        pool.reserve(3 * texts); // short of what the texts need: the pool grows on the way
        std::string expected;
        for (std::size_t i = 0; i < texts; ++i) {
            const std::string text = "Id_" + std::to_string(i);
            pool.Append(text);
            expected += text;
            expected += '\0';
        }
        pool.reserve(pool.size() +
                     3 * kLargeBlockBytes); // room to spare, which the trim gives back
        pool.shrink_to_fit();
        EXPECT_EQ(pool.capacity(), expected.size());
        EXPECT_EQ(pool.View(), expected);
        IvdTextPool moved(std::move(pool));
        EXPECT_EQ(moved.View(), expected);
    }
}

} // namespace
} // namespace glyphwell::test
