/*
 * Sizes the image font in whole pixels: points are scaled by the DPI to a font height in 64-bit
 * arithmetic, and the image side is derived from that height, so the two stay in proportion.
 */
#include "variants/ImageFontRule.h"

#include "variants/ListOrder.h"

#include <limits>

namespace glyphwell {

std::int32_t MulDivRounded(std::int32_t number, std::int32_t numerator,
                           std::int32_t denominator) noexcept {
    if (denominator == 0) {
        return -1;
    }
    // Two 32-bit factors cannot overflow 64 bits.
    const std::int64_t product = static_cast<std::int64_t>(number) * numerator;
    const bool negative = (product < 0) != (denominator < 0);
    const std::int64_t magnitude = product < 0 ? -product : product;
    const std::int64_t divisor = denominator < 0 ? -std::int64_t{denominator} : denominator;
    // Adding half the divisor to the magnitude rounds halves away from zero once the sign is back:
    // 10 points at 96 DPI give (960 + 36) / 72 = 13.
    const std::int64_t rounded = (magnitude + divisor / 2) / divisor;
    // The limit is on the magnitude, so a result of -2147483648 also comes back as -1.
    if (rounded > std::numeric_limits<std::int32_t>::max()) {
        return -1;
    }
    return static_cast<std::int32_t>(negative ? -rounded : rounded);
}

ImageFontRequest ImageFontRequestFor(const FontKey& key, int sizePoints, int dotsPerInch) {
    ImageFontRequest request;
    request.height = -MulDivRounded(sizePoints, dotsPerInch, 72);
    request.weight = kImageFontWeight;
    request.charSet = key.charSet;
    request.outPrecision = kImageFontOutPrecision;
    request.clipPrecision = kImageFontClipPrecision;
    request.quality = kImageFontQuality;
    request.faceName = FaceNameForLogFont(key.faceName);
    request.side = GlyphImageSide(request.height);
    return request;
}

int ImageDotsPerInch(unsigned windowDpi, int logPixelsY) noexcept {
    // The upper bound keeps the cast from yielding a negative DPI.
    if (windowDpi > 0 && windowDpi <= static_cast<unsigned>(std::numeric_limits<int>::max())) {
        return static_cast<int>(windowDpi);
    }
    return logPixelsY > 0 ? logPixelsY : kDefaultDotsPerInch;
}

} // namespace glyphwell
