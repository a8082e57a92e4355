// The order of the variant list's items and the size of their images, decided without the list
// view.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace glyphwell {

// One list item: its sequence's selector (0 for the base alone) and the index of its image, which
// is the selector's position in the selector list.
struct ListItemPlace {
    std::uint32_t selector = 0;
    int image = 0;

    friend constexpr bool operator==(const ListItemPlace&, const ListItemPlace&) = default;
};

// With coveredFirst, the selectors that the font covers keep their order ahead of those it does
// not; otherwise the selector list's order stands. Both strings begin with 0, the base alone.
[[nodiscard]] std::vector<ListItemPlace>
OrderListItems(const std::u32string& selectors, const std::u32string& covered, bool coveredFirst);

// Width and height of a square image for a font of this lfHeight: |lfHeight × 1.2|, truncated.
[[nodiscard]] int GlyphImageSide(std::int32_t lfHeight) noexcept;

} // namespace glyphwell
