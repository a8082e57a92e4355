// A check in the panel as the document receives it, with the real plug-in: exactly one selector
// after the base, the document left as it was when the host does not do what was asked, and the
// check mark showing what the document holds after every click.
#include "BarHostFixture.h"

#include "devhost/FontBlock.h"

namespace glyphwell::test {
namespace {

constexpr uint32_t Vs17 = 0xE0100;
constexpr uint32_t Vs18 = 0xE0101;

#define KUZU L"\u845B"
#define VS17 L"\xDB40\xDD00"
#define VS18 L"\xDB40\xDD01"

struct Place {
    int64_t line = 0;
    int64_t column = 0;
    bool operator==(const Place&) const = default;
};

class BarInsertionTest : public BarHostTest {
protected:
    // A window holding text with the selection given (anchor == caret: the caret alone), in the
    // target mode, its panel open and brought in line with that selection.
    HWND OpenWith(int mode, const std::wstring& text, Place anchor, Place caret) {
        StartWithSettings();
        m_host->StoreWriteDword(PluginKey, Subkey, L"TargetMode", static_cast<DWORD>(mode));
        HWND main = NewWindow(text);
        EXPECT_TRUE(Toggle(main));
        m_host->SetSelection(main, anchor.line, anchor.column, caret.line, caret.column);
        m_host->Pump();
        m_list = List(main);
        return main;
    }

    void ExpectSelection(HWND main, Place anchor, Place caret) {
        Place anchorNow;
        Place caretNow;
        m_host->Selection(main, &anchorNow.line, &anchorNow.column, &caretNow.line,
                          &caretNow.column);
        EXPECT_EQ(anchorNow, anchor) << "anchor " << anchorNow.line << ":" << anchorNow.column;
        EXPECT_EQ(caretNow, caret) << "caret " << caretNow.line << ":" << caretNow.column;
    }

    void ExpectSoundDocument() {
        const std::vector<std::wstring> violations = m_host->DocumentViolations();
        EXPECT_TRUE(violations.empty()) << devhost::Narrow(violations.front());
    }

