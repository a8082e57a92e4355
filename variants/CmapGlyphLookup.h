// Which glyph a font's 'cmap' table gives a character, and a character followed by a variation
// selector: the glyph ids that the images are drawn by.
//
// The lookup reads the table's bytes alone, never outside them, whatever they hold; it does not
// throw and does not allocate memory. Searches are binary, as the tables are sorted; in a table
// that is not, a lookup may find nothing where a linear reading would find something.
#pragma once

#include "variants/OpenTypeBytes.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace glyphwell::cmap {
struct Format14Subtable;
} // namespace glyphwell::cmap

namespace glyphwell {

class CmapGlyphLookup {
public:
    // Finds the character-to-glyph subtable once. The bytes must outlive the lookup.
    explicit CmapGlyphLookup(opentype::Bytes cmapTable) noexcept;

    // True when the table has a character-to-glyph subtable that can be read: format 12, or
    // format 4 for characters below U+10000 only.
    [[nodiscard]] bool HasCharacterMap() const noexcept { return m_format != 0; }

    // Sets glyph to the glyph of codePoint in the character-to-glyph subtable. False, with glyph
    // 0, when the subtable does not map it, maps it to glyph 0 (.notdef) or to an id past 65535,
    // or there is no subtable. The subtable is the first sound format 12 subtable of a Unicode
    // encoding record, else the first sound format 4 one, the records taken in the order
    // (3, 10), (0, 6), (0, 4), (3, 1), (0, 3), (0, 2), (0, 1), (0, 0).
    [[nodiscard]] bool NominalGlyph(std::uint32_t codePoint, std::uint16_t& glyph) const noexcept;

    // Sets glyph to the glyph of base followed by selector. Selector 0 stands for the base alone:
    // its nominal glyph. Otherwise the format 14 subtables are asked in the order the coverage
    // readers walk them: the first whose record for the selector lists the base decides. Listed
    // in the default UVS table, the sequence has the base's nominal glyph; listed in the
    // non-default one, the mapping's glyph (glyph 0 counts as not listed). False, with glyph 0,
    // when no subtable lists the sequence, or its glyph would be the base's and the base has none.
    [[nodiscard]] bool VariationGlyph(std::uint32_t base, std::uint32_t selector,
                                      std::uint16_t& glyph) const noexcept;

    // The same, asking only the given format 14 subtables of this table, in their order: those
    // that cmap::DistinctFormat14Subtables found once, so that a repeated record is not asked
    // again for every sequence.
    [[nodiscard]] bool VariationGlyph(std::uint32_t base, std::uint32_t selector,
                                      std::span<const cmap::Format14Subtable> subtables,
                                      std::uint16_t& glyph) const noexcept;

private:
    // The glyph that subtable gives the sequence: listed = false when it does not list it.
    [[nodiscard]] std::uint32_t SubtableGlyph(const cmap::Format14Subtable& subtable,
                                              std::uint32_t base, std::uint32_t selector,
                                              bool& listed) const noexcept;
    [[nodiscard]] bool Format4Glyph(std::uint32_t codePoint, std::uint16_t& glyph) const noexcept;
    [[nodiscard]] bool Format12Glyph(std::uint32_t codePoint, std::uint16_t& glyph) const noexcept;

    opentype::Bytes m_table;
    std::uint16_t m_format = 0; // of the character-to-glyph subtable: 4, 12, or 0 for none
    std::size_t m_start = 0;    // its start, from the table start
    std::uint32_t m_count = 0;  // its segments (format 4) or groups (format 12)
};

} // namespace glyphwell
