// Small 'cmap' tables with what the readers must find in them: the cases of the unit tests, and
// the seed corpus of the cmap_coverage fuzz target (written by cmap_write_seeds).
#pragma once

#include "TableBuilder.h"
#include "variants/CoverageList.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace glyphwell {
inline void PrintTo(const CoveragePair& pair, std::ostream* out) {
    *out << std::hex << "{U+" << pair.codePoint << " U+" << pair.selector << "}" << std::dec;
}
} // namespace glyphwell

namespace glyphwell::test {

struct UvsRange {
    std::uint32_t start;
    std::uint32_t additionalCount;
};

// One variation selector record; an absent table gets offset 0.
struct SelectorRecord {
    std::uint32_t selector;
    std::optional<std::vector<UvsRange>> defaultRanges;
    std::optional<std::vector<std::uint32_t>> mappings;
    std::vector<std::uint16_t> glyphs = {}; // of the mappings in order; glyph 1 past its end
};

// A well-formed format 14 subtable with the records in the given order and their UVS tables laid
// out after them.
[[nodiscard]] TableBuilder Format14Subtable(const std::vector<SelectorRecord>& records);
// A 'cmap' table with one encoding record, platform 0 / encoding 5, and the subtable after it.
[[nodiscard]] TableBuilder CmapWithSubtable(const TableBuilder& subtable);

struct CmapCase {
    std::string name; // also the seed file's name
    TableBuilder table;
    std::vector<CoveragePair> pairs; // what ReadIvsCoverage gives, sorted
    bool hasIvsSelector;             // what CmapHasIvsSelector gives
};

[[nodiscard]] std::vector<CmapCase> WellFormedCases();
[[nodiscard]] std::vector<CmapCase> MalformedCases();

} // namespace glyphwell::test
