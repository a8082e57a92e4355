// Which character of the document the variant list is about, by the TargetMode setting, decided
// over text the host already gave: the caret's line, or the selected text.
#pragma once

#include "portable/WideString.h"

#include <cstdint>
#include <string>

namespace glyphwell {

// The base first (never an IVS selector), then what follows it. A target at the caret holds every
// code point of the four-unit window there; only the first two mean anything.
using TargetSequence = std::u32string;

inline constexpr std::int32_t kTargetAtCaret = 0;
inline constexpr std::int32_t kTargetBeforeCaret = 1;
inline constexpr std::int32_t kTargetSelected = 2;

// Each replaces target and returns whether the text has a target. column counts UTF-16 units from
// the start of line; a column outside the line has none.
[[nodiscard]] bool TargetAtCaret(WideStringView line, std::int64_t column, TargetSequence& target);
[[nodiscard]] bool TargetBeforeCaret(WideStringView line, std::int64_t column,
                                     TargetSequence& target);
[[nodiscard]] bool TargetOfSelection(WideStringView selected, TargetSequence& target);

// The IVS selector that already follows the base, 0 when none does.
[[nodiscard]] std::uint32_t ExistingSelector(const TargetSequence& target) noexcept;

} // namespace glyphwell
