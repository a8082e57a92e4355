// CmapGlyphLookup on the 'cmap' tables of real fonts, compared with HarfBuzz's glyph lookups on
// the same face: every covered sequence, and every character's nominal glyph.
#include "FontFile.h"
#include "HarfBuzzPairs.h"
#include "variants/CmapCoverage.h"
#include "variants/CmapGlyphLookup.h"
#include "variants/CmapRecords.h"
#include "variants/SfntTableDirectory.h"
#include "TableBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace glyphwell::test {
namespace {

using opentype::Bytes;

// Lets HbFont drop its reference to the font when the fixture is torn down.
struct HbFontRelease {
    void operator()(hb_font_t* font) const noexcept { hb_font_destroy(font); }
};
using HbFont = std::unique_ptr<hb_font_t, HbFontRelease>;

// The unnamed namespace keeps this type separate from the RealFont of the coverage test.
struct RealFont {
    const char* path;
    const char* family;
};

// The font file, its face of the family, and the face's 'cmap' table.
class RealFontGlyphLookup : public testing::TestWithParam<RealFont> {
protected:
    // A skip or a failed assertion here keeps the test body from running, so the tests use m_font
    // and m_table without checking them again.
    void SetUp() override {
        m_file = ReadFontFile(GetParam().path);
        if (!m_file) {
            GTEST_SKIP() << GetParam().path << " is not installed";
        }
        m_blob = BlobOver(*m_file);
        const std::optional<unsigned> index = FaceIndexOf(m_blob.get(), GetParam().family);
        // Must come before *index is read below, as the assertion leaves SetUp when the optional
        // is empty.
        ASSERT_TRUE(index) << "no face named " << GetParam().family;
        m_face.reset(hb_face_create(m_blob.get(), *index));
        m_font.reset(hb_font_create(m_face.get()));
        ASSERT_TRUE(opentype::FindSfntTable(*m_file, *index, opentype::Tag("cmap"), m_table));
    }

