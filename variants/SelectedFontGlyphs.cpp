#include "variants/SelectedFontGlyphs.h"

namespace glyphwell {
namespace {

// GetFontData takes a tag with its first letter in the low byte.
constexpr DWORD kCmapTag = 0x70616D63; // 'cmap'

std::vector<std::uint8_t> ReadCmap(HDC dc) {
    std::vector<std::uint8_t> table;
    if (dc != nullptr) {
        (void)ReadSelectedFontCmap(dc, table);
    }
    return table;
}

} // namespace

bool ReadSelectedFontCmap(HDC dc, std::vector<std::uint8_t>& table) {
    table.clear();
    // GDI_ERROR: no such table (or no font selected).
    const DWORD size = GetFontData(dc, kCmapTag, 0, nullptr, 0);
    if (size == GDI_ERROR || size == 0) {
        return true;
    }
    table.resize(size);
    if (GetFontData(dc, kCmapTag, 0, table.data(), size) != size) {
        table.clear();
        return false;
    }
    return true;
}

SelectedFontGlyphs::SelectedFontGlyphs(HDC dc) : m_table(ReadCmap(dc)), m_lookup(m_table) {}

bool SelectedFontGlyphs::GlyphOf(std::uint32_t base, std::uint32_t selector,
                                 WORD& glyph) const noexcept {
    std::uint16_t found = 0;
    const bool ok = m_lookup.VariationGlyph(base, selector, found);
    glyph = found;
    return ok;
}

POINT CentredOrigin(const RECT& rect, SIZE size) noexcept {
    // DrawTextW's own arithmetic: the halves are truncated separately vertically, the sum
    // horizontally.
    return {(rect.left + rect.right - size.cx) / 2,
            rect.top + (rect.bottom - rect.top) / 2 - size.cy / 2};
}

} // namespace glyphwell
