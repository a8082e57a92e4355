// The glyph ids of one face, kept with its coverage in the cache entry so that a list rebuild
// asks them from memory: a copy of the face's 'cmap' table, read once, and its distinct format 14
// subtables found once. A table that repeats one encoding record thousands of times then costs
// nothing more per image than any other.
#pragma once

#include "variants/CmapGlyphLookup.h"
#include "variants/Format14Subtables.h"
#include "variants/OpenTypeBytes.h"

#include <cstdint>
#include <vector>

namespace glyphwell {

class FaceGlyphs {
public:
    FaceGlyphs() noexcept = default;
    // The lookup points into the table's block, which a move takes along.
    FaceGlyphs(FaceGlyphs&&) noexcept = default;
    FaceGlyphs& operator=(FaceGlyphs&&) noexcept = default;
    FaceGlyphs(const FaceGlyphs&) = delete;
    FaceGlyphs& operator=(const FaceGlyphs&) = delete;
    ~FaceGlyphs() = default;

    // Replaces what the face gives with what cmapTable gives (an empty table: no glyph at all).
    // Throws std::bad_alloc, leaving no glyph.
    void Read(opentype::Bytes cmapTable);
    // The same with a table read into memory already, which the face takes over instead of a copy.
    void Adopt(std::vector<std::uint8_t> cmapTable);

    // The glyph of base followed by selector (0: the base alone), as
    // CmapGlyphLookup::VariationGlyph gives it over the whole table.
    [[nodiscard]] bool GlyphOf(std::uint32_t base, std::uint32_t selector,
                               std::uint16_t& glyph) const noexcept {
        return m_lookup.VariationGlyph(base, selector, m_subtables, glyph);
    }

private:
    std::vector<std::uint8_t> m_table;
    std::vector<cmap::Format14Subtable> m_subtables;
    CmapGlyphLookup m_lookup{opentype::Bytes()};
};

} // namespace glyphwell