    // Declared first and so destroyed last: the blob, and through it the face and font, use these
    // bytes without owning them, and m_table is found in them as well.
    std::optional<std::vector<std::uint8_t>> m_file;
    HbBlob m_blob;
    HbFace m_face;
    HbFont m_font;
    Bytes m_table;
};

// Up to ten disagreements, for the failure message.
class Mismatches {
public:
    void Add(std::uint32_t base, std::uint32_t selector, bool ours, std::uint16_t glyph,
             bool harfBuzz, hb_codepoint_t harfBuzzGlyph) {
        // Every call is counted, but only the first ten add text, so a font with thousands of
        // differences still gives a short message along with the full count.
        if (++m_count <= 10) {
            char line[160];
            std::snprintf(line, sizeof line,
                          "U+%04X U+%04X: ours %d glyph %u, HarfBuzz %d glyph %u\n", base, selector,
                          ours, glyph, harfBuzz, harfBuzzGlyph);
            m_text += line;
        }
    }
    [[nodiscard]] std::size_t Count() const noexcept { return m_count; }
    [[nodiscard]] const std::string& Text() const noexcept { return m_text; }

private:
    std::size_t m_count = 0;
    std::string m_text;
};

TEST_P(RealFontGlyphLookup, EveryCoveredSequenceHasHarfBuzzsGlyph) {
    const CmapGlyphLookup lookup(m_table);
    ASSERT_TRUE(lookup.HasCharacterMap());
    CoverageList coverage;
    ReadIvsCoverage(m_table, coverage);
    std::vector<CoveragePair> pairs(coverage.Pairs().begin(), coverage.Pairs().end());
    // The list may name a pair twice, which would inflate the totals printed at the end. Equal
    // pairs are neighbours because the list is sorted.
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    ASSERT_FALSE(pairs.empty());

    Mismatches mismatches;
    std::size_t ownGlyphs = 0;
    std::size_t baseGlyphs = 0;
    // Comparing with just the previous base is enough because the pairs are ordered by code point,
    // so all sequences of one base come together.
    std::uint32_t previousBase = 0;
    for (const CoveragePair& pair : pairs) {
        std::uint16_t glyph = 0;
        const bool found = lookup.VariationGlyph(pair.codePoint, pair.selector, glyph);
        hb_codepoint_t harfBuzzGlyph = 0;
        const bool harfBuzzFound = hb_font_get_variation_glyph(m_font.get(), pair.codePoint,
                                                               pair.selector, &harfBuzzGlyph);
        // Glyphs are compared only when both sides found one; if neither did, they agree whatever
        // the output variables hold.
        if (found != harfBuzzFound || (found && glyph != harfBuzzGlyph)) {
            mismatches.Add(pair.codePoint, pair.selector, found, glyph, harfBuzzFound,
                           harfBuzzGlyph);
        }
        // The base alone, once per base.
        std::uint16_t nominal = 0;
        // Selector 0 asks for the base without a selector. This is looked up for every pair, since
        // the tally below needs it, while the check against HarfBuzz runs once per base.
        const bool nominalFound = lookup.VariationGlyph(pair.codePoint, 0, nominal);
        if (pair.codePoint != previousBase) {
            hb_codepoint_t harfBuzzNominal = 0;
            const bool harfBuzzNominalFound =
                hb_font_get_nominal_glyph(m_font.get(), pair.codePoint, &harfBuzzNominal);
            if (nominalFound != harfBuzzNominalFound ||
                (nominalFound && nominal != harfBuzzNominal)) {
                mismatches.Add(pair.codePoint, 0, nominalFound, nominal, harfBuzzNominalFound,
                               harfBuzzNominal);
            }
            previousBase = pair.codePoint;
        }
        if (found) {
            // The conditional picks which counter to increment. With a base glyph of 120, a
            // sequence giving 120 counts under baseGlyphs and one giving 950 under ownGlyphs, even
            // if the font lists the former as an explicit mapping.
            ++(glyph == nominal ? baseGlyphs : ownGlyphs);
        }
    }
    EXPECT_EQ(mismatches.Count(), 0u) << mismatches.Text();
    std::printf("%s: %zu sequences, %zu with a glyph of their own, %zu with the base's glyph\n",
                GetParam().path, pairs.size(), ownGlyphs, baseGlyphs);
}

TEST_P(RealFontGlyphLookup, EveryCharacterHasHarfBuzzsNominalGlyph) {
    const CmapGlyphLookup lookup(m_table);
    Mismatches mismatches;
    std::size_t mapped = 0;
    // Covers the whole code space, surrogates and unassigned code points included, so characters
    // that the lookup wrongly finds are caught as well as those it misses.
    for (std::uint32_t codePoint = 0; codePoint <= 0x10FFFF; ++codePoint) {
        std::uint16_t glyph = 0;
        const bool found = lookup.NominalGlyph(codePoint, glyph);
        hb_codepoint_t harfBuzzGlyph = 0;
        const bool harfBuzzFound =
            hb_font_get_nominal_glyph(m_font.get(), codePoint, &harfBuzzGlyph);
        if (found != harfBuzzFound || (found && glyph != harfBuzzGlyph)) {
            mismatches.Add(codePoint, 0, found, glyph, harfBuzzFound, harfBuzzGlyph);
        }
        mapped += found ? 1 : 0;
    }
    EXPECT_EQ(mismatches.Count(), 0u) << mismatches.Text();
    // Two lookups that find nothing would agree on every code point; this lower bound makes the
    // agreement mean something.
    EXPECT_GT(mapped, 10000u);
}

// The font's format 4 subtable alone, in a table of its own, gives the glyphs that HarfBuzz finds
// through the whole table for every character below U+10000.
TEST_P(RealFontGlyphLookup, FormatFourAloneHasHarfBuzzsBasicPlaneGlyphs) {
    const cmap::CmapHeader header(m_table.data());
    std::optional<std::uint32_t> format4;
    for (std::uint32_t i = 0; i < header.NumTables(); ++i) {
        const cmap::EncodingRecord encoding(m_table.data() + 4 + 8 * i);
        // Platform 3 with encoding 1 is the Windows record for the Basic Multilingual Plane. Other
        // formats can stand under it too, so the subtable's first 16-bit field must also say 4. If
        // several records match, the last one is used.
        if (encoding.PlatformId() == 3 && encoding.EncodingId() == 1 &&
            opentype::ReadU16(m_table.data() + encoding.SubtableOffset()) == 4) {
            format4 = encoding.SubtableOffset();
        }
    }
    if (!format4) {
        GTEST_SKIP() << "no (3, 1) format 4 subtable";
    }
    // The new table has a 4-byte header and one 8-byte record, so the subtable starts at 12.
    // Everything from the old subtable to the end of the font's table is appended, not just the
    // subtable's own length. The move does no harm, because format 4 finds its glyph arrays
    // relative to its own fields and not to the table's start.
    const TableBuilder alone = TableBuilder()
                                   .U16(0)  // version
                                   .U16(1)  // numTables
                                   .U16(3)  // platformID
                                   .U16(1)  // encodingID
                                   .U32(12) // subtableOffset
                                   .Append(m_table.subspan(*format4));
    const CmapGlyphLookup lookup(alone.Bytes());
    Mismatches mismatches;
    // Format 4 holds 16-bit codes, so the loop ends at 0xFFFF. The counter is wider than that: a
    // 16-bit one would wrap to 0 and never end.
    for (std::uint32_t codePoint = 0; codePoint <= 0xFFFF; ++codePoint) {
        std::uint16_t glyph = 0;
        const bool found = lookup.NominalGlyph(codePoint, glyph);
        hb_codepoint_t harfBuzzGlyph = 0;
        const bool harfBuzzFound =
            hb_font_get_nominal_glyph(m_font.get(), codePoint, &harfBuzzGlyph);
        // HarfBuzz still reads the font's full table here, so a match also requires the font's
        // format 4 subtable to agree with whichever subtable HarfBuzz prefers.
        if (found != harfBuzzFound || (found && glyph != harfBuzzGlyph)) {
            mismatches.Add(codePoint, 0, found, glyph, harfBuzzFound, harfBuzzGlyph);
        }
    }
    EXPECT_EQ(mismatches.Count(), 0u) << mismatches.Text();
}

// Each font runs through all three tests above, and a font that is not installed skips only its
// own runs.
INSTANTIATE_TEST_SUITE_P(Fonts, RealFontGlyphLookup,
                         testing::Values(RealFont{kIpamjMinchoPath, "IPAmjMincho"},
                                         RealFont{kHanaMinAPath, "HanaMinA"},
                                         RealFont{kNotoSerifCjkPath, "Noto Serif CJK JP"}));

} // namespace
} // namespace glyphwell::test
