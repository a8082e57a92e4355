// The three target modes over line text and columns, as tables of text, column and target.
#include "variants/TargetRules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace glyphwell {
namespace {

// U+845B 葛, U+20B9F 𠮟 (D842 DF9F), U+E0100 (DB40 DD00), U+E0101 (DB40 DD01), U+FE00.
#define KATSU u"\u845B"
// Two UTF-16 units, so each use of it moves the columns after it by two and column 1 falls between
// its halves. U+20B9F less 0x10000 is 0x10B9F: the top ten bits 0x42 give D842, the low ten bits
// 0x39F give DF9F.
#define SHIKARU u"\xD842\xDF9F"
#define VS17 u"\xDB40\xDD00"
#define VS18 u"\xDB40\xDD01"
// U+E01EF, the highest selector the tables use: less 0x10000 it is 0xD01EF, which splits into
// 0x340 and 0x1EF, hence DB40 DDEF.
#define VS256 u"\xDB40\xDDEF"

// Columns count UTF-16 units from the start of the line, not characters. The line goes in as a
// bare pointer without a length, so its terminating null is the only mark of its end.
struct CaretCase {
    const char* name;
    const char16_t* line;
    std::int64_t column;
    std::optional<std::u32string> target; // none: no target
};

// GoogleTest finds this by argument-dependent lookup, so a failing case is reported by its name
// and not as raw bytes.
void PrintTo(const CaretCase& c, std::ostream* out) {
    *out << c.name;
}

class TargetAtCaretTest : public testing::TestWithParam<CaretCase> {};

TEST_P(TargetAtCaretTest, Resolves) {
    const CaretCase& c = GetParam();
    // Starts with a stray character so that a resolver which appended to the target, and did not
    // replace it, would fail the comparison below.
    TargetSequence target{U'x'};
    const bool found = TargetAtCaret(reinterpret_cast<const WideChar*>(c.line), c.column, target);
    // Stops the test on a mismatch: going on with a found target where none is expected would read
    // an empty optional.
    ASSERT_EQ(found, c.target.has_value());
    if (found) {
        EXPECT_EQ(target, *c.target);
    }
}

// The window is four units from the caret. 葛 with VS17 takes three, so a following x is the fourth
// and is included; 𠮟 with VS17 already takes four, so x stays out. A selector or half a pair
// cannot lead to a target here, except the low surrogate at column 1 of 𠮟, which is returned as it
// stands.
INSTANTIATE_TEST_SUITE_P(
    Cases, TargetAtCaretTest,
    testing::Values(
        CaretCase{"base_alone", u"a" KATSU u"b", 1, U"\u845Bb"},
        CaretCase{"base_and_selector", KATSU VS17, 0, U"\u845B\U000E0100"},
        // A code point that begins inside the four-unit window comes along too.
        CaretCase{"window_takes_the_next_character", KATSU VS17 u"x", 0, U"\u845B\U000E0100x"},
        CaretCase{"supplementary_base_and_selector", SHIKARU VS17 u"x", 0, U"\U00020B9F\U000E0100"},
        // A pair that begins at the window's last unit is read whole.
        CaretCase{"pair_across_the_window_end", u"abc" SHIKARU, 0, U"abc\U00020B9F"},
        CaretCase{"between_base_and_selector", KATSU VS17, 1, std::nullopt},
        CaretCase{"caret_at_line_end", KATSU, 1, std::nullopt},
        CaretCase{"empty_line", u"", 0, std::nullopt},
        CaretCase{"inside_a_pair_takes_the_low_surrogate", SHIKARU, 1, U"\xDF9F"},
        CaretCase{"lone_high_surrogate_at_line_end", u"a\xD842", 1, std::nullopt},
        CaretCase{"broken_pair_after_the_base", KATSU u"\xD842x", 0, std::nullopt},
        CaretCase{"fe00_is_an_ordinary_character", u"\uFE00", 0, U"\uFE00"},
        CaretCase{"negative_column", KATSU, -1, std::nullopt},
        CaretCase{"column_past_the_line", KATSU, 5, std::nullopt}));

// A fixture of its own, though the parameter type is the same, because cases are instantiated per
// suite and the same column gives other targets in this mode.
class TargetBeforeCaretTest : public testing::TestWithParam<CaretCase> {};

TEST_P(TargetBeforeCaretTest, Resolves) {
    const CaretCase& c = GetParam();
    TargetSequence target{U'x'};
    const bool found =
        TargetBeforeCaret(reinterpret_cast<const WideChar*>(c.line), c.column, target);
    ASSERT_EQ(found, c.target.has_value());
    if (found) {
        EXPECT_EQ(target, *c.target);
    }
}

// The result is the last character before the caret, with its selector if it has one. The window
// is the four units before the column: in a two-unit line, column 3 still reaches 葛, while for
// column 9 it begins at unit 5, past the text, and nothing is found.
INSTANTIATE_TEST_SUITE_P(
    Cases, TargetBeforeCaretTest,
    testing::Values(
        CaretCase{"base_alone", u"a" KATSU, 2, U"\u845B"},
        CaretCase{"base_and_selector", u"a" KATSU VS17, 4, U"\u845B\U000E0100"},
        CaretCase{"supplementary_base", u"ab" SHIKARU, 4, U"\U00020B9F"},
        // The window of four units begins on a low surrogate: decoding starts one later.
        CaretCase{"window_starts_inside_a_pair", SHIKARU KATSU VS17, 5, U"\u845B\U000E0100"},
        CaretCase{"supplementary_base_and_selector", u"x" SHIKARU VS17, 5, U"\U00020B9F\U000E0100"},
        CaretCase{"fe00_after_base_is_the_target", KATSU u"\uFE00", 2, U"\uFE00"},
        CaretCase{"two_selectors_in_a_row", KATSU VS17 VS18, 5, std::nullopt},
        CaretCase{"lone_selector_at_line_start", VS17, 2, std::nullopt},
        CaretCase{"column_zero", KATSU, 0, std::nullopt},
        CaretCase{"empty_line", u"", 3, std::nullopt},
        // The caret between the halves of a pair: the high half takes its follower.
        CaretCase{"caret_inside_a_pair", SHIKARU, 1, U"\U00020B9F"},
        CaretCase{"broken_pair_before_the_caret", u"\xD842" KATSU, 2, std::nullopt},
        CaretCase{"column_past_the_line_uses_the_line_end", u"a" KATSU, 9, std::nullopt},
        CaretCase{"column_just_past_the_line", u"a" KATSU, 3, U"\u845B"}));

// A selection has no column: the whole text must be one base, alone or with one selector after it.
struct SelectionCase {
    const char* name;
    const char16_t* selected;
    std::optional<std::u32string> target;
};

void PrintTo(const SelectionCase& c, std::ostream* out) {
    *out << c.name;
}

class TargetOfSelectionTest : public testing::TestWithParam<SelectionCase> {};

TEST_P(TargetOfSelectionTest, Resolves) {
    const SelectionCase& c = GetParam();
    TargetSequence target;
    const bool found = TargetOfSelection(reinterpret_cast<const WideChar*>(c.selected), target);
    ASSERT_EQ(found, c.target.has_value());
    if (found) {
        EXPECT_EQ(target, *c.target);
    }
}

// Anything left over after the base and its selector rejects the whole selection, so it is never
// cut down to its first character. U+FE00 counts as such a leftover, not as a selector.
INSTANTIATE_TEST_SUITE_P(
    Cases, TargetOfSelectionTest,
    testing::Values(SelectionCase{"base", KATSU, U"\u845B"},
                    SelectionCase{"base_and_selector", KATSU VS17, U"\u845B\U000E0100"},
                    SelectionCase{"supplementary_and_last_selector", SHIKARU VS256,
                                  U"\U00020B9F\U000E01EF"},
                    SelectionCase{"two_bases", KATSU KATSU, std::nullopt},
                    SelectionCase{"base_and_fe00", KATSU u"\uFE00", std::nullopt},
                    SelectionCase{"selector_alone", VS17, std::nullopt},
                    SelectionCase{"base_selector_and_more", KATSU VS17 u"a", std::nullopt},
                    SelectionCase{"broken_pair", u"\xD842", std::nullopt},
                    SelectionCase{"empty", u"", std::nullopt}));

// 0 stands for no selector. The base itself is not judged: a plain letter followed by U+E0100
// still yields that selector.
TEST(ExistingSelectorTest, OnlyAnIvsSelectorInSecondPlaceCounts) {
    EXPECT_EQ(ExistingSelector(U"\u845B\U000E0101"), 0xE0101u);
    EXPECT_EQ(ExistingSelector(U"\u845B\uFE00"), 0u);
    EXPECT_EQ(ExistingSelector(U"\u845B"), 0u);
    EXPECT_EQ(ExistingSelector(U"a\U000E0100"), 0xE0100u);
}

} // namespace
} // namespace glyphwell
