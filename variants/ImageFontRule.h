// The font that the list's pictures are drawn with and the DPI they are sized for, decided without
// GDI: the Windows side copies the request into a LOGFONTW.
#pragma once

#include "portable/WideString.h"
#include "variants/FontCoverageCache.h"

#include <cstdint>

namespace glyphwell {

// LOGFONTW's values for the image font; every field it does not name stays 0.
inline constexpr std::int32_t kImageFontWeight = 400;      // FW_NORMAL
inline constexpr std::uint8_t kImageFontOutPrecision = 1;  // OUT_STRING_PRECIS
inline constexpr std::uint8_t kImageFontClipPrecision = 2; // CLIP_STROKE_PRECIS
// ANTIALIASED_QUALITY: grey antialiasing whatever the system's smoothing is, so that ClearType,
// Windows' default, cannot add colour fringes to a glyph drawn into a colour bitmap.
inline constexpr std::uint8_t kImageFontQuality = 4;

// The DPI assumed when no device answers.
inline constexpr int kDefaultDotsPerInch = 96;

struct ImageFontRequest {
    std::int32_t height = 0; // lfHeight: minus the character height in pixels
    std::int32_t weight = 0;
    std::uint8_t charSet = 0;
    std::uint8_t outPrecision = 0;
    std::uint8_t clipPrecision = 0;
    std::uint8_t quality = 0;
    WideString faceName; // at most 31 units
    int side = 0;        // the images' width and height
};

// The image font of key at sizePoints on a device of dotsPerInch: a height of
// -MulDiv(sizePoints, dotsPerInch, 72) and square images of |height × 1.2|.
[[nodiscard]] ImageFontRequest ImageFontRequestFor(const FontKey& key, int sizePoints,
                                                   int dotsPerInch);

// The DPI that the images are drawn for: the window's own when the system can tell it (0 when it
// cannot: no per-window DPI before Windows 10, or no answer), which on a per-monitor aware host is
// the DPI of the monitor that shows the bar; otherwise the device context's LOGPIXELSY, the system
// DPI; the default when neither is positive.
[[nodiscard]] int ImageDotsPerInch(unsigned windowDpi, int logPixelsY) noexcept;

// number × numerator / denominator rounded half away from zero, as Win32's MulDiv; -1 when the
// denominator is 0 or the result does not fit in 32 bits.
[[nodiscard]] std::int32_t MulDivRounded(std::int32_t number, std::int32_t numerator,
                                         std::int32_t denominator) noexcept;

} // namespace glyphwell
