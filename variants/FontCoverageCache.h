// The image font as the coverage cache knows it, where its key comes from in the host's font
// block, and the process-wide cache of what each font covers.
#pragma once

#include "portable/ReaderWriterLock.h"
#include "portable/WideString.h"
#include "variants/CoverageList.h"
#include "variants/FaceGlyphs.h"

#include <compare>
#include <cstddef>
#include <cstdint>
#include <map>
#include <span>

namespace glyphwell {

// Ordered by face name (UTF-16 units as unsigned numbers, a prefix first), then by charset.
struct FontKey {
    WideString faceName;
    std::uint8_t charSet = 0;

    friend auto operator<=>(const FontKey&, const FontKey&) = default;
    friend bool operator==(const FontKey&, const FontKey&) = default;
};

// The host's "Cust" block: twenty display and twenty print LOGFONTW entries of 92 bytes and the
// byte that says printing uses the display font. Nothing else of it is read.
inline constexpr std::size_t kHostFontBlockSize = 6660;
inline constexpr std::size_t kHostFontEntries = 20;
inline constexpr std::size_t kHostFontEntrySize = 92;
inline constexpr std::size_t kDisplayFontsOffset = 0;
inline constexpr std::size_t kPrintFontsOffset = 1840;
inline constexpr std::size_t kPrintUsesDisplayOffset = 4017;
inline constexpr std::size_t kEntryCharSetOffset = 23;
inline constexpr std::size_t kEntryFaceNameOffset = 28;
// A face name is at most 31 units before its terminator.
inline constexpr std::size_t kMaxFaceNameUnits = 31;

static_assert(kPrintFontsOffset + kHostFontEntries * kHostFontEntrySize <= kHostFontBlockSize);
static_assert(kPrintUsesDisplayOffset < kHostFontBlockSize);

// The key of entry slotAnswer's low 8 bits: a display entry, or with printFont a print entry unless
// the block says printing uses the display font. False for a slot past the twenty entries, whose
// meaning is the host's: nothing outside the block is read.
[[nodiscard]] bool FontKeyFromHostBlock(std::span<const std::uint8_t, kHostFontBlockSize> block,
                                        bool printFont, std::uint64_t slotAnswer, FontKey& key);

// The face name as a LOGFONTW holds it: at most 31 units.
[[nodiscard]] WideString FaceNameForLogFont(WideStringView faceName);

// What the cache keeps of one font: the sequences it covers and, when the build read them, the
// glyph ids it draws them with (a build that gives only the coverage leaves the images to read
// the glyph ids from the font itself).
struct FontCoverageEntry {
    CoverageList coverage;
    FaceGlyphs glyphs;
    bool hasGlyphs = false;
};

using FontCoverageMap = std::map<FontKey, FontCoverageEntry>;

// One entry per image font that could be opened, added once and never changed or removed while the
// plug-in is loaded. Guarded by FontCoverageLock: shared to look up, exclusive to add.
extern ReaderWriterLock FontCoverageLock;
extern FontCoverageMap FontCoverageCache;

} // namespace glyphwell
