// The variation selectors 17 to 256, U+E0100..U+E01EF: the only selectors this plug-in knows.
#pragma once

#include <cstdint>

namespace glyphwell {

inline constexpr std::uint32_t kFirstIvsSelector = 0xE0100;
inline constexpr std::uint32_t kLastIvsSelector = 0xE01EF;

// One unsigned comparison: code points below the range wrap to large values.
[[nodiscard]] constexpr bool IsIvsSelector(std::uint32_t codePoint) noexcept {
    return codePoint - kFirstIvsSelector <= kLastIvsSelector - kFirstIvsSelector;
}

} // namespace glyphwell
