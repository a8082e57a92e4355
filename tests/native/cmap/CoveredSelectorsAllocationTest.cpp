// CoveredSelectors allocates nothing beyond growing its output. A program of its own, since it
// replaces the global operator new to count.
#include "CmapCases.h"
#include "variants/CmapCoverage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

namespace {
std::atomic<long> g_allocations{0};
} // namespace

// The replacements pair malloc with free; GCC sees only the new and delete names.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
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

namespace glyphwell::test {
namespace {

TEST(CoveredSelectors, AllocatesNothingWhenTheOutputHasRoom) {
    std::vector<SelectorRecord> records;
    for (std::uint32_t selector = 0xE0100; selector < 0xE0120; ++selector) {
        records.push_back({selector, std::vector<UvsRange>{{0x845B, 3}}, std::nullopt});
    }
    CoverageList coverage;
    ReadIvsCoverage(CmapWithSubtable(Format14Subtable(records)).Bytes(), coverage);
    std::u32string selectors;
    selectors.reserve(64);

    const long before = g_allocations.load();
    std::size_t found = 0;
    for (std::uint32_t base = 0x8458; base < 0x8460; ++base) {
        CoveredSelectors(base, coverage, selectors);
        found += selectors.size();
    }
    EXPECT_EQ(g_allocations.load(), before);
    EXPECT_EQ(found, 4u * 32u);

    // The counter does count: an output without room grows.
    std::u32string small;
    CoveredSelectors(0x845B, coverage, small);
    EXPECT_GT(g_allocations.load(), before);
}

} // namespace
} // namespace glyphwell::test
