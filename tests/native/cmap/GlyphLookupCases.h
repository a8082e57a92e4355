// Small 'cmap' tables with the glyphs that CmapGlyphLookup must find in them: the cases of the unit
// tests, and the seed corpus of the cmap_glyph_lookup fuzz target (written by cmap_write_seeds).
#pragma once

#include "CmapCases.h"
#include "TableBuilder.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace glyphwell::test {

// Format 12: startCharCode through endCharCode map to glyphs from startGlyphId on.
struct MapGroup {
    std::uint32_t startCharCode;
    std::uint32_t endCharCode;
    std::uint32_t startGlyphId;
};
[[nodiscard]] TableBuilder Format12Subtable(const std::vector<MapGroup>& groups);

// Format 4: start through end map to code + idDelta, or, with glyphIds, to glyphIds[code - start]
// (+ idDelta when not 0) through idRangeOffset.
struct Segment {
    std::uint16_t start;
    std::uint16_t end;
    std::uint16_t idDelta;
    std::optional<std::vector<std::uint16_t>> glyphIds;
};
[[nodiscard]] TableBuilder Format4Subtable(const std::vector<Segment>& segments);

// A 'cmap' table with one encoding record per subtable, the subtables laid out after the records.
struct EncodedSubtable {
    std::uint16_t platform;
    std::uint16_t encoding;
    TableBuilder subtable;
};
[[nodiscard]] TableBuilder CmapWithSubtables(const std::vector<EncodedSubtable>& subtables);

// One question to the lookup: glyph 0 stands for "not found".
struct GlyphQuery {
    std::uint32_t base;
    std::uint32_t selector; // 0: the base alone
    std::uint16_t glyph;
};

struct GlyphLookupCase {
    std::string name; // also the seed file's name
    TableBuilder table;
    bool hasCharacterMap;
    std::vector<GlyphQuery> queries;
};

[[nodiscard]] std::vector<GlyphLookupCase> WellFormedGlyphCases();
[[nodiscard]] std::vector<GlyphLookupCase> MalformedGlyphCases();

} // namespace glyphwell::test
