// The answers of QueryStatus and PlugInProc, the uninstall question and the requirements box.
#include "PluginHostFixture.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace glyphwell::test {
namespace {

// Checks the plug-in by what it returns to host calls, what it writes into the caller's buffers
// and which message boxes it shows. Each test begins with StartWithWindow, which loads the plug-in
// and creates the window the calls are made for. DropFrame takes the frame away while the window
// stays, so the same call can be compared before and after. Tests that expect a message box
// register its answer before the call that raises it.
const std::wstring DisplayName = L"Glyphwell";
const std::wstring UninstallText = L"アンインストールを実行します。よろしいですか?";
const std::wstring RequirementsText = L"Windows 7 以上、EmEditor Version 11 以上が必要です。";

class PluginAnswersTest : public PluginHostTest {
protected:
    // The default 11000 comes back from code 0x90A with wParam 3; the old-host test passes 10999,
    // one below it. The plug-in is loaded before the window is created.
    void StartWithWindow(UINT version = 11000) {
        devhost::HostOptions options;
        options.version = version;
        StartHost(options);
        ASSERT_TRUE(LoadPlugin());
        m_main = m_host->CreateMainWindow();
        ASSERT_NE(m_main, nullptr);
    }
    // Removes the window's frame while the window stays.
    void DropFrame() { m_host->SendEvent(m_main, 0x20000); }

