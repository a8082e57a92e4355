// Filling and reading the process-wide coverage cache.
#pragma once

#include "variants/CoverageList.h"
#include "variants/FontCoverageCache.h"

#include <cstdint>
#include <string>

namespace glyphwell {

// How an absent key's coverage is built: BuildFontCoverage, or a stand-in that counts.
using CoverageBuilder = bool (*)(const FontKey& key, CoverageList& coverage);

// Under FontCoverageLock exclusive: when key has no entry, builds one with build and adds it when
// the build succeeded. A key that failed is tried again next time.
void AddFontCoverage(const FontKey& key, CoverageBuilder build);

// Under FontCoverageLock shared: replaces selectors with the covered selectors of base in key's
// entry; false when key has no entry.
[[nodiscard]] bool LookUpCoveredSelectors(const FontKey& key, std::uint32_t base,
                                          std::u32string& selectors);

} // namespace glyphwell
