// The real plug-in under a host and files that misbehave: each fault of the soak run once, on
// purpose and in order. The plug-in must keep working, show what the user must know, and never
// corrupt the document.
#include "../custombar/BarHostFixture.h"
#include "../properties/PropertiesDialogDriver.h"

#include <functional>
#include <string>
#include <vector>

namespace glyphwell::test {
namespace {

using devhost::FileFault;
using devhost::HostFault;

constexpr uint32_t Vs17 = 0xE0100;
constexpr uint32_t Vs18 = 0xE0101;
const std::wstring KuzuVs17 = L"葛\U000E0100";

std::string Narrow(const std::wstring& text) {
    return std::string(text.begin(), text.end());
}

class HostFaultTest : public BarHostTest {
protected:
    // A window holding text with the caret (or the selection from anchor) at column, in the
    // target mode, and its open bar.
    HWND OpenOn(const std::wstring& text, DWORD mode, int64_t column, int64_t anchor = -1,
                std::wstring sequenceFile = RealSequenceFile()) {
        devhost::Host& host = StartWithSettings({}, std::move(sequenceFile));
        host.StoreWriteDword(PluginKey, Subkey, L"TargetMode", mode);
        // The settings are read when the first frame comes, after the plug-in loaded.
        HWND main = NewWindow(text);
        m_host->SetSelection(main, 0, anchor < 0 ? column : anchor, 0, column);
        EXPECT_TRUE(Toggle(main));
        m_list = List(main);
        return main;
    }

    void ExpectListOf(uint32_t selector) {
        EXPECT_GT(ItemCount(m_list), 1);
        EXPECT_GE(ItemOf(m_list, selector), 0);
    }

    // The properties dialog confirmed after change(dialog); the boxes it caused, dialog first.
    std::vector<devhost::SeenModal> ConfirmProperties(HWND main,
                                                      const std::function<void(HWND)>& change) {
        devhost::ModalAnswerer answerer;
        answerer.Handle(PropertiesCaption, [&change](HWND dialog) {
            change(dialog);
            Press(dialog, IDOK);
        });
        answerer.Answer(DisplayNameCaption, L"", IDOK);
        m_host->PlugInProc(main, 0x901, 0, 0);
        m_host->Pump();
        return answerer.Seen();
    }

