// The insertion through the development host over small documents, against the portable plan:
// every caret and every selection (both directions, across lines too) in each target mode, for
// each pick. Afterwards the document holds the planned line and nothing else changed, the caret or
// the selection is where the plan puts it, and the host's document check found nothing; where no
// edit is planned, neither the document nor the selection moved.
#include "tests/windows/variants/VariantFixture.h"

#include "devhost/LogSequence.h"
#include "variants/HostTarget.h"
#include "variants/InsertionPlan.h"
#include "variants/IvsSelector.h"

#include <iostream>

namespace glyphwell::test {
namespace {

#define KATSU L"\u845B"
#define SHIKARU L"\xD842\xDF9F"
#define VS17 L"\xDB40\xDD00"
#define VS18 L"\xDB40\xDD01"
#define VS256 L"\xDB40\xDDEF"

struct ModelDocument {
    const char* name;
    std::wstring text;
};

void PrintTo(const ModelDocument& document, std::ostream* out) {
    *out << document.name;
}

struct Place {
    int64_t line = 0;
    int64_t column = 0;
    bool operator==(const Place&) const = default;
};

std::vector<std::wstring> LinesOf(const std::wstring& text) {
    std::vector<std::wstring> lines(1);
    for (const wchar_t unit : text) {
        if (unit == L'\n') {
            lines.emplace_back();
        } else {
            lines.back().push_back(unit);
        }
    }
    return lines;
}

std::wstring Joined(const std::vector<std::wstring>& lines) {
    std::wstring text;
    for (size_t i = 0; i < lines.size(); ++i) {
        text += (i == 0 ? L"" : L"\n") + lines[i];
    }
    return text;
}

class InsertionModelTest : public VariantTest, public testing::WithParamInterface<ModelDocument> {
protected:
    void Selection(Place& anchor, Place& caret) const {
        m_host->Selection(m_main, &anchor.line, &anchor.column, &caret.line, &caret.column);
    }
};

TEST_P(InsertionModelTest, EveryPositionModeAndPickAgreesWithThePlan) {
    const std::wstring& document = GetParam().text;
    const std::vector<std::wstring> lines = LinesOf(document);
    std::vector<Place> places;
    for (int64_t line = 0; line < static_cast<int64_t>(lines.size()); ++line) {
        for (int64_t column = 0;
             column <= static_cast<int64_t>(lines[static_cast<size_t>(line)].size()); ++column) {
            places.push_back({line, column});
        }
    }
    // No list refresh after each edit: this test is about the document.
    variants::BarFields bar = Bar();
    bar.hwndDialog = nullptr;
    size_t cases = 0;
    size_t edits = 0;
    // Hidden: nothing here looks at the picture, and the view drew itself again after every edit,
    // which was four fifths of the run's time (some 55 ms an insertion under Wine, far more on a
    // busy machine) and made the run's length a matter of the machine's load.
    ShowWindow(m_main, SW_HIDE);
    for (int32_t mode = 0; mode <= 2; ++mode) {
        UseSettings(mode, 2, kHanaMinA);
        for (const Place& anchorAt : places) {
            for (const Place& caretAt : places) {
                m_host->SetText(m_main, document);
                m_host->SetSelection(m_main, anchorAt.line, anchorAt.column, caretAt.line,
                                     caretAt.column);
                m_host->Pump();
                // The host may move a position out of a surrogate pair: the plan starts from
                // where it stands.
                Place anchor;
                Place caret;
                Selection(anchor, caret);
                TargetSequence target;
                const bool found = ResolveTarget(m_main, mode, target);
                const uint32_t base = found ? target[0] : 0x845B;
                const uint32_t present = found ? ExistingSelector(target) : 0;
                // The base alone, the selector there (or none), and another one.
                const uint32_t other = present == 0xE0100u ? 0xE0101u : 0xE0100u;
                bool untouched = true;
                for (const uint32_t pick : {0u, present, other}) {
                    ++cases;
                    if (!untouched) {
                        m_host->SetText(m_main, document);
                        m_host->SetSelection(m_main, anchor.line, anchor.column, caret.line,
                                             caret.column);
                        m_host->Pump();
                    }
                    m_host->ClearLog();
                    SCOPED_TRACE(testing::Message()
                                 << "mode " << mode << " anchor " << anchor.line << ":"
                                 << anchor.column << " caret " << caret.line << ":" << caret.column
                                 << " base U+" << std::hex << base << " pick U+" << pick);
                    const std::wstring& line = lines[static_cast<size_t>(caret.line)];
                    const LineSelection columns{mode == kTargetSelected && anchor.line == caret.line
                                                    ? anchor.column
                                                    : caret.column,
                                                caret.column};
                    InsertionPlan plan;
                    const bool planned = (mode != kTargetSelected || anchor.line == caret.line) &&
                                         PlanInsertion(line, mode, columns, base, pick, plan);
                    variants::InsertSequence(bar, base, pick);
                    m_host->Pump();
                    untouched = false;
                    Place anchorAfter;
                    Place caretAfter;
                    Selection(anchorAfter, caretAfter);
                    if (!planned) {
                        ASSERT_EQ(m_host->Text(m_main), document);
                        ASSERT_EQ(anchorAfter, anchor);
                        ASSERT_EQ(caretAfter, caret);
                        continue;
                    }
                    ++edits;
                    std::vector<std::wstring> expected = lines;
                    expected[static_cast<size_t>(caret.line)] = plan.line;
                    ASSERT_EQ(m_host->Text(m_main), Joined(expected));
                    EXPECT_EQ(anchorAfter, (Place{caret.line, plan.after.anchor}));
                    EXPECT_EQ(caretAfter, (Place{caret.line, plan.after.caret}));
                }
            }
        }
    }
    EXPECT_TRUE(m_host->DocumentViolations().empty())
        << devhost::Narrow(m_host->DocumentViolations().front());
    std::cout << GetParam().name << ": " << cases << " insertions, " << edits << " edits\n";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Documents, InsertionModelTest,
    testing::Values(
        ModelDocument{"empty",                       L""},
        ModelDocument{"sequences_and_empty_lines",   KATSU VS17 L"\n\n" SHIKARU},
        ModelDocument{"base_sequence_base",          L"a" KATSU VS18 KATSU},
        ModelDocument{"lone_and_doubled_selectors",  VS17 KATSU VS17 VS18},
        ModelDocument{"standard_selector_and_vs256", KATSU L"\uFE00" SHIKARU VS256 L"\n"}),
    [](const auto& param) { return std::string(param.param.name); });
// clang-format on

} // namespace
} // namespace glyphwell::test
