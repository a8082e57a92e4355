// The target in each mode, asked of the development host through its messages alone.
#include "tests/windows/variants/VariantFixture.h"

#include "devhost/LogSequence.h"
#include "variants/HostTarget.h"

#include <optional>

namespace glyphwell::test {
namespace {

// 葛 U+845B, 𠮟 U+20B9F, U+E0100, U+E0101.
#define KATSU L"\u845B"
// Columns count UTF-16 units: SHIKARU, VS17 and VS18 are surrogate pairs of two columns each,
// KATSU is one, so the caret after KATSU VS17 stands at column 3.
#define SHIKARU L"\xD842\xDF9F"
#define VS17 L"\xDB40\xDD00"
#define VS18 L"\xDB40\xDD01"

struct HostTargetCase {
    const char* name;
    int32_t mode;
    std::wstring document;
    // Anchor and caret, line then column; equal for no selection.
    int64_t anchorLine, anchorColumn, caretLine, caretColumn;
    // No value means ResolveTarget must return false. Otherwise the target is in whole code
    // points, so SHIKARU is one element here though it fills two columns of the document.
    std::optional<std::u32string> target;
};

class HostTargetTest : public VariantTest, public testing::WithParamInterface<HostTargetCase> {};

TEST_P(HostTargetTest, Resolves) {
    const HostTargetCase& c = GetParam();
    m_host->SetText(m_main, c.document);
    m_host->SetSelection(m_main, c.anchorLine, c.anchorColumn, c.caretLine, c.caretColumn);
    TargetSequence target;
    const bool found = ResolveTarget(m_main, c.mode, target);
    // A mismatch has to end the test here, because the comparison below reads the optional, which
    // may be empty when a target was found unexpectedly.
    ASSERT_EQ(found, c.target.has_value());
    if (found) {
        EXPECT_EQ(target, *c.target);
    }
}

// Builds a case without a selection by using one position as both anchor and caret, for the two
// caret modes.
HostTargetCase Caret(const char* name, int32_t mode, std::wstring document, int64_t line,
                     int64_t column, std::optional<std::u32string> target) {
    return {name, mode, std::move(document), line, column, line, column, std::move(target)};
}

// U+FE00 sets the modes apart: at the caret it is taken along with its base, before the caret it
// is the whole target, and selected together with a base it gives none. Before the caret, KATSU
// VS17 VS18 ends at column 1 + 2 + 2 = 5 and has no target, since a selector there follows another
// selector. The lone \xD842 stands in a literal of its own because a following "a" would be read
// as one more hex digit of the escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostTargetTest,
    testing::Values(
        Caret("at_caret_base_and_selector", 0, L"x" KATSU VS17, 0, 1, U"\u845B\U000E0100"),
        Caret("at_caret_supplementary_base", 0, SHIKARU VS17, 0, 0, U"\U00020B9F\U000E0100"),
        Caret("at_caret_between_base_and_selector", 0, KATSU VS17, 0, 1, std::nullopt),
        Caret("at_caret_line_end", 0, KATSU L"\n" KATSU, 0, 1, std::nullopt),
        Caret("at_caret_empty_line", 0, KATSU L"\n\n" KATSU, 1, 0, std::nullopt),
        Caret("at_caret_second_line", 0, L"a\n" KATSU VS18, 1, 0, U"\u845B\U000E0101"),
        Caret("at_caret_broken_pair", 0,
              KATSU L"\xD842"
                    L"a",
              0, 0, std::nullopt),
        Caret("at_caret_fe00_after_base", 0, KATSU L"\uFE00", 0, 0, U"\u845B\uFE00"),
        Caret("before_caret_base_and_selector", 1, KATSU VS17 L"a", 0, 3, U"\u845B\U000E0100"),
        Caret("before_caret_supplementary_base", 1, L"a" SHIKARU, 0, 3, U"\U00020B9F"),
        Caret("before_caret_fe00", 1, KATSU L"\uFE00", 0, 2, U"\uFE00"),
        Caret("before_caret_column_zero", 1, KATSU L"\n" KATSU, 1, 0, std::nullopt),
        Caret("before_caret_two_selectors", 1, KATSU VS17 VS18, 0, 5, std::nullopt),
        Caret("before_caret_broken_pair", 1, L"\xD842" KATSU, 0, 2, std::nullopt),
        HostTargetCase{"selected_base_and_selector", 2, L"a" KATSU VS17 L"b", 0, 1, 0, 4,
                       U"\u845B\U000E0100"},
        HostTargetCase{"selected_right_to_left", 2, L"a" SHIKARU L"b", 0, 3, 0, 1, U"\U00020B9F"},
        HostTargetCase{"selected_two_bases", 2, KATSU KATSU, 0, 0, 0, 2, std::nullopt},
        HostTargetCase{"selected_base_and_fe00", 2, KATSU L"\uFE00", 0, 0, 0, 2, std::nullopt},
        HostTargetCase{"selected_across_lines", 2, KATSU L"\n" KATSU, 0, 0, 1, 1, std::nullopt},
        HostTargetCase{"nothing_selected", 2, KATSU, 0, 0, 0, 0, std::nullopt},
        HostTargetCase{"selected_broken_pair", 2,
                       L"\xD842"
                       L"a",
                       0, 0, 0, 1, std::nullopt}),
    [](const auto& param) { return std::string(param.param.name); });

// The line's text takes two messages: the first asks for the length, 1 + 2 = 3 units for KATSU
// VS17, and the second fills a buffer of one unit more.
TEST_F(VariantTest, CaretModesAskStateCaretAndLineTwice) {
    m_host->SetText(m_main, L"a\n" KATSU VS17);
    m_host->SetCaret(m_main, 1, 0);
    m_host->ClearLog();
    TargetSequence target;
    ASSERT_TRUE(ResolveTarget(m_main, 0, target));
    const auto check = devhost::CheckMessages(m_host->Messages(),
                                              {{0x082D, 0},
                                               {0x0806, 2, L"line=1 column=0"},
                                               {0x082F, {}, L"line=1 flags=1 size query length=3"},
                                               {0x082F, {}, L"line=1 flags=1 fill capacity=4"}});
    EXPECT_TRUE(check.ok) << check.report;
}

// This mode works from the two ends of the selection and its text, so neither the state (0x082D)
// nor the line's text (0x082F) may appear in the log. The text is again asked for twice, with 0
// and then the capacity 4 as wParam.
TEST_F(VariantTest, SelectionModeAsksEndsAndTextWithoutState) {
    m_host->SetText(m_main, KATSU VS17);
    m_host->SetSelection(m_main, 0, 0, 0, 3);
    m_host->ClearLog();
    TargetSequence target;
    ASSERT_TRUE(ResolveTarget(m_main, 2, target));
    const auto check =
        devhost::CheckMessages(m_host->Messages(), {{0x081A, 2, L"column=0"},
                                                    {0x081B, 2, L"column=3"},
                                                    {0x082E, 0, L"size query length=3"},
                                                    {0x082E, 4, L"fill capacity=4"}});
    EXPECT_TRUE(check.ok) << check.report;
}

// A state other than 0 stops both caret modes at their first question, while the selection mode
// never asks for the state and still resolves.
TEST_F(VariantTest, BusyHostStateLeavesTheCaretModesWithoutTarget) {
    m_host->SetText(m_main, KATSU);
    // The selection gives mode 2 its target and leaves the caret at column 1, the line's end. Mode
    // 0 finds nothing there in any state, so the log checks below are what show that it stopped
    // early.
    m_host->SetSelection(m_main, 0, 0, 0, 1);
    m_host->SetQueryState(1);
    TargetSequence target;
    EXPECT_FALSE(ResolveTarget(m_main, 0, target));
    EXPECT_FALSE(ResolveTarget(m_main, 1, target));
    EXPECT_TRUE(ResolveTarget(m_main, 2, target));
    // One state question is expected from each caret mode. The log also holds what the selection
    // mode asked afterwards, hence the looser comparison.
    const auto check = devhost::CheckMessages(m_host->Messages(), {{0x082D, 0}, {0x082D, 0}},
                                              devhost::SequenceMode::Contained);
    EXPECT_TRUE(check.ok) << check.report;
    // Had the first call gone on after the state, its caret question would stand at this index
    // instead of the second call's state question.
    EXPECT_EQ(m_host->Messages()[1].message, 0x082Du) << "nothing else after the state";
}

// Modes run from 0 to 2, so 3 is the first unknown one. The log is not cleared first, so it must
// also be empty when the test begins.
TEST_F(VariantTest, UnknownModeAsksNothing) {
    TargetSequence target;
    EXPECT_FALSE(ResolveTarget(m_main, 3, target));
    EXPECT_TRUE(m_host->Messages().empty());
}

} // namespace
} // namespace glyphwell::test
