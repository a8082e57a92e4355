// The checker's hashed sets answer exactly as the sequence table and the coverage list do.
#include "database/IvdSequenceTable.h"
#include "tests/native/database/TempFolder.h"
#include "tools/ivdlookup/SequenceSet.h"
#include "variants/IvsSelector.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace glyphwell::test {
namespace {

using tools::SequenceSet;

// Every key the table holds, and the selectors around it, asked of both.
void ExpectSameAnswers(const IvdSequenceTable& table, const SequenceSet& set) {
    // Counts the lookups, because a table without records would run no loop body and pass without
    // asking anything.
    std::size_t asked = 0;
    for (const IvdSequenceRecord& record : table.AllRecords()) {
        // The next base is asked as well, so that misses are tested. It may be registered itself,
        // which is why the expected answer comes from the table and is not simply false.
        for (const std::uint32_t base : {record.key.base, record.key.base + 1}) {
            // Steps of 7 through the 240 selectors ask 35 of them for each base, at offsets 0, 7,
            // up to 238, which keeps a run over a large table short.
            for (std::uint32_t selector = kFirstIvsSelector; selector <= kLastIvsSelector;
                 selector += 7) {
                const bool registered = !table.RecordsOfSequence({base, selector}).empty();
                // An ASSERT leaves only this function, so it must return void, and the calling
                // test goes on after a failure.
                ASSERT_EQ(set.Contains(base, selector), registered) << base << " " << selector;
                ++asked;
            }
            // The steps above can pass over the record's own selector: E0101 is offset 1, no
            // multiple of 7. Records with another kind of selector, or none, are left out because
            // the set does not keep them.
            if (IsIvsSelector(record.key.selector)) {
                ASSERT_TRUE(set.Contains(record.key.base, record.key.selector));
            }
        }
    }
    EXPECT_GT(asked, 0u);
}

TEST(SequenceSet, AnswersAsTheRealSequenceTable) {
    const std::filesystem::path path =
        std::filesystem::path(GLYPHWELL_SHARED_DIR) / "data" / "IVD_Sequences.txt";
    if (!std::filesystem::exists(path)) {
        GTEST_SKIP() << path << " is absent";
    }
    IvdSequenceTable table;
    // Taken before the load and held to the end of the test, so it also covers the reads in
    // FromTable and in the comparison.
    const ExclusiveLockGuard guard(table.Lock());
    table.Load(WidePath(path));
    const SequenceSet set = SequenceSet::FromTable(table);
    ExpectSameAnswers(table, set);
}

TEST(SequenceSet, KeepsOnlyIvsSelectorsAndCharactersAndCountsEachOnce) {
    TempFolder folder;
    const auto path = folder.Write("s.txt", "845B E0100; A; 1\n"
                                            "845B E0100; B; 2\n" // the same sequence again
                                            "845B; A; base alone\n"
                                            "845B FE00; A; standardized\n"
                                            "110000 E0100; A; no character\n"
                                            "10FFFF E01EF; A; the last of both\n"
                                            // each side of the per-base masks
                                            "845B E011F; A; mask, last bit\n"
                                            "845B E0121; A; past the masks\n"
                                            "33FF E0100; A; below them\n"
                                            "A000 E0100; A; above them\n"
                                            "20B9F E0100; A; supplementary\n");
    IvdSequenceTable table;
    const ExclusiveLockGuard guard(table.Lock());
    table.Load(WidePath(path));
    const SequenceSet set = SequenceSet::FromTable(table);
    // Eleven lines give seven members: one repeats a sequence, and three lack an IVS selector or a
    // valid character.
    EXPECT_EQ(set.Size(), 7u);
    for (const auto& [base, selector] :
         std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0x845B, 0xE0100},
                                                              {0x10FFFF, 0xE01EF},
                                                              {0x845B, 0xE011F},
                                                              {0x845B, 0xE0121},
                                                              {0x33FF, 0xE0100},
                                                              {0xA000, 0xE0100},
                                                              {0x20B9F, 0xE0100}}) {
        // The two misses below need gaps in the list. E011F and E0121 leave E0120 free between
        // them, so a line for 845B E0120 would make the check after E011F fail.
        EXPECT_TRUE(set.Contains(base, selector)) << base << " " << selector;
        EXPECT_FALSE(set.Contains(base, selector + 1)) << base << " " << selector;
        EXPECT_FALSE(set.Contains(base + 1, selector)) << base << " " << selector;
    }
    EXPECT_FALSE(set.Contains(0x110000, 0xE0100));
    EXPECT_FALSE(set.Contains(0x845B, 0xE0101));
    // A set that nothing was inserted into must answer a lookup too.
    EXPECT_FALSE(SequenceSet().Contains(0x845B, 0xE0100));
}

TEST(SequenceSet, GrowingKeepsEveryMember) {
    SequenceSet set;
    for (std::uint32_t base = 0x4E00; base < 0x4E00 + 5000; ++base) {
        // Each base gets one selector. 4E00 is 19968, and 19968 % 240 is 48, so the first member
        // is 4E00 E0130.
        set.Insert(base, kFirstIvsSelector + base % 240);
    }
    EXPECT_EQ(set.Size(), 5000u);
    // A second loop, so that the earliest members are looked up after all the growth.
    for (std::uint32_t base = 0x4E00; base < 0x4E00 + 5000; ++base) {
        ASSERT_TRUE(set.Contains(base, kFirstIvsSelector + base % 240)) << base;
        // The remainder wraps from 239 to 0, so the wrong selector stays a valid IVS selector and
        // still differs from the base's own.
        ASSERT_FALSE(set.Contains(base, kFirstIvsSelector + (base + 1) % 240)) << base;
    }
}

} // namespace
} // namespace glyphwell::test
