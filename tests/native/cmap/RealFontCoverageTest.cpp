// ReadIvsCoverage on the 'cmap' tables of real fonts, compared with HarfBuzz on the same face and
// with a plain second reading of the table that counts every listed pair.
#include "FontFile.h"
#include "HarfBuzzPairs.h"
#include "variants/CmapCoverage.h"
#include "variants/IvsSelector.h"
#include "variants/SfntTableDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace glyphwell::test {
namespace {

using opentype::Bytes;
using opentype::FindSfntTable;
using opentype::Tag;

// A second reading of the sound format 14 subtables, each offset once, written as plainly as
// possible: every access through vector::at-like checks, no shortcuts. It lists every pair,
// duplicates included.
class PlainCmapReading {
public:
    explicit PlainCmapReading(Bytes table) : m_table(table) {}

    // Gathers the pairs subtable by subtable, then sorts them by code point and selector, so the
    // result can be compared element by element with the list from ReadIvsCoverage. Repeated pairs
    // stay in. A read past the table's end throws and so fails the test.
    std::vector<CoveragePair> Pairs() const {
        std::vector<CoveragePair> pairs;
        std::set<std::uint32_t> read;
        const std::uint32_t numTables = U16(2);
        for (std::uint32_t i = 0; i < numTables; ++i) {
            // The records follow the 4 bytes of version and numTables, 8 bytes each: record 2
            // starts at 4 + 16 = 20.
            const std::size_t record = 4 + 8 * std::size_t{i};
            // Platform 0 with encoding 5 marks a variation sequences subtable. Two records may
            // share one offset; insert reports true only the first time, since a second reading
            // would double each of its pairs.
            if (U16(record) == 0 && U16(record + 2) == 5 && read.insert(U32(record + 4)).second) {
                ReadSubtable(U32(record + 4), pairs);
            }
        }
        std::sort(pairs.begin(), pairs.end());
        return pairs;
    }

private:
    // Reads the 10-byte header (format, length, record count at 6) and then the 11-byte selector
    // records, the second of which starts at start + 21.
    void ReadSubtable(std::size_t start, std::vector<CoveragePair>& pairs) const {
        const std::uint32_t records = U32(start + 6);
        for (std::uint32_t i = 0; i < records; ++i) {
            const std::size_t record = start + 10 + 11 * std::size_t{i};
            const std::uint32_t selector = U24(record);
            if (!IsIvsSelector(selector)) {
                continue;
            }
            // An offset of 0 means that the selector has no such list. Other offsets count from
            // the start of the subtable, not of the 'cmap' table.
            if (const std::uint32_t offset = U32(record + 3); offset != 0) {
                const std::size_t ranges = start + offset;
                for (std::uint32_t r = 0; r < U32(ranges); ++r) {
                    const std::uint32_t first = U24(ranges + 4 + 4 * std::size_t{r});
                    // The count is of the code points after the first: 0x4E00 with count 2 covers
                    // 0x4E00, 0x4E01 and 0x4E02, and count 0 covers one.
                    const std::uint32_t count = U8(ranges + 4 + 4 * std::size_t{r} + 3);
                    // Values above the last Unicode code point are dropped: first 0x10FFFE with
                    // count 5 yields two pairs.
                    for (std::uint32_t v = first; v <= first + count && v <= 0x10FFFF; ++v) {
                        pairs.push_back({v, selector});
                    }
                }
            }
            if (const std::uint32_t offset = U32(record + 7); offset != 0) {
                const std::size_t mappings = start + offset;
                for (std::uint32_t m = 0; m < U32(mappings); ++m) {
                    // Each mapping takes 5 bytes, a 24-bit code point and a 16-bit glyph; coverage
                    // needs only the code point.
                    pairs.push_back({U24(mappings + 4 + 5 * std::size_t{m}), selector});
                }
            }
        }
    }

