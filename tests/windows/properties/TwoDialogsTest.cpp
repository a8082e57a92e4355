// Two windows' properties dialogs open at once, each on its window's own thread: OK in one writes
// only what was changed in it, so it cannot undo what the other one's OK stored meanwhile.
#include "PropertiesDialogFixture.h"

#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <vector>

namespace glyphwell::test {
namespace {

constexpr DWORD WaitMs = 60000;

class TwoDialogsTest : public PropertiesDialogTest {
protected:
    void SetUp() override {
        PropertiesDialogTest::SetUp();
        // Every properties dialog is recorded and left open for the test to drive.
        m_answerer.Handle(PropertiesCaption, [this](HWND dialog) {
            std::lock_guard lock(m_mutex);
            m_dialogs.push_back(dialog);
            m_appeared.notify_all();
        });
        m_answerer.Answer(DisplayNameCaption, L"", IDOK);
    }

    void StartTwoWindows() {
        devhost::HostOptions options;
        options.threadPerWindow = true;
        Start(options);
        m_other = m_host->CreateMainWindow();
        ASSERT_NE(m_other, nullptr);
    }

    struct OpenDialog {
        HWND dialog = nullptr;
        std::shared_future<LRESULT> call;
    };

    // Opens the properties of main from its own message loop and waits for the dialog.
    OpenDialog Open(HWND main) {
        size_t before = 0;
        {
            std::lock_guard lock(m_mutex);
            before = m_dialogs.size();
        }
        OpenDialog opened;
        opened.call = m_host->PostPlugInProc(main, ShowPropertiesCode);
        std::unique_lock lock(m_mutex);
        if (m_appeared.wait_for(lock, std::chrono::milliseconds(WaitMs),
                                [&] { return m_dialogs.size() > before; })) {
            opened.dialog = m_dialogs.back();
        }
        return opened;
    }

    // Presses OK (or Cancel) and waits until the call that opened the dialog has returned.
    bool Close(const OpenDialog& opened, int button = IDOK) {
        Press(opened.dialog, button);
        const ULONGLONG deadline = GetTickCount64() + WaitMs;
        while (opened.call.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
            if (GetTickCount64() > deadline) {
                return false;
            }
            m_host->Pump();
        }
        m_host->Pump();
        return opened.call.get() == 1;
    }