    HWND m_list = nullptr;
};

struct LeftOutCase {
    const char* name;
    int mode;
    Place anchor, caret;
    Place anchorAfter, caretAfter;
};

void PrintTo(const LeftOutCase& c, std::ostream* out) {
    *out << c.name;
}

class LeftOutSelectorTest : public BarInsertionTest,
                            public testing::WithParamInterface<LeftOutCase> {};

// The caret or the selection may leave out the selector after the base; the base still ends with
// exactly the checked one.
TEST_P(LeftOutSelectorTest, TheSelectorAfterTheTargetIsReplacedNotDoubled) {
    SKIP_WITHOUT_SEQUENCE_FILE();
    const LeftOutCase& c = GetParam();
    HWND main = OpenWith(c.mode, KUZU VS17, c.anchor, c.caret);
    ASSERT_EQ(CheckedSelectors(m_list), std::vector<uint32_t>{0}) << "the target is 葛 alone";
    ClickCheckBox(m_list, ItemOf(m_list, Vs18));
    EXPECT_EQ(m_host->Text(main), KUZU VS18);
    ExpectSelection(main, c.anchorAfter, c.caretAfter);
    EXPECT_EQ(CheckedSelectors(m_list), std::vector<uint32_t>{Vs18});
    ExpectSoundDocument();
}

// clang-format off
const LeftOutCase LeftOutCases[] = {
    {"CaretBetweenTheBaseAndItsSelector", 1, {0, 1}, {0, 1}, {0, 3}, {0, 3}},
    {"TheBaseAloneSelected",              2, {0, 0}, {0, 1}, {0, 0}, {0, 3}},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(LeftOut, LeftOutSelectorTest, testing::ValuesIn(LeftOutCases),
                         [](const auto& param) { return std::string(param.param.name); });

// The insertion writes nothing when it cannot read the line: the check goes back to the item of
// what the document holds.
TEST_F(BarInsertionTest, AClickThatWritesNothingLeavesTheCheckOnTheDocumentsItem) {
    SKIP_WITHOUT_SEQUENCE_FILE();
    HWND main = OpenWith(0, KUZU VS17, {0, 0}, {0, 0});
    ASSERT_EQ(CheckedSelectors(m_list), std::vector<uint32_t>{Vs17});
    FocusOn(m_list);
    m_host->InjectFault(devhost::HostFault::LineText);
    ClickCheckBox(m_list, ItemOf(m_list, Vs18));
    ASSERT_EQ(m_host->FaultsInjected(devhost::HostFault::LineText), 1u);
    EXPECT_EQ(m_host->Text(main), KUZU VS17);
    EXPECT_EQ(CheckedSelectors(m_list), std::vector<uint32_t>{Vs17});
}

// A read-only document: nothing changes, so the selection stays as it was, right to left, and the
// check stays on the item of the document's sequence.
TEST_F(BarInsertionTest, ARefusedEditKeepsABackwardSelection) {
    SKIP_WITHOUT_SEQUENCE_FILE();
    HWND main = OpenWith(2, L"a" KUZU L"b", {0, 2}, {0, 1});
    ASSERT_EQ(CheckedSelectors(m_list), std::vector<uint32_t>{0});
    m_host->SetDocumentRefusesEdits(true);
    ClickCheckBox(m_list, ItemOf(m_list, Vs17));
    EXPECT_EQ(m_host->Text(main), L"a" KUZU L"b");
    ExpectSelection(main, {0, 2}, {0, 1});
    EXPECT_EQ(CheckedSelectors(m_list), std::vector<uint32_t>{0});
}

// A host that answers 0 to every insertion and fills no caret query: the text read back shows
// that the insertion happened, and nothing is written again.
TEST_F(BarInsertionTest, AnInsertionAnswered0IsNotWrittenTwice) {
    SKIP_WITHOUT_SEQUENCE_FILE();
    HWND main = OpenWith(0, KUZU VS17, {0, 0}, {0, 0});
    ASSERT_EQ(CheckedSelectors(m_list), std::vector<uint32_t>{Vs17});
    m_host->SetInsertTextAnswer(0);
    m_host->InjectFault(devhost::HostFault::Caret, -1);
    ClickCheckBox(m_list, ItemOf(m_list, Vs18));
    m_host->ClearFaults();
    EXPECT_EQ(m_host->Text(main), KUZU VS18);
    EXPECT_EQ(CheckedSelectors(m_list), std::vector<uint32_t>{Vs18});
    ExpectSoundDocument();
}

// The display font is the image font: a configuration's font block that changes without a font
// command (another document's configuration, seen only as a caret move) draws the list anew.
TEST_F(BarInsertionTest, ACaretMoveAfterTheImageFontChangedDoesNotKeepTheOldImages) {
    SKIP_WITHOUT_SEQUENCE_FILE();
    devhost::HostOptions options;
    options.viewFont = L"IPAmjMincho";
    StartWithSettings(options);
    m_host->StoreWriteDword(PluginKey, Subkey, L"ImageFontMode", 0);
    HWND main = NewWindow(KUZU L"\n" KUZU);
    ASSERT_TRUE(Toggle(main));
    m_list = List(main);
    const auto images =
        reinterpret_cast<HIMAGELIST>(SendMessageW(m_list, LVM_GETIMAGELIST, LVSIL_NORMAL, 0));
    ASSERT_NE(images, nullptr);
    ASSERT_GT(ItemCount(m_list), 1);
    constexpr COLORREF kMark = RGB(1, 2, 3);
    ImageList_SetBkColor(images, kMark);

    // The moved caret alone stays on the items: the same base, the same font.
    m_host->SetCaret(main, 1, 0);
    m_host->Pump();
    ASSERT_EQ(ImageList_GetBkColor(reinterpret_cast<HIMAGELIST>(
                  SendMessageW(m_list, LVM_GETIMAGELIST, LVSIL_NORMAL, 0))),
              kMark);

    std::vector<uint8_t> block = devhost::DefaultFontBlock();
    for (UINT slot = 0; slot < 20; ++slot) {
        devhost::SetDisplayFont(&block, slot,
                                devhost::MakeLogFont(L"HanaMinA", SHIFTJIS_CHARSET, -16));
    }
    m_host->StoreWriteBinary(devhost::kConfigSettingsKey, m_host->ConfigName(), L"Cust", block);
    m_host->SetCaret(main, 0, 0);
    m_host->Pump();
    const auto now =
        reinterpret_cast<HIMAGELIST>(SendMessageW(m_list, LVM_GETIMAGELIST, LVSIL_NORMAL, 0));
    EXPECT_FALSE(now != nullptr && ImageList_GetBkColor(now) == kMark)
        << "the images drawn with the old font were kept";
}

} // namespace
} // namespace glyphwell::test