    // The wider readers are built from this one, high byte first, so its bounds check covers every
    // access.
    std::uint32_t U8(std::size_t at) const {
        if (at >= m_table.size()) {
            throw std::out_of_range("read past the table");
        }
        return m_table[at];
    }
    std::uint32_t U16(std::size_t at) const { return (U8(at) << 8) | U8(at + 1); }
    std::uint32_t U24(std::size_t at) const { return (U16(at) << 8) | U8(at + 2); }
    std::uint32_t U32(std::size_t at) const { return (U16(at) << 16) | U16(at + 2); }

    Bytes m_table;
};

struct RealFont {
    const char* path;
    const char* family; // the face to read, by its English family name
};

class RealFontCoverage : public testing::TestWithParam<RealFont> {};

TEST_P(RealFontCoverage, MatchesHarfBuzzAndListsEveryPairOnce) {
    const RealFont& font = GetParam();
    const auto file = ReadFontFile(font.path);
    if (!file) {
        GTEST_SKIP() << font.path << " is not installed";
    }
    // The blob and the faces made from it point into the file's bytes, so file is declared first
    // and destroyed last.
    const HbBlob blob = BlobOver(*file);
    const unsigned faces = hb_face_count(blob.get());
    ASSERT_EQ(faces, opentype::SfntFaceCount(*file));

    // When no family name matches, the index ends equal to faces, which the assertion after the
    // loop rejects.
    unsigned faceIndex = 0;
    while (faceIndex < faces &&
           FamilyName(HbFace(hb_face_create(blob.get(), faceIndex)).get()) != font.family) {
        ++faceIndex;
    }
    ASSERT_LT(faceIndex, faces) << "no face named " << font.family;
    const HbFace face(hb_face_create(blob.get(), faceIndex));

    Bytes table;
    ASSERT_TRUE(FindSfntTable(*file, faceIndex, Tag("cmap"), table));
    // The directory reader finds the very bytes that HarfBuzz takes as the table.
    const HbBlob harfBuzzTable(hb_face_reference_table(face.get(), HB_TAG('c', 'm', 'a', 'p')));
    unsigned harfBuzzLength = 0;
    const char* harfBuzzData = hb_blob_get_data(harfBuzzTable.get(), &harfBuzzLength);
    // Comparing addresses, not contents, works because the blob covers the file's bytes without a
    // copy; it shows that both sides chose the same place in the file.
    EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(harfBuzzData), table.data());
    EXPECT_EQ(harfBuzzLength, table.size());

    CoverageList coverage;
    ReadIvsCoverage(table, coverage);
    const std::vector<CoveragePair> pairs(coverage.Pairs().begin(), coverage.Pairs().end());
    // Two empty lists would pass the comparisons below without testing anything.
    ASSERT_FALSE(pairs.empty());
    EXPECT_EQ(coverage.Capacity(), coverage.Count());
    EXPECT_TRUE(std::is_sorted(pairs.begin(), pairs.end()));
    EXPECT_TRUE(CmapHasIvsSelector(table));

    // Duplicates are exactly those the table lists.
    EXPECT_EQ(pairs, PlainCmapReading(table).Pairs());

    // HarfBuzz collects into sets, which hold no duplicates, so they must go from this list too.
    // std::unique removes only neighbours and relies on the sorted order.
    std::vector<CoveragePair> distinct = pairs;
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    std::vector<CoveragePair> harfBuzz;
    CollectHarfBuzzIvsPairs(face.get(), harfBuzz, true);
    EXPECT_EQ(distinct.size(), harfBuzz.size());
    EXPECT_TRUE(distinct == harfBuzz) << "the sets differ";

    std::printf("%s face %u: %zu pairs, %zu distinct, %zu listed twice or more\n", font.path,
                faceIndex, pairs.size(), distinct.size(), pairs.size() - distinct.size());
}

INSTANTIATE_TEST_SUITE_P(Fonts, RealFontCoverage,
                         testing::Values(RealFont{kIpamjMinchoPath, "IPAmjMincho"},
                                         RealFont{kHanaMinAPath, "HanaMinA"},
                                         RealFont{kNotoSerifCjkPath, "Noto Serif CJK JP"}));

} // namespace
} // namespace glyphwell::test
