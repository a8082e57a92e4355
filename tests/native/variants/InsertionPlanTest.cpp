// The planned edit over every caret and every selection of a table of short lines, in each target
// mode and for each pick, checked against what the list's target rules and the line itself say.
#include "variants/InsertionPlan.h"

#include "variants/InsertionRules.h"
#include "variants/IvsSelector.h"
#include "variants/TargetRules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

namespace glyphwell {
namespace {

// U+845B 葛, U+20B9F 𠮟 (D842 DF9F), U+E0100 (DB40 DD00), U+E0101 (DB40 DD01), U+E01EF.
#define KATSU u"\u845B"
#define SHIKARU u"\xD842\xDF9F"
#define VS17 u"\xDB40\xDD00"
#define VS18 u"\xDB40\xDD01"
#define VS256 u"\xDB40\xDDEF"

WideString Wide(const char16_t* text) {
    return WideString(reinterpret_cast<const WideChar*>(text));
}

// One code point of a line, a lone surrogate being one of its own.
struct Point {
    std::size_t offset = 0;
    std::size_t units = 0;
    std::uint32_t value = 0;
};

std::vector<Point> PointsOf(WideStringView line) {
    std::vector<Point> points;
    for (std::size_t at = 0; at < line.size();) {
        const std::uint32_t first = line[at];
        if (first >= 0xD800 && first <= 0xDBFF && at + 1 < line.size() && line[at + 1] >= 0xDC00 &&
            line[at + 1] <= 0xDFFF) {
            points.push_back(
                {at, 2, 0x10000 + ((first - 0xD800) << 10) + (line[at + 1] - 0xDC00u)});
            at += 2;
        } else {
            points.push_back({at, 1, first});
            at += 1;
        }
    }
    return points;
}

// The code point that starts at offset, or none when offset starts none (inside a pair, or at the
// end).
const Point* PointAt(const std::vector<Point>& points, std::size_t offset) {
    for (const Point& point : points) {
        if (point.offset == offset) {
            return &point;
        }
    }
    return nullptr;
}

bool SplitsPair(const std::vector<Point>& points, std::int64_t column) {
    for (const Point& point : points) {
        if (point.units == 2 && static_cast<std::int64_t>(point.offset) + 1 == column) {
            return true;
        }
    }
    return false;
}

// A base followed by two IVS selectors anywhere on the line.
bool HasDoubleSelector(WideStringView line) {
    const std::vector<Point> points = PointsOf(line);
    for (std::size_t i = 0; i + 2 < points.size(); ++i) {
        if (!IsIvsSelector(points[i].value) && IsIvsSelector(points[i + 1].value) &&
            IsIvsSelector(points[i + 2].value)) {
            return true;
        }
    }
    return false;
}

// What the list would show for the line: its target by the mode's rules, where that target's
// base stands, and the selector after it.
struct ListTarget {
    bool found = false;
    std::uint32_t base = 0;
    std::size_t baseOffset = 0;
};

ListTarget ListTargetOf(WideStringView line, std::int32_t mode, LineSelection at) {
    ListTarget list;
    TargetSequence target;
    const std::vector<Point> points = PointsOf(line);
    const auto size = static_cast<std::int64_t>(line.size());
    const auto inLine = [&](std::int64_t column) {
        return column >= 0 && column <= size && !SplitsPair(points, column);
    };
    switch (mode) {
    case kTargetAtCaret:
        list.found = inLine(at.caret) && TargetAtCaret(line, at.caret, target);
        list.baseOffset = static_cast<std::size_t>(at.caret);
        break;
    case kTargetBeforeCaret:
        list.found = inLine(at.caret) && TargetBeforeCaret(line, at.caret, target);
        if (list.found) {
            // The target ends at the caret: the base is the code point before its own selector.
            const std::size_t count = target.size() >= 2 ? 2 : 1;
            std::size_t units = 0;
            for (std::size_t i = 0; i < count; ++i) {
                units += target[i] >= 0x10000 ? 2u : 1u;
            }
            list.baseOffset = static_cast<std::size_t>(at.caret) - units;
        }
        break;
    case kTargetSelected:
        if (inLine(at.anchor) && inLine(at.caret) && at.anchor != at.caret) {
            const auto begin = static_cast<std::size_t>(std::min(at.anchor, at.caret));
            const auto end = static_cast<std::size_t>(std::max(at.anchor, at.caret));
            list.found = TargetOfSelection(line.substr(begin, end - begin), target);
            list.baseOffset = begin;
        }
        break;
    default:
        break;
    }
    if (list.found) {
        list.base = target[0];
    }
    return list;
}

struct LineCase {
    const char* name;
    const char16_t* line;
};

// clang-format off
const LineCase kLines[] = {
    {"empty",                         u""},
    {"ascii",                         u"ab"},
    {"base_alone",                    KATSU},
    {"base_and_selector",             KATSU VS17},
    {"sequence_between_letters",      u"a" KATSU VS18 u"b"},
    {"two_bases_one_sequence",        KATSU VS17 KATSU},
    {"supplementary_base",            SHIKARU u"b"},
    {"supplementary_sequence",        u"a" SHIKARU VS256},
    {"lone_selector_first",           VS17 KATSU},
    {"two_selectors_after_a_base",    KATSU VS17 VS18 u"c"},
    {"standard_selector_after_base",  KATSU u"\uFE00" u"a"},
    {"standard_then_ivs_selector",    KATSU u"\uFE0F" VS17},
    {"lone_high_surrogate_at_end",    KATSU u"\xD840"},
    {"lone_low_surrogate_first",      u"\xDD00" KATSU VS17},
};
// clang-format on

class InsertionPlanTest : public testing::TestWithParam<LineCase> {};

// Every anchor and caret from one column before the line to one past it, each mode, each base
// that could be asked (the target's own and others) and each pick: the base alone, the selector
// already there, other selectors, and a code point that is no IVS selector.
TEST_P(InsertionPlanTest, EveryPositionModeAndPick) {
    const WideString line = Wide(GetParam().line);
    const std::vector<Point> points = PointsOf(line);
    const auto size = static_cast<std::int64_t>(line.size());
    const bool doubledBefore = HasDoubleSelector(line);
    std::size_t cases = 0;
    std::size_t edits = 0;
    for (std::int32_t mode = -1; mode <= 3; ++mode) {
        for (std::int64_t anchor = -1; anchor <= size + 1; ++anchor) {
            for (std::int64_t caret = -1; caret <= size + 1; ++caret) {
                const LineSelection before{anchor, caret};
                const ListTarget list = ListTargetOf(line, mode, before);
                // The selectors that follow the target's base, up to the first other code point.
                std::size_t runEnd = 0;
                std::uint32_t present = 0;
                if (list.found) {
                    const Point* base = PointAt(points, list.baseOffset);
                    ASSERT_NE(base, nullptr);
                    ASSERT_EQ(base->value, list.base);
                    runEnd = base->offset + base->units;
                    for (const Point* next = PointAt(points, runEnd);
                         next != nullptr && IsIvsSelector(next->value);
                         next = PointAt(points, runEnd)) {
                        present = present == 0 ? next->value : present;
                        runEnd += next->units;
                    }
                }
                for (const std::uint32_t base : {list.base, 0x845Bu, 0x20B9Fu, 0x61u}) {
                    for (const std::uint32_t pick :
                         {0u, present, 0xE0100u, 0xE0101u, 0xE01EFu, 0xFE00u}) {
                        ++cases;
                        SCOPED_TRACE(testing::Message() << "mode " << mode << " anchor " << anchor
                                                        << " caret " << caret << " base U+"
                                                        << std::hex << base << " pick U+" << pick);
                        InsertionPlan plan;
                        const bool planned = PlanInsertion(line, mode, before, base, pick, plan);
                        const bool validPick = pick == 0 || IsIvsSelector(pick);
                        WideString expected;
                        if (list.found) {
                            expected = line.substr(0, list.baseOffset) +
                                       ReplacementText(base, pick) + line.substr(runEnd);
                        }
                        const bool changes = list.found && expected != line;
                        ASSERT_EQ(planned, list.found && base == list.base && validPick && changes);
                        if (!planned) {
                            continue;
                        }
                        ++edits;
                        // The line is the old one with the span replaced, and that span is the
                        // base with every selector after it: nothing outside the target changes.
                        EXPECT_EQ(plan.begin, list.baseOffset);
                        EXPECT_EQ(plan.end, runEnd);
                        EXPECT_EQ(plan.text, ReplacementText(base, pick));
                        EXPECT_EQ(plan.line, expected);
                        EXPECT_EQ(plan.line.substr(0, plan.begin), line.substr(0, plan.begin));
                        EXPECT_EQ(plan.line.substr(plan.begin + plan.text.size()),
                                  line.substr(plan.end));
                        // The base ends with exactly the pick, or none.
                        const std::vector<Point> after = PointsOf(plan.line);
                        const Point* newBase = PointAt(after, plan.begin);
                        ASSERT_NE(newBase, nullptr);
                        const Point* follower = PointAt(after, plan.begin + newBase->units);
                        const std::uint32_t followerValue = follower ? follower->value : 0;
                        if (pick == 0) {
                            EXPECT_FALSE(IsIvsSelector(followerValue));
                        } else {
                            ASSERT_EQ(followerValue, pick);
                            const Point* third = PointAt(after, follower->offset + follower->units);
                            EXPECT_FALSE(third != nullptr && IsIvsSelector(third->value));
                        }
                        if (!doubledBefore) {
                            EXPECT_FALSE(HasDoubleSelector(plan.line));
                        }
                        // The caret stays before the sequence, follows it, or the sequence is
                        // selected the way the old selection ran.
                        const auto start = static_cast<std::int64_t>(plan.begin);
                        const auto finish =
                            static_cast<std::int64_t>(plan.begin + plan.text.size());
                        LineSelection where;
                        if (mode == kTargetAtCaret) {
                            where = {caret, caret};
                        } else if (mode == kTargetBeforeCaret) {
                            where = {finish, finish};
                        } else if (caret < anchor) {
                            where = {finish, start};
                        } else {
                            where = {start, finish};
                        }
                        EXPECT_EQ(plan.after, where);
                    }
                }
            }
        }
    }
    std::cout << GetParam().name << ": " << cases << " cases, " << edits << " edits\n";
}

INSTANTIATE_TEST_SUITE_P(Lines, InsertionPlanTest, testing::ValuesIn(kLines),
                         [](const auto& param) { return std::string(param.param.name); });

// Putting a line back: the span between what both keep never cuts a surrogate pair.
TEST(LineDifferenceTest, KeepsWhatBothShareWithoutCuttingPairs) {
    struct Case {
        const char* name;
        const char16_t* from;
        const char16_t* to;
        std::size_t prefix, suffix;
    };
    // clang-format off
    const Case cases[] = {
        {"equal",                   KATSU VS17,          KATSU VS17,         3, 0},
        {"selector_replaced",       u"a" KATSU VS17 u"b", u"a" KATSU VS18 u"b", 2, 1},
        {"text_added_after",        KATSU VS18,          KATSU VS18 KATSU VS17, 3, 0},
        {"selector_removed",        KATSU VS17 u"b",     KATSU u"b",         1, 1},
        {"both_empty",              u"",                 u"",                0, 0},
        {"low_halves_differ",       u"\xD840\xDC00",     u"\xD840\xDC01",    0, 0},
        {"high_halves_differ",      u"\xD840\xDC00",     u"\xD841\xDC00",    0, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LineDifference difference = DifferenceOf(Wide(c.from), Wide(c.to));
        EXPECT_EQ(difference.prefix, c.prefix);
        EXPECT_EQ(difference.suffix, c.suffix);
    }
}

} // namespace
} // namespace glyphwell
