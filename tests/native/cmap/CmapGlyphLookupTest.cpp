// CmapGlyphLookup on small tables: the glyph of each subtable kind, U+FFFF and supplementary
// bases, and faulty tables that must neither be read outside nor lose their sound parts.
#include "GlyphLookupCases.h"
#include "TableBuilder.h"
#include "variants/CmapGlyphLookup.h"
#include "variants/FaceGlyphs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace glyphwell::test {
namespace {

std::string QueryName(const GlyphQuery& query) {
    char text[64];
    std::snprintf(text, sizeof text, "U+%04X U+%04X", query.base, query.selector);
    return text;
}

// The lookup's answers hold together: false exactly when the glyph is 0, and selector 0 gives
// the nominal glyph.
void ExpectConsistent(const CmapGlyphLookup& lookup, std::uint32_t base, std::uint32_t selector,
                      bool found, std::uint16_t glyph) {
    EXPECT_EQ(found, glyph != 0);
    if (selector == 0) {
        std::uint16_t nominal = 0xFFFF;
        EXPECT_EQ(lookup.NominalGlyph(base, nominal), found);
        EXPECT_EQ(nominal, glyph);
    }
}

// The face's glyphs as the cache entry keeps them (each distinct subtable once) answer as the
// lookup over the whole table does.
void ExpectFaceGlyphsAgree(const CmapGlyphLookup& lookup, const FaceGlyphs& face,
                           std::uint32_t base, std::uint32_t selector) {
    std::uint16_t expected = 0xFFFF;
    const bool found = lookup.VariationGlyph(base, selector, expected);
    std::uint16_t glyph = 0xFFFF;
    EXPECT_EQ(face.GlyphOf(base, selector, glyph), found);
    EXPECT_EQ(glyph, expected);
}

void ExpectCase(const GlyphLookupCase& testCase) {
    SCOPED_TRACE(testCase.name);
    const ExactBytes table(testCase.table.Bytes());
    const CmapGlyphLookup lookup(table.Span());
    FaceGlyphs face;
    face.Read(table.Span());
    // A table the face takes over answers as one it copies.
    FaceGlyphs adopted;
    adopted.Adopt(testCase.table.Bytes());
    EXPECT_EQ(lookup.HasCharacterMap(), testCase.hasCharacterMap);
    for (const GlyphQuery& query : testCase.queries) {
        SCOPED_TRACE(QueryName(query));
        std::uint16_t glyph = 0xFFFF;
        const bool found = lookup.VariationGlyph(query.base, query.selector, glyph);
        EXPECT_EQ(glyph, query.glyph);
        ExpectConsistent(lookup, query.base, query.selector, found, glyph);
        ExpectFaceGlyphsAgree(lookup, face, query.base, query.selector);
        ExpectFaceGlyphsAgree(lookup, adopted, query.base, query.selector);
    }
}

TEST(CmapGlyphLookup, WellFormedTables) {
    for (const GlyphLookupCase& testCase : WellFormedGlyphCases()) {
        ExpectCase(testCase);
    }
}

// Under the address sanitizer each table sits in a block of exactly its size, so a read past
// the end fails the test.
TEST(CmapGlyphLookup, MalformedTables) {
    for (const GlyphLookupCase& testCase : MalformedGlyphCases()) {
        ExpectCase(testCase);
    }
}

// Every shorter table is a malformed one, read without going past its end. A cut may make the
// lookup fall back on another subtable, so only the answers' coherence is checked.
TEST(CmapGlyphLookup, EveryPrefixOfEveryCase) {
    std::vector<GlyphLookupCase> cases = WellFormedGlyphCases();
    for (GlyphLookupCase& testCase : MalformedGlyphCases()) {
        cases.push_back(std::move(testCase));
    }
    for (const GlyphLookupCase& testCase : cases) {
        const std::vector<std::uint8_t>& bytes = testCase.table.Bytes();
        for (std::size_t size = 0; size < bytes.size(); ++size) {
            SCOPED_TRACE(testCase.name + " cut to " + std::to_string(size));
            const ExactBytes table(std::span<const std::uint8_t>(bytes).first(size));
            const CmapGlyphLookup lookup(table.Span());
            FaceGlyphs face;
            face.Read(table.Span());
            for (const GlyphQuery& query : testCase.queries) {
                std::uint16_t glyph = 0xFFFF;
                const bool found = lookup.VariationGlyph(query.base, query.selector, glyph);
                ExpectConsistent(lookup, query.base, query.selector, found, glyph);
                ExpectFaceGlyphsAgree(lookup, face, query.base, query.selector);
            }
        }
    }
}

} // namespace
} // namespace glyphwell::test
