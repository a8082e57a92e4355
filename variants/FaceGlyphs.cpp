#include "variants/FaceGlyphs.h"

namespace glyphwell {

void FaceGlyphs::Read(opentype::Bytes cmapTable) {
    *this = FaceGlyphs();
    FaceGlyphs read;
    read.m_table.assign(cmapTable.begin(), cmapTable.end());
    read.m_subtables = cmap::DistinctFormat14Subtables(read.m_table);
    read.m_lookup = CmapGlyphLookup(read.m_table);
    *this = std::move(read);
}

} // namespace glyphwell
