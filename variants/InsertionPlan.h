// The whole edit of one insertion, decided over the caret's line before anything is written: which
// span of the line is replaced by which text, the line that results, and where the caret or the
// selection stands afterwards. The Windows side only reads, writes what this says, and compares.
#pragma once

#include "portable/WideString.h"

#include <cstddef>
#include <cstdint>

namespace glyphwell {

// Anchor and caret on the line, in UTF-16 columns; equal when nothing is selected.
struct LineSelection {
    std::int64_t anchor = 0;
    std::int64_t caret = 0;

    friend bool operator==(const LineSelection&, const LineSelection&) = default;
};

struct InsertionPlan {
    std::size_t begin = 0; // the replaced span of the line, [begin, end)
    std::size_t end = 0;
    WideString text;     // base, then the chosen selector unless it is the base alone
    WideString line;     // the line after the edit
    LineSelection after; // the caret (anchor == caret) or the selection after the edit
};

// Plans replacing the target of TargetMode mode on line with base and selector (0: the base
// alone). The target is found as the list finds it (TargetRules.h); its span then reaches over
// every IVS selector that follows the base, whether or not the caret or the selection took it in,
// so that the base ends with exactly the chosen selector, or none. Afterwards the caret stands
// where it stood (mode 0) or after the new sequence (mode 1), or the new sequence is selected in
// the direction the old selection ran (mode 2).
//
// False, and nothing to write, when the line has no target there, its base is not base, the
// selector is neither 0 nor an IVS selector, a position lies outside the line or between the two
// halves of a surrogate pair, or the line would stay as it is.
[[nodiscard]] bool PlanInsertion(WideStringView line, std::int32_t mode, LineSelection before,
                                 std::uint32_t base, std::uint32_t selector, InsertionPlan& plan);

// The smallest span that turns from into to: common units are kept at both ends, and neither end
// of the span falls between the halves of a surrogate pair in either text. For putting a line back.
struct LineDifference {
    std::size_t prefix = 0; // units kept at the start of both
    std::size_t suffix = 0; // units kept at the end of both
};
[[nodiscard]] LineDifference DifferenceOf(WideStringView from, WideStringView to) noexcept;

} // namespace glyphwell
