/*
 * Plans an edit purely over the text and columns passed in, without touching the document.
 * PlanInsertion has FindTargetSpan locate the target for the mode, widens the span over the
 * selectors behind it, builds the resulting line and lets SelectionAfter place the caret or
 * selection. DifferenceOf serves the opposite direction, finding the little that must change to
 * restore a line. Offsets are UTF-16 units throughout, and no span edge may split a surrogate
 * pair.
 */
#include "variants/InsertionPlan.h"

#include "variants/InsertionRules.h"
#include "variants/IvsSelector.h"
#include "variants/TargetRules.h"

#include <algorithm>

namespace glyphwell {
namespace {

constexpr bool IsHighSurrogate(WideChar unit) noexcept {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

constexpr bool IsLowSurrogate(WideChar unit) noexcept {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

constexpr std::size_t UnitsOf(std::uint32_t codePoint) noexcept {
    return codePoint >= 0x10000 ? 2 : 1;
}

// A column the host could stand at: on the line, and not between the halves of a pair.
bool IsPlace(WideStringView line, std::int64_t column) noexcept {
    // The sign is tested first because a negative column would become a huge value in the unsigned
    // comparison.
    if (column < 0 || static_cast<std::uint64_t>(column) > line.size()) {
        return false;
    }
    const auto at = static_cast<std::size_t>(column);
    return at == 0 || at == line.size() || !IsHighSurrogate(line[at - 1]) ||
           !IsLowSurrogate(line[at]);
}

// The end of the IVS selectors that follow position at: a base keeps none of them.
std::size_t SelectorRunEnd(WideStringView line, std::size_t at) noexcept {
    // IVS selectors lie above U+FFFF, so each takes a pair and the scan moves two units at a time;
    // DB40 DD00 decodes to U+E0100.
    while (at + 1 < line.size() && IsHighSurrogate(line[at]) && IsLowSurrogate(line[at + 1])) {
        const std::uint32_t codePoint = 0x10000 + ((std::uint32_t{line[at]} - 0xD800) << 10) +
                                        (std::uint32_t{line[at + 1]} - 0xDC00);
        if (!IsIvsSelector(codePoint)) {
            break;
        }
        at += 2;
    }
    return at;
}

std::size_t EncodedUnits(const TargetSequence& target, std::size_t count) noexcept {
    std::size_t units = 0;
    for (std::size_t i = 0; i < count && i < target.size(); ++i) {
        units += UnitsOf(target[i]);
    }
    return units;
}

// The target's span before it is widened over the selectors that follow it, and the caret or
// selection afterwards, given the length of the new text.
struct TargetSpan {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::uint32_t base = 0;
};

bool FindTargetSpan(WideStringView line, std::int32_t mode, LineSelection before,
                    TargetSpan& span) {
    TargetSequence target;
    switch (mode) {
    case kTargetAtCaret: {
        if (!IsPlace(line, before.caret) || !TargetAtCaret(line, before.caret, target)) {
            return false;
        }
        // Only the base is spanned here; PlanInsertion adds the selectors behind it.
        span.begin = static_cast<std::size_t>(before.caret);
        span.end = span.begin + UnitsOf(target[0]);
        break;
    }
    case kTargetBeforeCaret: {
        if (!IsPlace(line, before.caret) || !TargetBeforeCaret(line, before.caret, target)) {
            return false;
        }
        span.end = static_cast<std::size_t>(before.caret);
        // Counts at most the first two code points of the target: a one-unit base and its selector
        // take 1 + 2 = 3 units, so a caret at column 5 gives the span [2, 5).
        const std::size_t units = EncodedUnits(target, 2);
        // Without this test the unsigned subtraction below could wrap.
        if (units > span.end) {
            return false;
        }
        span.begin = span.end - units;
        break;
    }
    case kTargetSelected: {
        if (!IsPlace(line, before.anchor) || !IsPlace(line, before.caret) ||
            before.anchor == before.caret) {
            return false;
        }
        span.begin = static_cast<std::size_t>(std::min(before.anchor, before.caret));
        span.end = static_cast<std::size_t>(std::max(before.anchor, before.caret));
        if (!TargetOfSelection(line.substr(span.begin, span.end - span.begin), target)) {
            return false;
        }
        break;
    }
    default:
        return false;
    }
    span.base = target[0];
    return true;
}

LineSelection SelectionAfter(std::int32_t mode, LineSelection before, std::size_t begin,
                             std::size_t length) {
    const auto start = static_cast<std::int64_t>(begin);
    const auto finish = static_cast<std::int64_t>(begin + length);
    switch (mode) {
    case kTargetAtCaret:
        // The replacement begins at the caret, so its column stays valid whatever the new length.
        return {before.caret, before.caret};
    case kTargetBeforeCaret:
        return {finish, finish};
    default:
        // A caret at the start means the selection was made from the end backwards.
        return before.caret < before.anchor ? LineSelection{finish, start}
                                            : LineSelection{start, finish};
    }
}

} // namespace

bool PlanInsertion(WideStringView line, std::int32_t mode, LineSelection before, std::uint32_t base,
                   std::uint32_t selector, InsertionPlan& plan) {
    if (selector != 0 && !IsIvsSelector(selector)) {
        return false;
    }
    TargetSpan span;
    // A base other than the caller's means the columns point at a different character, which must
    // not be overwritten.
    if (!FindTargetSpan(line, mode, before, span) || span.base != base) {
        return false;
    }
    plan.begin = span.begin;
    // With a one-unit base at column 1 and one selector behind it, the span [1, 2) grows to [1,
    // 4), so the old selector goes with the base.
    plan.end = SelectorRunEnd(line, span.end);
    plan.text = ReplacementText(base, selector);
    plan.line.assign(line.substr(0, plan.begin));
    plan.line += plan.text;
    plan.line += line.substr(plan.end);
    // By now plan is partly filled, so its contents count only when the result is true.
    if (plan.line == line) {
        return false;
    }
    plan.after = SelectionAfter(mode, before, plan.begin, plan.text.size());
    return true;
}

LineDifference DifferenceOf(WideStringView from, WideStringView to) noexcept {
    const std::size_t shorter = std::min(from.size(), to.size());
    LineDifference difference;
    while (difference.prefix < shorter && from[difference.prefix] == to[difference.prefix]) {
        ++difference.prefix;
    }
    // A kept high surrogate would leave its low half on the replaced side.
    while (difference.prefix > 0 && IsHighSurrogate(from[difference.prefix - 1])) {
        // Changing DB40 DD00 to DB40 DD01 matches one unit, which is given back so that the whole
        // pair is replaced.
        --difference.prefix;
    }
    // Keeps prefix and suffix from overlapping in the shorter text: from "aa" to "aaa" the prefix
    // is 2, the room 0, and one "a" is inserted.
    const std::size_t room = shorter - difference.prefix;
    while (difference.suffix < room &&
           from[from.size() - 1 - difference.suffix] == to[to.size() - 1 - difference.suffix]) {
        ++difference.suffix;
    }
    // Pairs with equal low halves but different high ones would otherwise be cut in the middle.
    while (difference.suffix > 0 && IsLowSurrogate(from[from.size() - difference.suffix])) {
        --difference.suffix;
    }
    return difference;
}

} // namespace glyphwell