    devhost::ModalAnswerer m_answerer;
    std::mutex m_mutex;
    std::condition_variable m_appeared;
    std::vector<HWND> m_dialogs;
    HWND m_other = nullptr;
};

TEST_F(TwoDialogsTest, EachOpensOnItsWindowsThread) {
    StartTwoWindows();
    const OpenDialog first = Open(m_main);
    ASSERT_NE(first.dialog, nullptr);
    const OpenDialog second = Open(m_other);
    ASSERT_NE(second.dialog, nullptr);
    EXPECT_EQ(GetWindowThreadProcessId(first.dialog, nullptr),
              GetWindowThreadProcessId(m_main, nullptr));
    EXPECT_EQ(GetWindowThreadProcessId(second.dialog, nullptr),
              GetWindowThreadProcessId(m_other, nullptr));
    EXPECT_TRUE(IsWindow(first.dialog)) << "the first stays open beside the second";
    EXPECT_TRUE(Close(second, IDCANCEL));
    EXPECT_TRUE(Close(first, IDCANCEL));
}

// One setting changed in the first dialog, and what the second may change beside it.
struct SettingCase {
    const char* what;
    std::function<void(HWND dialog)> change;
    std::function<void()> stored;                        // expects the change in the store
    std::function<void(const DialogState& shown)> shown; // and in the reloaded settings
};

TEST_F(TwoDialogsTest, OkInTheSecondKeepsWhatTheFirstChanged) {
    StartTwoWindows();
    const std::wstring otherPath = PluginFolderFile(L"other.txt");
    auto dword = [this](const wchar_t* name, DWORD value) {
        return
            [this, name, value] { EXPECT_EQ(StoredDword(name), value) << devhost::Narrow(name); };
    };
    // From the defaults: mode 0, arrangement 1, glyphs first, 32 points, the display font.
    const SettingCase cases[] = {
        {"target mode", [](HWND d) { Select(d, TargetCombo, 2); }, dword(L"TargetMode", 2),
         [](const DialogState& s) { EXPECT_EQ(s.target, 2); }},
        {"arrangement", [](HWND d) { Select(d, ArrangeCombo, 0); }, dword(L"IvsListArrange", 0),
         [](const DialogState& s) { EXPECT_EQ(s.arrange, 0); }},
        {"glyphs first", [](HWND d) { SetChecked(d, false); }, dword(L"AscendingHasGlyph", 0),
         [](const DialogState& s) { EXPECT_FALSE(s.checked); }},
        {"font size", [](HWND d) { SetText(d, SizeEdit, L"99"); }, dword(L"FontImageSize", 99),
         [](const DialogState& s) { EXPECT_EQ(s.size, L"99"); }},
        {"image font", [](HWND d) { Select(d, FontCombo, 1); }, dword(L"ImageFontMode", 1),
         [](const DialogState& s) { EXPECT_EQ(s.font, 1); }},
        {"sequence file", [&otherPath](HWND d) { SetText(d, PathEdit, otherPath); },
         [this, &otherPath] { EXPECT_EQ(StoredString(L"SequencesFilePath"), otherPath); },
         [&otherPath](const DialogState& s) { EXPECT_EQ(s.path, otherPath); }},
    };
    for (const SettingCase& c : cases) {
        SCOPED_TRACE(c.what);
        m_host->StoreDeleteSubkey(PluginKey, Subkey);
        // Back to the defaults in memory: a dialog that changes nothing reloads them.
        const OpenDialog reset = Open(m_main);
        ASSERT_NE(reset.dialog, nullptr);
        ASSERT_TRUE(Close(reset));
        m_host->StoreDeleteSubkey(PluginKey, Subkey);

        const OpenDialog first = Open(m_main);
        ASSERT_NE(first.dialog, nullptr);
        const OpenDialog second = Open(m_other);
        ASSERT_NE(second.dialog, nullptr);
        c.change(first.dialog);
        ASSERT_TRUE(Close(first));
        c.stored();
        ASSERT_TRUE(Close(second)) << "the second, which changed nothing";
        c.stored();
        DialogState shown;
        const OpenDialog again = Open(m_other);
        ASSERT_NE(again.dialog, nullptr);
        shown = ReadState(again.dialog);
        ASSERT_TRUE(Close(again, IDCANCEL));
        c.shown(shown);
    }
}

TEST_F(TwoDialogsTest, ChangesInBothDialogsAreAllKept) {
    StartTwoWindows();
    const OpenDialog first = Open(m_main);
    ASSERT_NE(first.dialog, nullptr);
    const OpenDialog second = Open(m_other);
    ASSERT_NE(second.dialog, nullptr);
    Select(first.dialog, TargetCombo, 1);
    SetText(first.dialog, SizeEdit, L"64");
    ASSERT_TRUE(Close(first));
    Select(second.dialog, ArrangeCombo, 0);
    SetChecked(second.dialog, false);
    ASSERT_TRUE(Close(second));
    EXPECT_EQ(StoredDword(L"TargetMode"), 1u);
    EXPECT_EQ(StoredDword(L"FontImageSize"), 64u);
    EXPECT_EQ(StoredDword(L"IvsListArrange"), 0u);
    EXPECT_EQ(StoredDword(L"AscendingHasGlyph"), 0u);
    const OpenDialog again = Open(m_main);
    ASSERT_NE(again.dialog, nullptr);
    const DialogState shown = ReadState(again.dialog);
    ASSERT_TRUE(Close(again, IDCANCEL));
    EXPECT_EQ(shown.target, 1);
    EXPECT_EQ(shown.size, L"64");
    EXPECT_EQ(shown.arrange, 0);
    EXPECT_FALSE(shown.checked);
}

} // namespace
} // namespace glyphwell::test