    // A small sequence file of the test's own, which it may take away and lock.
    std::wstring OwnSequenceFile() {
        wchar_t folder[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, folder);
        m_ownFile = std::wstring(folder) + L"glyphwell-fault-" +
                    std::to_wstring(GetCurrentProcessId()) + L".txt";
        const HANDLE file = CreateFileW(m_ownFile.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        const char lines[] = "845B E0100; Adobe-Japan1; CID+1481\n"
                             "845B E0101; Adobe-Japan1; CID+7652\n";
        DWORD written = 0;
        WriteFile(file, lines, sizeof lines - 1, &written, nullptr);
        CloseHandle(file);
        return m_ownFile;
    }

    void TearDown() override {
        BarHostTest::TearDown();
        if (!m_ownFile.empty()) {
            DeleteFileW(m_ownFile.c_str());
        }
    }

    HWND m_list = nullptr;
    std::wstring m_ownFile;
};

// --- Insertion ---------------------------------------------------------------------------------

struct ModeCase {
    const char* name;
    DWORD mode;
    int64_t column;
    int64_t anchor; // -1: no selection
};

class InsertionFaultTest : public HostFaultTest, public testing::WithParamInterface<ModeCase> {};

TEST_P(InsertionFaultTest, InsertionWhoseInsertStepFailsLeavesTheTargetInPlace) {
    SKIP_WITHOUT_SEQUENCE_FILE();
    const ModeCase& c = GetParam();
    HWND main = OpenOn(KuzuVs17 + L"飾", c.mode, c.column, c.anchor);
    ExpectListOf(Vs18);
    m_host->InjectFault(HostFault::InsertText);
    ClickCheckBox(m_list, ItemOf(m_list, Vs18));
    EXPECT_EQ(m_host->FaultsInjected(HostFault::InsertText), 1u);
    EXPECT_EQ(m_host->Text(main), KuzuVs17 + L"飾") << "the deleted target is back";
    EXPECT_TRUE(m_host->DocumentViolations().empty());
    // The next check writes as ever.
    ClickCheckBox(m_list, ItemOf(m_list, 0));
    EXPECT_EQ(m_host->Text(main), L"葛飾");
}

const ModeCase ModeCases[] = {
    {"AtTheCaret", 0, 0, -1},
    {"BeforeTheCaret", 1, 3, -1},
    {"Selected", 2, 3, 0},
};
INSTANTIATE_TEST_SUITE_P(Modes, InsertionFaultTest, testing::ValuesIn(ModeCases),
                         [](const auto& param) { return std::string(param.param.name); });

// The list shows 葛 before the caret; the mode becomes "at the caret" with a file that cannot
// be read, so no list is rebuilt. The character at the caret is 飾: a check must not replace it
// with 葛.
TEST_F(HostFaultTest, ListOfAnotherCharacterThanTheTargetWritesNothing) {
    SKIP_WITHOUT_SEQUENCE_FILE();
    HWND main = OpenOn(L"葛飾", 1, 1);
    ExpectListOf(Vs17);
    const auto seen = ConfirmProperties(main, [](HWND dialog) {
        Select(dialog, TargetCombo, 0);
        SetDlgItemTextW(dialog, PathEdit, L"C:\\no\\such\\IVD_Sequences.txt");
    });
    ASSERT_EQ(seen.size(), 2u) << "the dialog and the file's warning";
    ASSERT_GT(ItemCount(m_list), 1) << "the list was not rebuilt";
    m_host->ClearLog();
    ClickCheckBox(m_list, ItemOf(m_list, Vs17));
    EXPECT_EQ(m_host->Text(main), L"葛飾");
    EXPECT_EQ(CountMessages(m_host->Messages(), devhost::kMsgRunCommand), 0u) << "nothing deleted";
}

// A caret query that fails leaves the refresh looking at the line's start: its list is of 葛
// while the caret is at 飾. A check then writes nothing.
TEST_F(HostFaultTest, FailedCaretQueryOfTheRefreshLeadsToNoWrongWrite) {
    SKIP_WITHOUT_SEQUENCE_FILE();
    HWND main = OpenOn(L"葛飾", 0, 0);
    m_host->InjectFault(HostFault::Caret);
    m_host->SetCaret(main, 0, 1);
    EXPECT_EQ(m_host->FaultsInjected(HostFault::Caret), 1u);
    if (ItemCount(m_list) > 0) {
        ClickCheckBox(m_list, ItemCount(m_list) - 1);
    }
    EXPECT_EQ(m_host->Text(main), L"葛飾");
    EXPECT_TRUE(m_host->DocumentViolations().empty());
}

// In the two caret modes the target is at the caret even while text is selected; the deletion
// command would take the selection instead.
class SelectionInCaretModeTest : public HostFaultTest,
                                 public testing::WithParamInterface<ModeCase> {};

TEST_P(SelectionInCaretModeTest, CheckReplacesTheTargetAndNotTheSelection) {
    SKIP_WITHOUT_SEQUENCE_FILE();
    const ModeCase& c = GetParam();
    HWND main = OpenOn(L"葛飾区", c.mode, c.column, c.anchor);
    ExpectListOf(Vs17);
    ClickCheckBox(m_list, ItemOf(m_list, Vs17));
    EXPECT_EQ(m_host->Text(main), KuzuVs17 + L"飾区");
    EXPECT_TRUE(m_host->DocumentViolations().empty());
}

INSTANTIATE_TEST_SUITE_P(Modes, SelectionInCaretModeTest,
                         testing::Values(ModeCase{"AtTheCaretWithTwoSelected", 0, 0, 2},
                                         ModeCase{"BeforeTheCaretWithTheNextSelected", 1, 1, 2}),
                         [](const auto& param) { return std::string(param.param.name); });

// --- Refresh, settings and the bar ------------------------------------------------------------

TEST_F(HostFaultTest, FailedLineTextEmptiesTheListUntilTheNextRefresh) {
    SKIP_WITHOUT_SEQUENCE_FILE();
    HWND main = OpenOn(L"葛飾", 0, 0);
    ExpectListOf(Vs17);
    m_host->InjectFault(HostFault::LineText, -1);
    m_host->SetCaret(main, 0, 1);
    EXPECT_EQ(ItemCount(m_list), 0);
    m_host->ClearFaults();
    m_host->SetCaret(main, 0, 0);
    ExpectListOf(Vs17);
}

TEST_F(HostFaultTest, FailedSettingsReadGivesTheDefaultAndTheBarStillOpens) {
    SKIP_WITHOUT_SEQUENCE_FILE();
    StartWithSettings();
    // Before the caret, the list at the start of a line would be empty.
    m_host->StoreWriteDword(PluginKey, Subkey, L"TargetMode", 1);
    m_host->ClearLog();
    m_host->InjectFault(HostFault::SettingsRead);
    HWND main = NewWindow(L"葛");
    ASSERT_EQ(m_host->FaultsInjected(HostFault::SettingsRead), 1u);
    std::wstring failed;
    for (const auto& entry : m_host->Messages()) {
        if (entry.detail.find(L"[injected fault]") != std::wstring::npos) {
            failed = entry.detail;
        }
    }
    ASSERT_NE(failed.find(L"name=TargetMode"), std::wstring::npos) << Narrow(failed);
    EXPECT_TRUE(Toggle(main));
    // TargetMode could not be read: its default, the character at the caret, lists 葛.
    EXPECT_GT(ItemCount(List(main)), 1);
}

struct StoreFault {
    const char* name;
    bool refusingStore; // else the write messages fail
};

class ClosingStoreFaultTest : public HostFaultTest,
                              public testing::WithParamInterface<StoreFault> {};

TEST_P(ClosingStoreFaultTest, HostClosingTheBarWithoutStoreKeepsWorking) {
    SKIP_WITHOUT_SEQUENCE_FILE();
    HWND main = OpenOn(L"葛", 0, 0);
    const UINT barId = m_host->Bars(main).front().id;
    if (GetParam().refusingStore) {
        m_host->SetStoreRefusesWrites(true);
    } else {
        m_host->InjectFault(HostFault::SettingsWrite, -1);
    }
    m_host->CloseBarByUser(main, barId, true);
    m_host->Pump();
    m_host->SetStoreRefusesWrites(false);
    m_host->ClearFaults();
    DWORD value = 0;
    EXPECT_FALSE(m_host->StoreReadDword(PluginKey, Subkey, L"OpenStartup", &value));
    EXPECT_FALSE(IsChecked(main));
    EXPECT_TRUE(Toggle(main)) << "the bar opens again";
}

INSTANTIATE_TEST_SUITE_P(Stores, ClosingStoreFaultTest,
                         testing::Values(StoreFault{"RefusingStore", true},
                                         StoreFault{"FailingWrites", false}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(HostFaultTest, RefusedBarOpenLeavesTheCommandUncheckedAndTheNextOneOpens) {
    SKIP_WITHOUT_SEQUENCE_FILE();
    StartWithSettings();
    HWND main = NewWindow(L"葛");
    m_host->InjectFault(HostFault::OpenCustomBar);
    EXPECT_FALSE(Toggle(main));
    EXPECT_TRUE(m_host->Bars(main).empty());
    EXPECT_TRUE(Toggle(main));
    EXPECT_GT(ItemCount(List(main)), 1);
}

// --- The sequence file between two loads ----------------------------------------------------

class SequenceFileFaultTest : public HostFaultTest,
                              public testing::WithParamInterface<FileFault::Kind> {};

TEST_P(SequenceFileFaultTest, FileGoneOrLockedAtTheSecondLoadIsReportedAndTheThirdLoads) {
    const std::wstring path = OwnSequenceFile();
    HWND main = OpenOn(L"葛", 0, 0, -1, path);
    ASSERT_EQ(ItemCount(m_list), 3) << "the base and its two sequences";
    std::vector<devhost::SeenModal> seen;
    {
        const FileFault fault(path, GetParam());
        ASSERT_TRUE(fault.Active());
        seen = ConfirmProperties(main, [](HWND) {});
    }
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].icon, static_cast<UINT>(MB_ICONWARNING));
    EXPECT_NE(seen[1].text.find(path), std::wstring::npos) << Narrow(seen[1].text);
    seen = ConfirmProperties(main, [](HWND) {});
    EXPECT_EQ(seen.size(), 1u) << "no warning once the file is back";
    EXPECT_EQ(ItemCount(m_list), 3);
}

INSTANTIATE_TEST_SUITE_P(Faults, SequenceFileFaultTest,
                         testing::Values(FileFault::Kind::Vanish, FileFault::Kind::Lock),
                         [](const auto& param) {
                             return param.param == FileFault::Kind::Vanish ? "Vanished" : "Locked";
                         });

} // namespace
} // namespace glyphwell::test
