#include "variants/FontCoverage.h"

#include "variants/CmapCoverage.h"

namespace glyphwell {

void AddFontCoverage(const FontKey& key, CoverageBuilder build) {
    const ExclusiveLockGuard hold(FontCoverageLock);
    if (FontCoverageCache.find(key) != FontCoverageCache.end()) {
        return;
    }
    CoverageList coverage;
    if (build(key, coverage)) {
        FontCoverageCache.emplace(key, std::move(coverage));
    }
}

bool LookUpCoveredSelectors(const FontKey& key, std::uint32_t base, std::u32string& selectors) {
    const SharedLockGuard hold(FontCoverageLock);
    const auto entry = FontCoverageCache.find(key);
    if (entry == FontCoverageCache.end()) {
        selectors.clear();
        return false;
    }
    CoveredSelectors(base, entry->second, selectors);
    return true;
}

} // namespace glyphwell
