// Filling and reading the process-wide coverage cache.
#pragma once

#include "variants/CoverageList.h"
#include "variants/FontCoverageCache.h"

#include <cstdint>
#include <string>
#include <vector>

namespace glyphwell {

// How an absent key's coverage is built: BuildFontCoverage, or a stand-in that counts.
using CoverageBuilder = bool (*)(const FontKey& key, CoverageList& coverage);
// How an absent key's whole entry is built, glyph ids included: BuildFontCoverageEntry.
using FontEntryBuilder = bool (*)(const FontKey& key, FontCoverageEntry& entry);

// Under FontCoverageLock exclusive: when key has no entry, builds one with build and adds it when
// the build succeeded. A key that failed is tried again next time.
void AddFontCoverage(const FontKey& key, CoverageBuilder build);
void AddFontCoverage(const FontKey& key, FontEntryBuilder build);

// What the refresh takes out of an entry for one base: the covered selectors, and for each
// selector of its list the glyph id to draw it by (0: none, or drawn as text).
struct BaseGlyphs {
    std::u32string covered;
    std::vector<std::uint16_t> glyphs; // parallel to the selector list; empty without glyph ids
    bool hasGlyphs = false;            // the entry holds the face's glyph ids
};

// Under FontCoverageLock shared: the covered selectors of base in key's entry and, when the entry
// holds glyph ids, those of base with each selector of selectors that is 0 or covered. False
// when key has no entry.
[[nodiscard]] bool LookUpBaseGlyphs(const FontKey& key, std::uint32_t base,
                                    const std::u32string& selectors, BaseGlyphs& found);

// Under FontCoverageLock shared: replaces selectors with the covered selectors of base in key's
// entry; false when key has no entry.
[[nodiscard]] bool LookUpCoveredSelectors(const FontKey& key, std::uint32_t base,
                                          std::u32string& selectors);

} // namespace glyphwell
