// The plug-in's fixed answers to the host's information codes that depend on nothing but their
// arguments. Portable.
#pragma once

#include <cstdint>

namespace glyphwell::answer_rules {

inline constexpr uint32_t BitmapLarge = 0x1;
inline constexpr uint32_t Bitmap32Bit = 0x20;
inline constexpr uint32_t BitmapFirstVariant = 0x100;
inline constexpr uint32_t BitmapSecondVariant = 0x200;

// Toolbar bitmap ids: 101 and 102 at 4 bits per pixel (small, large); 104/105 and 107/108 at
// 32 bits (small, large), two variants each. The first variant wins when both are asked for.
constexpr uint32_t ChooseBitmapId(uint64_t flags) {
    const bool large = (flags & BitmapLarge) != 0;
    if ((flags & Bitmap32Bit) == 0) {
        return large ? 102 : 101;
    }
    const bool second = (flags & BitmapSecondVariant) != 0 && (flags & BitmapFirstVariant) == 0;
    if (large) {
        return second ? 108 : 107;
    }
    return second ? 105 : 104;
}

// Code 0x909: -1 when the flags have bit 0x10 or 0x20, else 0.
constexpr int64_t ImageCapabilityAnswer(uint64_t flags) {
    return (flags & 0x30) != 0 ? -1 : 0;
}

// Code 0x90A, by the question in wParam.
constexpr int64_t CapabilityAnswer(uint64_t question) {
    switch (question) {
    case 1:
        return 1;
    case 2:
        return 0x7FFFFFFF;
    case 3:
        return 11000; // the host version the plug-in needs
    case 4:
        return 1;
    case 5:
        return 0;
    case 6:
        return 1;
    default:
        return 0;
    }
}

} // namespace glyphwell::answer_rules
