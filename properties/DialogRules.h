// The properties dialog's small decisions that need no window: where a centred dialog goes, and
// what the font size edit turns into when it loses the focus.
#pragma once

#include "properties/AnchorGeometry.h"

#include <cstdint>
#include <optional>

namespace glyphwell::properties {

inline constexpr uint32_t MinFontSizeInEdit = 24;
inline constexpr uint32_t MaxFontSizeInEdit = 200;

struct DialogOrigin {
    int32_t x = 0;
    int32_t y = 0;
};

// The top-left corner of a width by height window centred on reference and then pushed inside
// area: first off its right (bottom) edge, then off its left (top) edge, so a window larger than
// the area sticks to its left (top).
[[nodiscard]] DialogOrigin CenteredOrigin(const AnchorRect& reference, const AnchorRect& area,
                                          int32_t width, int32_t height);

// The text the font size edit gets when it loses the focus, or none when it stays as it is.
// translated is false when the edit holds no number; the value is compared as a signed number, so
// a value past 2^31 counts as too small.
[[nodiscard]] std::optional<uint32_t> FontSizeOnLeavingEdit(bool translated, uint32_t value);

} // namespace glyphwell::properties
