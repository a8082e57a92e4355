/*
 * Fills a face from a 'cmap' table: Read copies the bytes and passes them to Adopt, which parses
 * them.
 */
#include "variants/FaceGlyphs.h"

#include <utility>

namespace glyphwell {

void FaceGlyphs::Read(opentype::Bytes cmapTable) {
    *this = FaceGlyphs();
    Adopt(std::vector<std::uint8_t>(cmapTable.begin(), cmapTable.end()));
}

void FaceGlyphs::Adopt(std::vector<std::uint8_t> cmapTable) {
    *this = FaceGlyphs();
    // Built aside, so a throw partway leaves the face empty, not half filled.
    FaceGlyphs read;
    read.m_table = std::move(cmapTable);
    read.m_subtables = cmap::DistinctFormat14Subtables(read.m_table);
    read.m_lookup = CmapGlyphLookup(read.m_table);
    *this = std::move(read);
}

} // namespace glyphwell
