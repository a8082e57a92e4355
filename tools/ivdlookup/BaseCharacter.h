// What can carry a variation selector: a base character, a graphic character that is not a mark.
// A selector after a mark, a joiner, a control or another selector has no base. Private-use and
// unassigned code points count as bases (see make_base_table.py).
#pragma once

#include "tools/ivdlookup/NotBaseRanges.h"

#include <algorithm>
#include <cstdint>

namespace glyphwell::tools {

namespace detail {

// The ideographs of U+3400..U+9FFF, most of the bases a text holds, are answered without a
// search; no range of the table reaches into them.
inline constexpr std::uint32_t kCommonIdeographsFirst = 0x3400;
inline constexpr std::uint32_t kCommonIdeographsLast = 0x9FFF;
static_assert(std::none_of(kNotBaseRanges.begin(), kNotBaseRanges.end(), [](CodePointRange r) {
    return r.last >= kCommonIdeographsFirst && r.first <= kCommonIdeographsLast;
}));

} // namespace detail

[[nodiscard]] constexpr bool IsBaseCharacter(std::uint32_t codePoint) noexcept {
    if (codePoint >= detail::kCommonIdeographsFirst && codePoint <= detail::kCommonIdeographsLast) {
        return true;
    }
    if (codePoint > 0x10FFFF) {
        return false;
    }
    // The first range that ends at or after the code point.
    const auto range = std::lower_bound(
        detail::kNotBaseRanges.begin(), detail::kNotBaseRanges.end(), codePoint,
        [](const detail::CodePointRange& r, std::uint32_t value) { return r.last < value; });
    return range == detail::kNotBaseRanges.end() || codePoint < range->first;
}

} // namespace glyphwell::tools
