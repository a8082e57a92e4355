// The process-wide settings record and the rules that turn stored values into settings: every
// default and every clamp. Portable: the Windows side reads the values, this file decides.
#pragma once

#include "portable/WideString.h"

#include <cstdint>

namespace glyphwell {

// Before the first load every number is 0, AscendingHasGlyph is false and both texts are empty.
struct PluginSettingsRecord {
    int32_t TargetMode = 0;     // 0 at the caret, 1 before it, 2 the selected character
    int32_t IvsListArrange = 0; // 0 from the left edge, 1 from the top edge
    bool AscendingHasGlyph = false;
    int32_t FontImageSize = 0; // points
    int32_t ImageFontMode = 0; // 0 display font, 1 print font, 2 ImageFontFaceName
    WideString ImageFontFaceName;
    WideString SequencesFilePath;
};

namespace settings_rules {

inline constexpr uint32_t DefaultTargetMode = 0;
inline constexpr uint32_t DefaultIvsListArrange = 1;
inline constexpr uint32_t DefaultAscendingHasGlyph = 1;
inline constexpr uint32_t DefaultFontImageSize = 32;
inline constexpr uint32_t DefaultImageFontMode = 0;
inline constexpr uint32_t DefaultOpenStartup = 0;
inline constexpr uint32_t DefaultPosition = 2;

inline constexpr int32_t MinFontImageSize = 24;
inline constexpr int32_t MaxFontImageSize = 200;
inline constexpr int32_t ImageFontModeNamedFace = 2;

// Capacities of the text values in characters, terminator included. A path may be as long as
// the longest that Windows opens (32767 characters, in the extended-length form), not only
// MAX_PATH: the properties dialog stores the whole text typed.
inline constexpr size_t FaceNameCapacity = 32;
inline constexpr size_t PathCapacity = 32768;

// Stored values arrive as DWORDs; ranges are compared unsigned unless said otherwise.
constexpr int32_t TargetModeFromStored(uint32_t stored) {
    return stored <= 2 ? static_cast<int32_t>(stored) : 0;
}
constexpr int32_t IvsListArrangeFromStored(uint32_t stored) {
    return stored <= 1 ? static_cast<int32_t>(stored) : 1;
}
constexpr bool AscendingHasGlyphFromStored(uint32_t stored) {
    return stored != 0;
}
// Compared signed, so that a negative size is too small rather than too large.
constexpr int32_t FontImageSizeFromStored(uint32_t stored) {
    const auto size = static_cast<int32_t>(stored);
    if (size < MinFontImageSize) {
        return MinFontImageSize;
    }
    return size > MaxFontImageSize ? MaxFontImageSize : size;
}
constexpr int32_t ImageFontModeFromStored(uint32_t stored) {
    return stored <= 2 ? static_cast<int32_t>(stored) : 0;
}
constexpr bool OpenStartupFromStored(uint32_t stored) {
    return stored != 0;
}
constexpr int32_t PositionFromStored(uint32_t stored) {
    return stored <= 3 ? static_cast<int32_t>(stored) : 2;
}

// A named face without a name falls back to the host's display font.
inline void ApplyFaceNameRule(PluginSettingsRecord& record) {
    if (record.ImageFontFaceName.empty() && record.ImageFontMode == ImageFontModeNamedFace) {
        record.ImageFontMode = 0;
        record.ImageFontFaceName.clear();
    }
}

// Before the first load every number is 0, and a load clamps FontImageSize into 24..200: a record
// whose size is below that was never loaded.
constexpr bool WasLoaded(const PluginSettingsRecord& record) {
    return record.FontImageSize >= MinFontImageSize;
}

} // namespace settings_rules

} // namespace glyphwell
