// The format 14 readers on small tables: what they find, and that faulty counts and offsets
// neither reach outside the table nor lose the sound parts before them.
#include "CmapCases.h"
#include "TableBuilder.h"
#include "variants/CmapCoverage.h"
#include "variants/CoverageBuckets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace glyphwell::test {
namespace {

std::vector<CoveragePair> PairsOf(const CoverageList& list) {
    return {list.Pairs().begin(), list.Pairs().end()};
}

void ExpectCase(const CmapCase& testCase) {
    SCOPED_TRACE(testCase.name);
    const ExactBytes table(testCase.table.Bytes());
    CoverageList coverage;
    ReadIvsCoverage(table.Span(), coverage);
    EXPECT_EQ(PairsOf(coverage), testCase.pairs);
    EXPECT_EQ(coverage.Capacity(), coverage.Count());
    EXPECT_EQ(CmapHasIvsSelector(table.Span()), testCase.hasIvsSelector);
}

TEST(ReadIvsCoverage, WellFormedTables) {
    for (const CmapCase& testCase : WellFormedCases()) {
        ExpectCase(testCase);
    }
}

// Under the address sanitizer each table sits in a block of exactly its size, so a read past
// the end fails the test.
TEST(ReadIvsCoverage, MalformedTables) {
    for (const CmapCase& testCase : MalformedCases()) {
        ExpectCase(testCase);
    }
}

// Every shorter table is a malformed one; none may be read past its end, and a cut can only
// lose pairs, never invent them.
TEST(ReadIvsCoverage, EveryPrefixOfEveryCase) {
    std::vector<CmapCase> cases = WellFormedCases();
    for (CmapCase& testCase : MalformedCases()) {
        cases.push_back(std::move(testCase));
    }
    CoverageList coverage;
    for (const CmapCase& testCase : cases) {
        const std::vector<std::uint8_t>& bytes = testCase.table.Bytes();
        for (std::size_t size = 0; size < bytes.size(); ++size) {
            SCOPED_TRACE(testCase.name + " cut to " + std::to_string(size));
            const ExactBytes table(std::span<const std::uint8_t>(bytes).first(size));
            ReadIvsCoverage(table.Span(), coverage);
            EXPECT_TRUE(std::includes(testCase.pairs.begin(), testCase.pairs.end(),
                                      coverage.Pairs().begin(), coverage.Pairs().end()));
            EXPECT_EQ(coverage.Capacity(), coverage.Count());
            if (!coverage.Empty()) {
                EXPECT_TRUE(CmapHasIvsSelector(table.Span()));
            }
        }
    }
}

// Blocks of 256 code points with many pairs are sorted by counting, the others by insertion;
// both must order by code point and then selector whatever order the records come in, and ranges
// that cross a block boundary, or reach U+10FFFF, must land in both blocks.
TEST(ReadIvsCoverage, SortsEveryBlockWhateverTheRecordOrder) {
    const std::vector<std::uint32_t> orders[] = {
        {0xE0100, 0xE0101, 0xE0102, 0xE0103, 0xE0104, 0xE01EF},
        {0xE01EF, 0xE0104, 0xE0103, 0xE0102, 0xE0101, 0xE0100},
        {0xE0103, 0xE0100, 0xE01EF, 0xE0101, 0xE0104, 0xE0102},
    };
    const std::vector<UvsRange> ranges = {
        {0x4E00, 40},   // 41 pairs a record in one block: 246 in all, sorted by counting
        {0x4EF0, 0x20}, // across the boundary of 0x4F00
        {0x10FFF0, 20}, // past U+10FFFF: 16 kept
        {0x9000, 2},    // a small block: insertion
    };
    for (const std::vector<std::uint32_t>& order : orders) {
        SCOPED_TRACE(order.front());
        std::vector<SelectorRecord> records;
        std::vector<CoveragePair> expected;
        for (std::uint32_t selector : order) {
            records.push_back({selector, ranges, std::vector<std::uint32_t>{0x9001, 0x4E05}});
            for (const UvsRange& range : ranges) {
                for (std::uint32_t v = range.start;
                     v <= range.start + range.additionalCount && v <= 0x10FFFF; ++v) {
                    expected.push_back({v, selector});
                }
            }
            expected.push_back({0x9001, selector});
            expected.push_back({0x4E05, selector});
        }
        std::sort(expected.begin(), expected.end());
        CoverageList coverage;
        ReadIvsCoverage(CmapWithSubtable(Format14Subtable(records)).Bytes(), coverage);
        EXPECT_EQ(PairsOf(coverage), expected);
    }
}

// The first pass takes each non-default table to be in code point order and searches for where
// each block's run of mappings ends. In order, runs of any length starting anywhere in a block must
// be counted exactly; out of order, the counts come out wrong, and the pairs must still be all
// that are listed, sorted.
TEST(ReadIvsCoverage, MappingsInAndOutOfCodePointOrder) {
    // count code points from first, step apart.
    const auto run = [](std::uint32_t first, std::uint32_t count, std::uint32_t step) {
        std::vector<std::uint32_t> codePoints;
        for (std::uint32_t i = 0; i < count; ++i) {
            codePoints.push_back(first + i * step);
        }
        return codePoints;
    };
    // Runs of 1, 2, 3, 5, 8, ... 233 mappings in successive blocks, each from a different offset.
    std::vector<std::uint32_t> growingRuns;
    for (std::uint32_t block = 0, a = 1, b = 2; a < 256; ++block, b += std::exchange(a, b)) {
        const std::vector<std::uint32_t> one =
            run(0x20000 + block * 256 + (block * 37) % (256 - a), a, 1);
        growingRuns.insert(growingRuns.end(), one.begin(), one.end());
    }
    struct Row {
        const char* name;
        std::vector<std::uint32_t> mappings;
    };
    const Row rows[] = {
        {"one mapping", {0x845B}},
        {"a run through three block boundaries", run(0x4DF0, 0x221, 1)},
        {"every other code point through blocks", run(0x4E01, 600, 2)},
        {"one mapping a block", run(0x4E80, 40, 0x100)},
        {"runs of growing length", growingRuns},
        {"the same code point repeated", {0x845A, 0x845B, 0x845B, 0x845B, 0x8500}},
        {"the last ones at U+10FFFF and past it", {0x10FFFE, 0x10FFFF, 0x110000, 0xFFFFFF}},
        // Out of order.
        {"blocks descending", {0x9001, 0x4E05}},
        {"out of order inside one block", {0x845C, 0x845B, 0x845A}},
        {"a later mapping in an earlier block", {0x4E00, 0x4E01, 0x4D00, 0x4E02}},
        {"a block's run ending below its start", {0x9000, 0x845B}},
        {"past U+10FFFF in the middle", {0x845B, 0x110000, 0x845C}},
        {"past U+10FFFF first", {0xFFFFFF, 0x845B}},
        {"a code point again after others", {0x845B, 0x8500, 0x845B}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<CoveragePair> expected;
        for (const std::uint32_t selector : {0xE0100u, 0xE0101u}) {
            for (const std::uint32_t codePoint : row.mappings) {
                if (codePoint <= 0x10FFFF) {
                    expected.push_back({codePoint, selector});
                }
            }
        }
        std::sort(expected.begin(), expected.end());
        const TableBuilder table = CmapWithSubtable(Format14Subtable({
            {0xE0100, std::nullopt, row.mappings},
            {0xE0101, std::nullopt, row.mappings},
        }));
        const ExactBytes bytes(table.Bytes());
        CoverageList coverage;
        ReadIvsCoverage(bytes.Span(), coverage);
        EXPECT_EQ(PairsOf(coverage), expected);
        EXPECT_EQ(coverage.Capacity(), coverage.Count());
    }
}

TEST(ReadIvsCoverage, ReusedListIsExactlySizedEachTime) {
    const TableBuilder three = CmapWithSubtable(
        Format14Subtable({{0xE0100, std::vector<UvsRange>{{0x845B, 2}}, std::nullopt}}));
    const TableBuilder one = CmapWithSubtable(
        Format14Subtable({{0xE0101, std::nullopt, std::vector<std::uint32_t>{0x8FBB}}}));
    CoverageList coverage;
    ReadIvsCoverage(three.Bytes(), coverage);
    EXPECT_EQ(coverage.Count(), 3u);
    EXPECT_EQ(coverage.Capacity(), 3u);

    ReadIvsCoverage(one.Bytes(), coverage);
    EXPECT_EQ(PairsOf(coverage), (std::vector<CoveragePair>{{0x8FBB, 0xE0101}}));
    EXPECT_EQ(coverage.Capacity(), 1u);

    // An empty result frees the block.
    ReadIvsCoverage({}, coverage);
    EXPECT_TRUE(coverage.Empty());
    EXPECT_EQ(coverage.Capacity(), 0u);
    EXPECT_EQ(coverage.Pairs().data(), nullptr);
}

TEST(CoverageList, MovesItsBlock) {
    CoverageList source;
    ReadIvsCoverage(CmapWithSubtable(Format14Subtable({{0xE0100, std::vector<UvsRange>{{0x845B, 1}},
                                                        std::nullopt}}))
                        .Bytes(),
                    source);
    const CoveragePair* block = source.Pairs().data();
    CoverageList target(std::move(source));
    EXPECT_EQ(target.Pairs().data(), block);
    EXPECT_EQ(target.Count(), 2u);
    EXPECT_EQ(source.Capacity(), 0u); // NOLINT(bugprone-use-after-move): moved-from state
    CoverageList assigned;
    assigned = std::move(target);
    EXPECT_EQ(assigned.Pairs().data(), block);
    EXPECT_EQ(target.Count(), 0u); // NOLINT(bugprone-use-after-move)
}

// A format 14 subtable of `records` records, for selectors from U+E0100 on, that all share one
// default table of 40 ranges of 256 code points from U+20000: 10,240 listed pairs a record.
constexpr std::uint32_t kSharedRanges = 40;
constexpr std::size_t kPairsPerSharedRecord = std::size_t{kSharedRanges} * 256;

TableBuilder SubtableOfSharedRanges(std::uint32_t records) {
    const std::uint32_t tableOffset = 10 + 11 * records;
    TableBuilder subtable;
    subtable
        .U16(14)       // format
        .U32(0)        // length
        .U32(records); // numVarSelectorRecords
    for (std::uint32_t i = 0; i < records; ++i) {
        subtable
            .U24(0xE0100 + i) // varSelector
            .U32(tableOffset) // defaultUVSOffset: shared by every record
            .U32(0);          // nonDefaultUVSOffset
    }
    subtable.U32(kSharedRanges); // numUnicodeValueRanges
    for (std::uint32_t i = 0; i < kSharedRanges; ++i) {
        subtable
            .U24(0x20000 + 256 * i) // startUnicodeValue
            .U8(255);               // additionalCount
    }
    return subtable;
}

// The walk stops before the record that would take the listed pairs past the limit, and keeps the
// records before it whole, in one subtable or across two.
TEST(ReadIvsCoverage, StopsAtTheListedPairLimit) {
    const std::size_t keptRecords = kMaxListedCoveragePairs / kPairsPerSharedRecord;
    ASSERT_LT(keptRecords, 240u);
    const TableBuilder one = SubtableOfSharedRanges(240);
    const TableBuilder first = SubtableOfSharedRanges(150);
    const TableBuilder second = SubtableOfSharedRanges(150);
    // The selectors of U+20000: the first `count` records of each subtable, sorted.
    const auto selectorsOf = [](std::initializer_list<std::size_t> counts) {
        std::u32string selectors;
        for (const std::size_t count : counts) {
            for (std::size_t i = 0; i < count; ++i) {
                selectors.push_back(static_cast<char32_t>(0xE0100 + i));
            }
        }
        std::sort(selectors.begin(), selectors.end());
        return selectors;
    };
    struct Row {
        const char* name;
        TableBuilder table;
        std::u32string selectors; // of U+20000
    };
    const Row rows[] = {
        {"one subtable", CmapWithSubtable(one), selectorsOf({keptRecords})},
        {"two subtables",
         TableBuilder()
             .U16(0)                   // version
             .U16(2)                   // numTables
             .U16(0)                   // platformID
             .U16(5)                   // encodingID
             .U32(20)                  // subtableOffset
             .U16(0)                   // platformID
             .U16(5)                   // encodingID
             .U32(20 + first.Size32()) // subtableOffset
             .Append(first)
             .Append(second),
         selectorsOf({150, keptRecords - 150})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CoverageList coverage;
        ReadIvsCoverage(row.table.Bytes(), coverage);
        ASSERT_EQ(coverage.Count(), keptRecords * kPairsPerSharedRecord);
        EXPECT_EQ(coverage.Capacity(), coverage.Count());
        EXPECT_TRUE(std::is_sorted(coverage.Pairs().begin(), coverage.Pairs().end()));
        std::u32string selectors;
        CoveredSelectors(0x20000, coverage, selectors);
        EXPECT_EQ(selectors, row.selectors);
    }
}

// The second pass writes into the buckets that the first measured. Whatever it is handed, a write
// lands inside its bucket and inside the block, or is dropped and reported.
TEST(BucketWriter, NeverWritesPastItsBucketOrTheBlock) {
    using coverage::BucketCounts;
    using coverage::BucketWriter;
    struct Put {
        std::uint32_t codePoint;
        std::uint32_t selector;
    };
    struct Row {
        const char* name;
        std::size_t block;                  // pairs in the block
        std::vector<std::uint32_t> ends;    // of buckets 0x84 and 0x85, starts 0 and ends[0]
        std::vector<Put> puts;              //
        std::vector<CoveragePair> expected; // the block afterwards; {0, 0} never written
        bool overflowed;                    //
    };
    const Row rows[] = {
        {"each bucket filled",
         3,
         {2, 3},
         {{0x8400, 0xE0100}, {0x8501, 0xE0100}, {0x8402, 0xE0101}},
         {{0x8400, 0xE0100}, {0x8402, 0xE0101}, {0x8501, 0xE0100}},
         false},
        {"one pair too many for its bucket",
         3,
         {2, 3},
         {{0x8400, 0xE0100}, {0x8401, 0xE0100}, {0x8402, 0xE0100}, {0x8500, 0xE0100}},
         {{0x8400, 0xE0100}, {0x8401, 0xE0100}, {0x8500, 0xE0100}},
         true},
        {"the last bucket past the block",
         3,
         {2, 5},
         {{0x8500, 0xE0100}, {0x8501, 0xE0100}, {0x8502, 0xE0100}},
         {{0, 0}, {0, 0}, {0x8500, 0xE0100}},
         true},
        {"a pair whose bucket was not measured",
         2,
         {1, 2},
         {{0x9000, 0xE0100}, {0x8400, 0xE0100}},
         {{0x8400, 0xE0100}, {0, 0}},
         true},
        {"a code point past U+10FFFF",
         2,
         {1, 2},
         {{0x110000, 0xE0100}, {0xFFFFFF, 0xE0100}},
         {{0, 0}, {0, 0}},
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // One pair more than the block, to see a write past its end.
        std::vector<CoveragePair> memory(row.block + 1, CoveragePair{0, 0});
        BucketCounts next{};
        BucketCounts ends{};
        next[0x84] = 0;
        ends[0x84] = row.ends[0];
        next[0x85] = row.ends[0];
        ends[0x85] = row.ends[1];
        bool overflowed = false;
        {
            BucketWriter writer(next, ends, std::span(memory).first(row.block));
            for (const Put& put : row.puts) {
                writer.Put(put.codePoint, put.selector);
            }
            overflowed = writer.Overflowed();
        }
        EXPECT_EQ(memory.back(), (CoveragePair{0, 0})) << "written past the block";
        memory.pop_back();
        EXPECT_EQ(memory, row.expected);
        EXPECT_EQ(overflowed, row.overflowed);
        EXPECT_LE(next[0x84], ends[0x84]);
    }
}

TEST(CoveredSelectors, SelectorsOfTheBaseAscending) {
    CoverageList coverage;
    ReadIvsCoverage(
        CmapWithSubtable(
            Format14Subtable({
                {0xE0102, std::nullopt, std::vector<std::uint32_t>{0x845B}},
                {0xE0100, std::vector<UvsRange>{{0x845A, 1}}, std::vector<std::uint32_t>{0x845B}},
                {0xE0101, std::vector<UvsRange>{{0x845C, 0}}, std::nullopt},
            }))
            .Bytes(),
        coverage);
    struct Row {
        std::uint32_t base;
        std::u32string selectors;
    };
    const Row rows[] = {
        {0x845B, U"\U000E0100\U000E0100\U000E0102"}, // listed in both tables: twice
        {0x845A, U"\U000E0100"},                     // first pair of the list
        {0x845C, U"\U000E0101"},                     // last pair of the list
        {0x8FBB, U""},                               // not in the list
        {0, U""},
        {0xFFFFFFFF, U""},
    };
    std::u32string selectors = U"left over";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.base);
        CoveredSelectors(row.base, coverage, selectors);
        EXPECT_EQ(selectors, row.selectors);
    }
    CoveredSelectors(0x845B, CoverageList(), selectors);
    EXPECT_TRUE(selectors.empty());
}

} // namespace
} // namespace glyphwell::test
