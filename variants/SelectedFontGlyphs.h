// The glyph ids of the font selected into a device context, read from its own 'cmap' table
// (GetFontData), for drawing a variation sequence by glyph id where the system's text drawing
// does not apply variation selectors.
#pragma once

#include "variants/CmapGlyphLookup.h"

#include <windows.h>

#include <cstdint>
#include <vector>

namespace glyphwell {

class SelectedFontGlyphs {
public:
    // Reads the 'cmap' table of the font selected into dc now; a font without one (or a device
    // context without a font) gives a lookup that finds nothing. Throws std::bad_alloc.
    explicit SelectedFontGlyphs(HDC dc);
    // The lookup points into the table's bytes.
    SelectedFontGlyphs(const SelectedFontGlyphs&) = delete;
    SelectedFontGlyphs& operator=(const SelectedFontGlyphs&) = delete;

    [[nodiscard]] bool HasTable() const noexcept { return !m_table.empty(); }

    // The glyph of base followed by selector (0: the base alone), as CmapGlyphLookup gives it.
    [[nodiscard]] bool GlyphOf(std::uint32_t base, std::uint32_t selector,
                               WORD& glyph) const noexcept;

private:
    std::vector<std::uint8_t> m_table;
    CmapGlyphLookup m_lookup;
};

// Replaces table with the 'cmap' table of the font selected into dc, left empty when that font
// has none. False, the table empty, when GDI gave fewer bytes than it said the table holds.
// Throws std::bad_alloc.
[[nodiscard]] bool ReadSelectedFontCmap(HDC dc, std::vector<std::uint8_t>& table);

// Where DrawTextW with DT_SINGLELINE | DT_CENTER | DT_VCENTER puts a text whose extent is size in
// rect: its top-left corner.
[[nodiscard]] POINT CentredOrigin(const RECT& rect, SIZE size) noexcept;

} // namespace glyphwell
