// Any bytes as a 'cmap' table: the glyph lookup must stay inside them, and its answers must hold
// together: false exactly with glyph 0, selector 0 the nominal glyph, and an IVS sequence with a
// glyph only in a table that has an IVS selector record. The sequences asked are those that the
// coverage reader lists, the edges of the code space, and values taken from the input.
#include "variants/CmapCoverage.h"
#include "variants/CmapGlyphLookup.h"
#include "variants/FaceGlyphs.h"
#include "variants/IvsSelector.h"

#include <cstdint>
#include <cstdlib>

namespace {

using glyphwell::CmapGlyphLookup;
using glyphwell::CoverageList;
using glyphwell::CoveragePair;

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// face holds the same table as the cache entry keeps it.
void Ask(const CmapGlyphLookup& lookup, const glyphwell::FaceGlyphs& face, bool hasIvsSelector,
         std::uint32_t base, std::uint32_t selector) {
    std::uint16_t glyph = 0xFFFF;
    const bool found = lookup.VariationGlyph(base, selector, glyph);
    Check(found == (glyph != 0));
    std::uint16_t faceGlyph = 0xFFFF;
    Check(face.GlyphOf(base, selector, faceGlyph) == found && faceGlyph == glyph);
    if (selector == 0) {
        std::uint16_t nominal = 0xFFFF;
        Check(lookup.NominalGlyph(base, nominal) == found && nominal == glyph);
        Check(!found || lookup.HasCharacterMap());
    } else if (found && glyphwell::IsIvsSelector(selector)) {
        Check(hasIvsSelector);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const glyphwell::opentype::Bytes table(data, size);
    const CmapGlyphLookup lookup(table);
    glyphwell::FaceGlyphs face;
    face.Read(table);
    CoverageList coverage;
    glyphwell::ReadIvsCoverage(table, coverage);
    const bool hasIvsSelector = glyphwell::CmapHasIvsSelector(table);

    // Every listed sequence (the first few thousand), with the base alone.
    std::size_t asked = 0;
    for (const CoveragePair& pair : coverage.Pairs()) {
        if (++asked > 4096) {
            break;
        }
        Ask(lookup, face, hasIvsSelector, pair.codePoint, pair.selector);
        Ask(lookup, face, hasIvsSelector, pair.codePoint, 0);
    }
    // The edges of the code space and of the selectors, and the input's first bytes as values.
    const std::uint32_t bases[] = {0,       0x20,    0x845B,   0xFFFE,   0xFFFF,
                                   0x10000, 0x20B9F, 0x10FFFF, 0x110000, 0xFFFFFFFF};
    const std::uint32_t selectors[] = {0, 0xFE00, 0xE0100, 0xE0101, 0xE01EF, 0xFFFFFF};
    for (const std::uint32_t base : bases) {
        for (const std::uint32_t selector : selectors) {
            Ask(lookup, face, hasIvsSelector, base, selector);
        }
    }
    for (std::size_t i = 0; i + 2 <= size && i < 64; i += 2) {
        const std::uint32_t value = (std::uint32_t{data[i]} << 8) | data[i + 1];
        Ask(lookup, face, hasIvsSelector, value, 0);
        Ask(lookup, face, hasIvsSelector, 0x20000 + value, 0);
    }
    return 0;
}
