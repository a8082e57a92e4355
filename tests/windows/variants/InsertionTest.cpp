// The document after an insertion in each mode, with the caret or the selection put back, and
// what went to the host meanwhile.
#include "tests/windows/variants/VariantFixture.h"

#include "devhost/LogSequence.h"

namespace glyphwell::test {
namespace {

#define KATSU L"\u845B"
#define SHIKARU L"\xD842\xDF9F"
#define VS17 L"\xDB40\xDD00"
#define VS18 L"\xDB40\xDD01"

struct Place {
    int64_t line = 0;
    int64_t column = 0;
};

struct InsertionCase {
    const char* name;
    int32_t mode;
    std::wstring document;
    Place anchor, caret; // before
    uint32_t base, selector;
    std::wstring after;
    Place anchorAfter, caretAfter;
};

class InsertionTest : public VariantTest, public testing::WithParamInterface<InsertionCase> {};

TEST_P(InsertionTest, ReplacesTheTargetAndPutsTheCaretBack) {
    const InsertionCase& c = GetParam();
    UseSettings(c.mode, 2, kHanaMinA);
    m_host->SetText(m_main, c.document);
    m_host->SetSelection(m_main, c.anchor.line, c.anchor.column, c.caret.line, c.caret.column);
    variants::InsertSequence(Bar(), c.base, c.selector);
    EXPECT_EQ(m_host->Text(m_main), c.after);
    Place anchor;
    Place caret;
    m_host->Selection(m_main, &anchor.line, &anchor.column, &caret.line, &caret.column);
    EXPECT_EQ(anchor.line, c.anchorAfter.line);
    EXPECT_EQ(anchor.column, c.anchorAfter.column);
    EXPECT_EQ(caret.line, c.caretAfter.line);
    EXPECT_EQ(caret.column, c.caretAfter.column);
    EXPECT_FALSE(m_busy);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, InsertionTest,
    testing::Values(
        //            name                                        mode document             anchor  caret   base     selector after                    anchor  caret
        InsertionCase{"at_caret_replaces_the_selector",           0, L"a" KATSU VS17 L"b", {0, 1}, {0, 1}, 0x845B,  0xE0101, L"a" KATSU VS18 L"b",   {0, 1}, {0, 1}},
        InsertionCase{"at_caret_base_alone_removes_the_selector", 0, KATSU VS17 L"b",      {0, 0}, {0, 0}, 0x845B,  0,       KATSU L"b",             {0, 0}, {0, 0}},
        InsertionCase{"at_caret_on_the_second_line",              0, L"x\n" KATSU,         {1, 0}, {1, 0}, 0x845B,  0xE0100, L"x\n" KATSU VS17,      {1, 0}, {1, 0}},
        InsertionCase{"at_caret_supplementary_base",              0, SHIKARU,              {0, 0}, {0, 0}, 0x20B9F, 0xE0100, SHIKARU VS17,           {0, 0}, {0, 0}},
        InsertionCase{"before_caret_adds_a_selector",             1, KATSU L"b",           {0, 1}, {0, 1}, 0x845B,  0xE0100, KATSU VS17 L"b",        {0, 3}, {0, 3}},
        InsertionCase{"before_caret_replaces_a_selector",         1, KATSU VS18,           {0, 3}, {0, 3}, 0x845B,  0xE0100, KATSU VS17,             {0, 3}, {0, 3}},
        // The new sequence is selected, in the direction the old selection had.
        InsertionCase{"selected_left_to_right",                   2, L"a" KATSU L"b",      {0, 1}, {0, 2}, 0x845B,  0xE0101, L"a" KATSU VS18 L"b",   {0, 1}, {0, 4}},
        InsertionCase{"selected_right_to_left",                   2, L"a" KATSU L"b",      {0, 2}, {0, 1}, 0x845B,  0xE0101, L"a" KATSU VS18 L"b",   {0, 4}, {0, 1}},
        InsertionCase{"selected_sequence_replaced",               2, L"a" KATSU VS17 L"b", {0, 1}, {0, 4}, 0x845B,  0xE0101, L"a" KATSU VS18 L"b",   {0, 1}, {0, 4}},
        // A shorter sequence: the selection ends at its end, not at the old end.
        InsertionCase{"selected_selector_removed_text_after",     2, SHIKARU VS17 L"ab",   {0, 0}, {0, 4}, 0x20B9F, 0,       SHIKARU L"ab",          {0, 0}, {0, 2}},
        InsertionCase{"selected_on_the_second_line",              2, L"x\n" KATSU,         {1, 1}, {1, 0}, 0x845B,  0xE0100, L"x\n" KATSU VS17,      {1, 3}, {1, 0}}),
    [](const auto& param) { return std::string(param.param.name); });
// clang-format on

// The messages of the insertion itself, up to the view's painting turned on again; the refresh
// that brings the list in line afterwards follows them.
std::vector<devhost::LoggedMessage> EditMessages(const std::vector<devhost::LoggedMessage>& log) {
    std::vector<devhost::LoggedMessage> edit;
    for (const auto& entry : log) {
        edit.push_back(entry);
        if (entry.message == WM_SETREDRAW && entry.wParam == TRUE) {
            break;
        }
    }
    return edit;
}

// Painting of the view is paused around the whole edit. The document is read once (the host's
// state, caret, selection, the caret's line); the span is selected by columns (each column's view
// position asked back), confirmed by its text, deleted and written over; the line read back
// matches the plan, and the caret goes back before the base.
TEST_F(VariantTest, InsertionAtCaretPausesPaintingAroundTheEdit) {
    UseSettings(0, 2, kHanaMinA);
    SetDocument(SHIKARU VS17, 0, 0);
    variants::InsertSequence(Bar(), 0x20B9F, 0xE0101);
    const auto check =
        devhost::CheckMessages(EditMessages(m_host->Messages()),
                               {{WM_SETREDRAW, FALSE},
                                {0x082D},
                                {0x0806, 2},
                                {0x081A, 2},
                                {0x081B, 2},
                                {0x082F},
                                {0x082F},
                                {0x0812, 2, L"line=0 column=0"},
                                {0x0806, 0},
                                {0x0812, 2, L"line=0 column=4"},
                                {0x0806, 0},
                                {0x0821, {}, L"anchor line=0 column=0 caret line=0 column=4"},
                                {0x082E},
                                {0x082E, {}, L"text=" SHIKARU VS17},
                                {0x0816, 4135},
                                {0x0834, 1, L"units=4"},
                                {0x082F},
                                {0x082F},
                                {0x0812, 2, L"line=0 column=0"},
                                {WM_SETREDRAW, TRUE}});
    EXPECT_TRUE(check.ok) << check.report;
    EXPECT_EQ(m_host->Text(m_main), SHIKARU VS18);
}

// The selection mode reads the selection's view positions too, to put it back should the edit
// fail; the new sequence is selected by columns, right to left as before.
TEST_F(VariantTest, InsertionOfSelectionAsksWithViewPositions) {
    UseSettings(2, 2, kHanaMinA);
    m_host->SetText(m_main, KATSU);
    m_host->SetSelection(m_main, 0, 1, 0, 0);
    m_host->ClearLog();
    variants::InsertSequence(Bar(), 0x845B, 0xE0100);
    const auto check =
        devhost::CheckMessages(EditMessages(m_host->Messages()),
                               {{WM_SETREDRAW, FALSE},
                                {0x0806, 2},
                                {0x081A, 2},
                                {0x081B, 2},
                                {0x081A, 0},
                                {0x081B, 0},
                                {0x082F},
                                {0x082F},
                                {0x0812, 2, L"line=0 column=0"},
                                {0x0806, 0},
                                {0x0812, 2, L"line=0 column=1"},
                                {0x0806, 0},
                                {0x0821, {}, L"anchor line=0 column=0 caret line=0 column=1"},
                                {0x082E},
                                {0x082E},
                                {0x0816, 4135},
                                {0x0834, 1, L"units=3"},
                                {0x082F},
                                {0x082F},
                                {0x0812, 2, L"line=0 column=3"},
                                {0x0806, 0},
                                {0x0812, 2, L"line=0 column=0"},
                                {0x0806, 0},
                                {0x0821, {}, L"anchor line=0 column=3 caret line=0 column=0"},
                                {WM_SETREDRAW, TRUE}});
    EXPECT_TRUE(check.ok) << check.report;
}

TEST_F(VariantTest, InsertionWithAnUnknownModeEditsNothing) {
    UseSettings(7, 2, kHanaMinA);
    SetDocument(KATSU, 0, 0);
    variants::InsertSequence(Bar(), 0x845B, 0xE0100);
    EXPECT_EQ(m_host->Text(m_main), KATSU);
    const auto check =
        devhost::CheckMessages(m_host->Messages(), {{WM_SETREDRAW, FALSE}, {WM_SETREDRAW, TRUE}});
    EXPECT_TRUE(check.ok) << check.report;
}

// A host that refreshes the list from its change notice during the edit finds the bar busy.
TEST_F(VariantTest, RefreshDuringInsertionFindsTheBarBusy) {
    UseSettings(0, 2, kHanaMinA);
    SetDocument(L"a", 0, 0);
    Refresh(true);
    EXPECT_TRUE(Items().empty());
    // The list stays as it is while busy; after the insertion a refresh fills it.
    m_busy = true;
    Refresh(true);
    m_busy = false;
    variants::InsertSequence(Bar(), 0x845B, 0);
    EXPECT_FALSE(m_busy);
}

} // namespace
} // namespace glyphwell::test
