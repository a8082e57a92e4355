// Any UTF-16 line, anchor and caret, target mode, base and pick: a planned edit replaces only the
// base of the mode's target with every IVS selector after it, leaves the base with exactly the
// pick (or none), keeps the rest of the line, puts the caret or selection on the new line by the
// mode's rule, and is planned whenever the list's target has that base and the line would change.
// Putting the old line back over the new one, by their difference, gives the old line.
//
// Input: byte 0 the mode (0..3, 3 none), byte 1 the anchor and byte 2 the caret (signed, columns),
// byte 3 the pick (0 the base alone, 1 the selector already there, else U+E0100 + byte - 2, which
// runs past the IVS selectors), byte 4 the base (0 the target's own, else one of three others),
// then the line as UTF-16LE units.
#include "variants/InsertionPlan.h"
#include "variants/InsertionRules.h"
#include "variants/IvsSelector.h"
#include "variants/TargetRules.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

using namespace glyphwell;

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

bool IsHigh(WideChar unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLow(WideChar unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The code point at offset and its length; a lone surrogate is one of its own.
std::uint32_t PointAt(WideStringView line, std::size_t at, std::size_t& units) {
    if (at >= line.size()) {
        units = 0;
        return 0;
    }
    if (IsHigh(line[at]) && at + 1 < line.size() && IsLow(line[at + 1])) {
        units = 2;
        return 0x10000 + ((std::uint32_t{line[at]} - 0xD800) << 10) +
               (std::uint32_t{line[at + 1]} - 0xDC00);
    }
    units = 1;
    return line[at];
}

bool SplitsPair(WideStringView line, std::int64_t column) {
    if (column <= 0 || static_cast<std::uint64_t>(column) >= line.size()) {
        return false;
    }
    const auto at = static_cast<std::size_t>(column);
    return IsHigh(line[at - 1]) && IsLow(line[at]);
}

bool InLine(WideStringView line, std::int64_t column) {
    return column >= 0 && static_cast<std::uint64_t>(column) <= line.size() &&
           !SplitsPair(line, column);
}

std::size_t UnitsOf(std::uint32_t codePoint) {
    return codePoint >= 0x10000 ? 2 : 1;
}

// Where the list's target has its base, by the mode's rules; false when there is none.
bool ListBase(WideStringView line, std::int32_t mode, LineSelection at, std::uint32_t& base,
              std::size_t& offset) {
    TargetSequence target;
    switch (mode) {
    case kTargetAtCaret:
        if (!InLine(line, at.caret) || !TargetAtCaret(line, at.caret, target)) {
            return false;
        }
        offset = static_cast<std::size_t>(at.caret);
        break;
    case kTargetBeforeCaret: {
        if (!InLine(line, at.caret) || !TargetBeforeCaret(line, at.caret, target)) {
            return false;
        }
        std::size_t units = UnitsOf(target[0]);
        units += target.size() >= 2 ? UnitsOf(target[1]) : 0;
        Require(units <= static_cast<std::size_t>(at.caret));
        offset = static_cast<std::size_t>(at.caret) - units;
        break;
    }
    case kTargetSelected: {
        if (!InLine(line, at.anchor) || !InLine(line, at.caret) || at.anchor == at.caret) {
            return false;
        }
        offset = static_cast<std::size_t>(std::min(at.anchor, at.caret));
        const auto end = static_cast<std::size_t>(std::max(at.anchor, at.caret));
        if (!TargetOfSelection(line.substr(offset, end - offset), target)) {
            return false;
        }
        break;
    }
    default:
        return false;
    }
    base = target[0];
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5) {
        return 0;
    }
    const std::int32_t mode = data[0] % 4;
    const LineSelection before{static_cast<std::int8_t>(data[1]),
                               static_cast<std::int8_t>(data[2])};
    WideString line;
    for (std::size_t at = 5; at + 1 < size; at += 2) {
        line.push_back(static_cast<WideChar>(data[at] | (data[at + 1] << 8)));
    }
    std::uint32_t listBase = 0;
    std::size_t offset = 0;
    const bool found = ListBase(line, mode, before, listBase, offset);
    // The selectors after the list's base.
    std::size_t runEnd = offset;
    std::uint32_t present = 0;
    if (found) {
        std::size_t units = 0;
        Require(PointAt(line, offset, units) == listBase);
        runEnd = offset + units;
        for (std::uint32_t next = PointAt(line, runEnd, units); units != 0 && IsIvsSelector(next);
             next = PointAt(line, runEnd, units)) {
            present = present == 0 ? next : present;
            runEnd += units;
        }
    }
    static constexpr std::uint32_t kOtherBases[] = {0x845B, 0x20B9F, 0x61};
    const std::uint32_t base = data[4] == 0 ? listBase : kOtherBases[data[4] % 3];
    const std::uint32_t pick = data[3] == 0 ? 0 : data[3] == 1 ? present : 0xE0100u + data[3] - 2;

    InsertionPlan plan;
    const bool planned = PlanInsertion(line, mode, before, base, pick, plan);
    const bool validPick = pick == 0 || IsIvsSelector(pick);
    const WideString text = ReplacementText(base, pick);
    const bool changes = found && line.substr(0, offset) + text + line.substr(runEnd) != line;
    Require(planned == (found && base == listBase && validPick && changes));
    if (!planned) {
        return 0;
    }
    Require(plan.begin == offset && plan.end == runEnd && plan.text == text);
    Require(plan.line == line.substr(0, offset) + text + line.substr(runEnd));
    // Exactly the pick after the base, then no other selector.
    std::size_t units = 0;
    Require(PointAt(plan.line, plan.begin, units) == base);
    std::size_t at = plan.begin + units;
    const std::uint32_t follower = PointAt(plan.line, at, units);
    if (pick == 0) {
        Require(units == 0 || !IsIvsSelector(follower));
    } else {
        Require(follower == pick);
        at += units;
        const std::uint32_t third = PointAt(plan.line, at, units);
        Require(units == 0 || !IsIvsSelector(third));
    }
    const auto start = static_cast<std::int64_t>(plan.begin);
    const auto finish = static_cast<std::int64_t>(plan.begin + plan.text.size());
    if (mode == kTargetAtCaret) {
        Require(plan.after == LineSelection{before.caret, before.caret});
    } else if (mode == kTargetBeforeCaret) {
        Require(plan.after == LineSelection{finish, finish});
    } else {
        Require(plan.after == (before.caret < before.anchor ? LineSelection{finish, start}
                                                            : LineSelection{start, finish}));
    }
    Require(InLine(plan.line, plan.after.anchor) && InLine(plan.line, plan.after.caret));
    // The old line put back over the new one, by their difference, without cutting a pair.
    const LineDifference back = DifferenceOf(plan.line, line);
    Require(back.prefix + back.suffix <= std::min(line.size(), plan.line.size()));
    const WideString restored = plan.line.substr(0, back.prefix) +
                                line.substr(back.prefix, line.size() - back.prefix - back.suffix) +
                                plan.line.substr(plan.line.size() - back.suffix);
    Require(restored == line);
    Require(!SplitsPair(plan.line, static_cast<std::int64_t>(back.prefix)) &&
            !SplitsPair(plan.line, static_cast<std::int64_t>(plan.line.size() - back.suffix)));
    return 0;
}