    HWND m_main = nullptr;
};

// One call and its two expected answers, so that the same table can run twice: first with the
// frame, then after DropFrame.
struct CodeCase {
    UINT code;
    WPARAM wParam;
    LRESULT withFrame;
    LRESULT withoutFrame;
};

TEST_F(PluginAnswersTest, CodesAnswerWithAndWithoutAFrame) {
    StartWithWindow();
    // lParam is 0 in these calls, so the text codes have no buffer and return the size needed:
    // "Glyphwell" is 9 characters plus the terminator, 10, and "1.2.0" gives 6. For 0x908 the
    // 0x300 bits count as one value: 0x021 gives 107, 0x221 gives 108, yet 0x321 gives 107 again,
    // so testing bit 0x200 alone would fail that row. Only 0x900 and 0x906 change their answer
    // when the frame goes.
    const CodeCase cases[] = {
        {0x900, 0, 1, 0},         {0x906, 0, 1, 0},         {0x90B, 0, 0, 0},
        {0x90C, 0, 0, 0},         {0x1234, 0, 0, 0},        {0x8FF, 0, 0, 0},
        {0x902, 0, 10, 10},       {0x903, 0, 10, 10},       {0x904, 0, 6, 6},
        {0x905, 0, 6, 6},         {0x90D, 0, 10, 10},       {0x90E, 0, 10, 10},
        {0x908, 0x000, 101, 101}, {0x908, 0x001, 102, 102}, {0x908, 0x020, 104, 104},
        {0x908, 0x220, 105, 105}, {0x908, 0x021, 107, 107}, {0x908, 0x321, 107, 107},
        {0x908, 0x221, 108, 108}, {0x909, 0x10, -1, -1},    {0x909, 0x20, -1, -1},
        {0x909, 0x1, 0, 0},       {0x90A, 1, 1, 1},         {0x90A, 2, 0x7FFFFFFF, 0x7FFFFFFF},
        {0x90A, 3, 11000, 11000}, {0x90A, 4, 1, 1},         {0x90A, 5, 0, 0},
        {0x90A, 6, 1, 1},         {0x90A, 7, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(m_host->PlugInProc(m_main, c.code, c.wParam, 0), c.withFrame)
            << "code 0x" << std::hex << c.code << " wParam 0x" << c.wParam << " with a frame";
    }
    DropFrame();
    for (const auto& c : cases) {
        EXPECT_EQ(m_host->PlugInProc(m_main, c.code, c.wParam, 0), c.withoutFrame)
            << "code 0x" << std::hex << c.code << " wParam 0x" << c.wParam << " without a frame";
    }
}

// The size counts characters including the terminator, and the answer is the full size even when
// the text is cut: size 4 copies "Gly" and a terminator but still returns 10.
TEST_F(PluginAnswersTest, TextAnswersCopyWithinTheGivenSize) {
    StartWithWindow();
    struct WideCase {
        UINT code;
        WPARAM size;
        std::wstring copied;
        LRESULT answer;
    } wideCases[] = {
        {0x903, 80, L"Glyphwell", 10},
        {0x903, 4, L"Gly", 10},
        {0x903, 1, L"", 10},
        {0x905, 80, L"1.2.0", 6},
        {0x90D, 80, L"Glyphwell", 10},
        {0x90E, 10, L"Glyphwell", 10},
        {0x903, 100000, L"Glyphwell", 10},
    };
    for (const auto& c : wideCases) {
        wchar_t buffer[128];
        // The filler shows how far the plug-in writes: with "Gly" the terminator is at index 3,
        // and index 4 must still be '#'. The row with size 100000 claims more than the 128
        // elements here, so the plug-in may write only the text and its terminator, not fill the
        // size it was told.
        wmemset(buffer, L'#', 128);
        EXPECT_EQ(m_host->PlugInProc(m_main, c.code, c.size, reinterpret_cast<LPARAM>(buffer)),
                  c.answer)
            << "code 0x" << std::hex << c.code << " size " << std::dec << c.size;
        EXPECT_EQ(std::wstring(buffer), c.copied) << "size " << c.size;
        EXPECT_EQ(buffer[c.copied.size() + 1], L'#') << "nothing written past the terminator";
    }
    struct AnsiCase {
        UINT code;
        WPARAM size;
        std::string copied;
        LRESULT answer;
    } ansiCases[] = {
        {0x902, 80, "Glyphwell", 10},
        {0x902, 4, "Gly", 10},
        {0x904, 80, "1.2.0", 6},
    };
    for (const auto& c : ansiCases) {
        char buffer[128];
        std::memset(buffer, '#', sizeof(buffer));
        EXPECT_EQ(m_host->PlugInProc(m_main, c.code, c.size, reinterpret_cast<LPARAM>(buffer)),
                  c.answer);
        EXPECT_EQ(std::string(buffer), c.copied);
    }
}

TEST_F(PluginAnswersTest, FixedExportAnswers) {
    StartWithWindow();
    EXPECT_EQ(m_host->GetMenuTextID(), 112u);
    EXPECT_EQ(m_host->GetStatusMessageID(), 112u);
    EXPECT_EQ(m_host->GetBitmapID(), 101u);
}

TEST_F(PluginAnswersTest, QueryStatusWritesTheClosedBarOnlyWithAFrame) {
    StartWithWindow();
    // 7 is neither TRUE nor FALSE, so the value shows whether the plug-in wrote to it.
    BOOL checked = 7;
    EXPECT_EQ(m_host->QueryStatus(m_main, &checked), TRUE);
    EXPECT_EQ(checked, FALSE) << "the bar is closed";
    DropFrame();
    checked = 7;
    EXPECT_EQ(m_host->QueryStatus(m_main, &checked), FALSE);
    EXPECT_EQ(checked, 7) << "nothing is written without a frame";
}

TEST_F(PluginAnswersTest, UninstallAnsweredYesDeletesTheSubkey) {
    StartWithWindow();
    m_host->StoreWriteDword(PluginKey, L"Glyphwell", L"TargetMode", 2);
    m_host->StoreWriteString(PluginKey, L"Glyphwell", L"SequencesFilePath", L"C:\\x.txt");
    devhost::ModalAnswerer answerer;
    // Registered before the call because PlugInProc returns only once the question is answered:
    // its result is 1 for Yes and 0 for No.
    answerer.Answer(DisplayName, L"アンインストール", IDYES);
    m_host->ClearLog();

    EXPECT_EQ(m_host->PlugInProc(m_main, 0x907, 0, 0), 1);
    ASSERT_TRUE(answerer.WaitForSeen(1, 5000));
    const devhost::SeenModal seen = answerer.Seen().at(0);
    EXPECT_TRUE(seen.answered);
    EXPECT_EQ(seen.caption, DisplayName);
    EXPECT_EQ(seen.text, UninstallText);
    EXPECT_EQ(seen.icon, static_cast<UINT>(MB_ICONWARNING));
    EXPECT_EQ(seen.buttons.size(), 2u) << "yes and no";
    EXPECT_FALSE(m_host->StoreSubkeyExists(PluginKey, L"Glyphwell"));
    ASSERT_EQ(CountMessages(m_host->Messages(), WriteProfileMessage), 1u);
    for (const auto& entry : m_host->Messages()) {
        if (entry.message == WriteProfileMessage) {
            // With position 0, rfind can match only at the start, so this is a prefix test that
            // ignores whatever follows the subkey name.
            EXPECT_EQ(entry.detail.rfind(L"delete key=7fffff30 subkey=Glyphwell", 0), 0u)
                << std::string(entry.detail.begin(), entry.detail.end());
            EXPECT_TRUE(entry.recordValid);
        }
    }
}

TEST_F(PluginAnswersTest, UninstallAnsweredNoChangesNothing) {
    StartWithWindow();
    m_host->StoreWriteDword(PluginKey, L"Glyphwell", L"TargetMode", 2);
    devhost::ModalAnswerer answerer;
    answerer.Answer(DisplayName, L"アンインストール", IDNO);
    m_host->ClearLog();

    EXPECT_EQ(m_host->PlugInProc(m_main, 0x907, 0, 0), 0);
    ASSERT_TRUE(answerer.WaitForSeen(1, 5000));
    EXPECT_TRUE(answerer.Seen().at(0).answered);
    DWORD value = 0;
    EXPECT_TRUE(m_host->StoreReadDword(PluginKey, L"Glyphwell", L"TargetMode", &value));
    EXPECT_EQ(value, 2u);
    EXPECT_EQ(CountMessages(m_host->Messages(), WriteProfileMessage), 0u);
}

TEST_F(PluginAnswersTest, UninstallWithoutAFrameAsksNothing) {
    StartWithWindow();
    m_host->StoreWriteDword(PluginKey, L"Glyphwell", L"TargetMode", 2);
    DropFrame();
    devhost::ModalAnswerer answerer;
    answerer.Answer(DisplayName, L"", IDYES);
    // An answer of No also gives 0, so it is the empty list of seen boxes that shows no question
    // was asked.
    EXPECT_EQ(m_host->PlugInProc(m_main, 0x907, 0, 0), 0);
    EXPECT_TRUE(answerer.Seen().empty());
    EXPECT_TRUE(m_host->StoreSubkeyExists(PluginKey, L"Glyphwell"));
}

// The command and the properties command on a host too old for the plug-in.
TEST_F(PluginAnswersTest, OldHostGetsTheRequirementsMessage) {
    StartWithWindow(10999);
    devhost::ModalAnswerer answerer;
    answerer.Answer(DisplayName, L"", IDOK);

    m_host->OnCommand(m_main);
    ASSERT_TRUE(answerer.WaitForSeen(1, 5000));
    // The answerer keeps counting from the first box, so the next wait is for 2.
    EXPECT_EQ(m_host->PlugInProc(m_main, 0x901, 0, 0), 1);
    ASSERT_TRUE(answerer.WaitForSeen(2, 5000));
    for (const auto& seen : answerer.Seen()) {
        EXPECT_EQ(seen.caption, DisplayName);
        EXPECT_EQ(seen.text, RequirementsText);
        EXPECT_EQ(seen.icon, static_cast<UINT>(MB_ICONERROR));
    }
    EXPECT_TRUE(m_host->Bars(m_main).empty()) << "no bar opens";
}

} // namespace
} // namespace glyphwell::test
