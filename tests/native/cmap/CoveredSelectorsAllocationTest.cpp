// CoveredSelectors allocates nothing beyond growing its output. A program of its own, since it
// counts through a replaced global operator new.
#include "CmapCases.h"
#include "variants/CmapCoverage.h"

#include "CountingOperatorNew.h"

#include <gtest/gtest.h>

#include <string>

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

    const long before = AllocationCount();
    std::size_t found = 0;
    for (std::uint32_t base = 0x8458; base < 0x8460; ++base) {
        CoveredSelectors(base, coverage, selectors);
        found += selectors.size();
    }
    EXPECT_EQ(AllocationCount(), before);
    EXPECT_EQ(found, 4u * 32u);

    // The counter does count: an output without room grows.
    std::u32string small;
    CoveredSelectors(0x845B, coverage, small);
    EXPECT_GT(AllocationCount(), before);
}

} // namespace
} // namespace glyphwell::test
