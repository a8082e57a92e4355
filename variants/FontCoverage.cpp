/*
 * Adds entries to the shared coverage cache and answers lookups from it. An absent key is checked
 * for, built and inserted under one exclusive hold, so two threads cannot build the same key side
 * by side. Lookups share the lock and fill the caller's own buffers before it is released.
 */
#include "variants/FontCoverage.h"

#include "variants/CmapCoverage.h"

namespace glyphwell {

void AddFontCoverage(const FontKey& key, CoverageBuilder build) {
    // Held across the build as well, so lookups wait until the font has been read.
    const ExclusiveLockGuard hold(FontCoverageLock);
    if (FontCoverageCache.find(key) != FontCoverageCache.end()) {
        return;
    }
    // This builder sees only the coverage, so hasGlyphs stays false and LookUpBaseGlyphs gives no
    // glyph ids for the key.
    FontCoverageEntry entry;
    if (build(key, entry.coverage)) {
        FontCoverageCache.emplace(key, std::move(entry));
    }
}

void AddFontCoverage(const FontKey& key, FontEntryBuilder build) {
    const ExclusiveLockGuard hold(FontCoverageLock);
    // An entry added by the other overload counts as present and is not given glyph ids later.
    if (FontCoverageCache.find(key) != FontCoverageCache.end()) {
        return;
    }
    FontCoverageEntry entry;
    if (build(key, entry)) {
        FontCoverageCache.emplace(key, std::move(entry));
    }
}

bool LookUpBaseGlyphs(const FontKey& key, std::uint32_t base, const std::u32string& selectors,
                      BaseGlyphs& found) {
    found.glyphs.clear();
    const SharedLockGuard hold(FontCoverageLock);
    const auto entry = FontCoverageCache.find(key);
    if (entry == FontCoverageCache.end()) {
        found.covered.clear();
        found.hasGlyphs = false;
        return false;
    }
    CoveredSelectors(base, entry->second.coverage, found.covered);
    found.hasGlyphs = entry->second.hasGlyphs;
    if (found.hasGlyphs) {
        found.glyphs.assign(selectors.size(), 0);
        for (std::size_t i = 0; i < selectors.size(); ++i) {
            const std::uint32_t selector = selectors[i];
            std::uint16_t glyph = 0;
            // Selector 0 asks for the base alone, so it skips the coverage test. With selectors
            // {0, 0xE0100, 0xE0101} and only 0xE0100 covered, the last slot stays 0.
            if ((selector == 0 ||
                 found.covered.find(static_cast<char32_t>(selector)) != std::u32string::npos) &&
                entry->second.glyphs.GlyphOf(base, selector, glyph)) {
                found.glyphs[i] = glyph;
            }
        }
    }
    return true;
}

bool LookUpCoveredSelectors(const FontKey& key, std::uint32_t base, std::u32string& selectors) {
    const SharedLockGuard hold(FontCoverageLock);
    const auto entry = FontCoverageCache.find(key);
    if (entry == FontCoverageCache.end()) {
        selectors.clear();
        return false;
    }
    CoveredSelectors(base, entry->second.coverage, selectors);
    return true;
}

} // namespace glyphwell
