/*
 * Defines the process-wide cache with its lock, and derives cache keys from the host's font block.
 */
#include "variants/FontCoverageCache.h"

#include <algorithm>

namespace glyphwell {

ReaderWriterLock FontCoverageLock;
FontCoverageMap FontCoverageCache;

bool FontKeyFromHostBlock(std::span<const std::uint8_t, kHostFontBlockSize> block, bool printFont,
                          std::uint64_t slotAnswer, FontKey& key) {
    // Higher bits are dropped: 0x0113 gives slot 19, the last one, while 0x14 is refused with key
    // untouched.
    const std::size_t slot = slotAnswer & 0xFF;
    if (slot >= kHostFontEntries) {
        return false;
    }
    const bool usePrint = printFont && block[kPrintUsesDisplayOffset] == 0;
    // Print slot 2 starts at 1840 + 2 * 92 = 2024, so its charset is at 2047 and its name at 2052.
    const std::size_t entry =
        (usePrint ? kPrintFontsOffset : kDisplayFontsOffset) + slot * kHostFontEntrySize;
    key.charSet = block[entry + kEntryCharSetOffset];
    key.faceName.clear();
    // The entries are little-endian LOGFONTW records; read unit by unit so no alignment is assumed.
    for (std::size_t i = 0; i < kMaxFaceNameUnits; ++i) {
        const std::size_t at = entry + kEntryFaceNameOffset + 2 * i;
        const auto unit = static_cast<WideChar>(block[at] | (block[at + 1] << 8));
        // A name that fills all 31 units has no terminator here; the loop bound ends it.
        if (unit == 0) {
            break;
        }
        key.faceName.push_back(unit);
    }
    return true;
}

WideString FaceNameForLogFont(WideStringView faceName) {
    return WideString(faceName.substr(0, std::min(faceName.size(), kMaxFaceNameUnits)));
}

} // namespace glyphwell
