// The panel's life as a person meets it: opening at start-up at the stored side, the command with
// its check mark, the host closing the panel, and the sequence file's warnings.
#include "BarHostFixture.h"

#include <optional>
#include <string>

namespace glyphwell::test {
namespace {

using BarLifecycleTest = BarHostTest;
using devhost::CheckMessages;

// One row gives the values put in the store before the plug-in loads and the bar expected
// afterwards; side is compared only when opens is true.
struct StartupCase {
    const char* name;
    std::optional<DWORD> openStartup; // unset: nothing stored
    std::optional<DWORD> position;
    bool opens;
    int side;
};

// GoogleTest finds this overload through the namespace of the parameter type, so a failure prints
// the case's name and not the bytes of the struct.
void PrintTo(const StartupCase& c, std::ostream* out) {
    *out << c.name;
}

class StartupTest : public BarHostTest, public testing::WithParamInterface<StartupCase> {};

// No command is run here: creating the window and pumping its messages must be enough to open the
// bar, or to leave it closed.
TEST_P(StartupTest, CreationOpensTheBarAtTheStoredSideOrLeavesItClosed) {
    const StartupCase& c = GetParam();
    // StartHost and not StartWithSettings, because the latter loads the plug-in at once and this
    // test must first store its own OpenStartup and Position.
    devhost::Host& host = StartHost();
    host.StoreWriteString(PluginKey, Subkey, L"SequencesFilePath", RealSequenceFile());
    // Tests whether the row has a value, not whether it is nonzero: StoredZeroStaysClosed still
    // writes its 0, while a nullopt row writes nothing.
    if (c.openStartup) {
        host.StoreWriteDword(PluginKey, Subkey, L"OpenStartup", *c.openStartup);
    }
    if (c.position) {
        host.StoreWriteDword(PluginKey, Subkey, L"Position", *c.position);
    }
    // Only rows that open a bar depend on the real file; the closed ones run without it, with an
    // empty path stored. The macro has to stand in the test body itself, since GTEST_SKIP returns
    // from the function it is in.
    if (c.opens) {
        SKIP_WITHOUT_SEQUENCE_FILE();
    }
    ASSERT_TRUE(LoadPlugin());
    HWND main = host.CreateMainWindow();
    host.Pump();
    EXPECT_EQ(IsChecked(main), c.opens);
    const auto bars = host.Bars(main);
    // An ASSERT, so that bars[0] below is never reached with an empty list.
    ASSERT_EQ(bars.size(), c.opens ? 1u : 0u);
    if (c.opens) {
        EXPECT_EQ(bars[0].side, c.side);
        EXPECT_EQ(bars[0].title, L"Glyphwell");
        EXPECT_TRUE(IsWindowVisible(bars[0].dialog));
    }
    EXPECT_EQ(CountMessages(host.Messages(), devhost::kMsgCloseCustomBar), 0u)
        << "a bar without an id is closed without telling the host";
}

// Side 2 is the fallback: a missing Position and the out-of-range 5 both end there, while 0, 1 and
// 3 are taken as stored. Any nonzero OpenStartup counts as set, hence the 7. In the closed rows
// the side is a mere filler.
const StartupCase StartupCases[] = {
    {"OpenAtLeft", 1, 0, true, 0},
    {"OpenAtBottom", 1, 3, true, 3},
    {"OpenWithoutPositionAtRight", 1, std::nullopt, true, 2},
    {"PositionFiveIsRight", 1, 5, true, 2},
    {"AnyNonZeroOpens", 7, 1, true, 1},
    {"StoredZeroStaysClosed", 0, 1, false, 0},
    {"NothingStoredStaysClosed", std::nullopt, std::nullopt, false, 0},
};
// The row's name becomes the end of the test's name, so names must be unique in the table and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Stored, StartupTest, testing::ValuesIn(StartupCases),
                         [](const auto& param) { return std::string(param.param.name); });

// Stored 0 means icons from the left and 1 from the top; a missing value and the out-of-range 5
// must both give the top.
struct ArrangementCase {
    const char* name;
    std::optional<DWORD> stored; // IvsListArrange; unset: nothing stored (from the top)
    bool atStartup;              // opened by OpenStartup, else by the plug-in's command
    bool fromLeft;               // LVS_ALIGNLEFT on the new bar's list
};

void PrintTo(const ArrangementCase& c, std::ostream* out) {
    *out << c.name;
}

class ArrangementTest : public BarHostTest, public testing::WithParamInterface<ArrangementCase> {};

// The properties dialog shows the stored arrangement; a bar created after a restart lays its
// icons out by it too, not by its template.
TEST_P(ArrangementTest, NewBarTakesTheStoredArrangement) {
    SKIP_WITHOUT_SEQUENCE_FILE();
    const ArrangementCase& c = GetParam();
    devhost::Host& host = StartHost();
    host.StoreWriteString(PluginKey, Subkey, L"SequencesFilePath", RealSequenceFile());
    // Written in both cases: a by-command row needs the bar closed at creation, because the Toggle
    // below would otherwise close it and return false.
    host.StoreWriteDword(PluginKey, Subkey, L"OpenStartup", c.atStartup ? 1 : 0);
    if (c.stored) {
        host.StoreWriteDword(PluginKey, Subkey, L"IvsListArrange", *c.stored);
    }
    ASSERT_TRUE(LoadPlugin());
    HWND main = host.CreateMainWindow();
    host.Pump();
    if (!c.atStartup) {
        ASSERT_TRUE(Toggle(main));
    }
    // List gives null when the window has no bar, so the check after it also shows that the bar
    // opened.
    HWND list = List(main);
    ASSERT_NE(list, nullptr);
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(list, GWL_STYLE));
    // LVS_ALIGNTOP is 0 and has no bit to test; a list arranged from the top is recognised by the
    // LVS_ALIGNLEFT bit being clear.
    EXPECT_EQ((style & LVS_ALIGNLEFT) != 0, c.fromLeft);
}

const ArrangementCase ArrangementCases[] = {
    {"LeftAtStartup", 0, true, true},
    {"LeftByCommand", 0, false, true},
    {"TopAtStartup", 1, true, false},
    {"TopByCommand", 1, false, false},
    {"NothingStoredIsTop", std::nullopt, true, false},
    {"OutOfRangeIsTop", 5, false, false},
};
INSTANTIATE_TEST_SUITE_P(Stored, ArrangementTest, testing::ValuesIn(ArrangementCases),
                         [](const auto& param) { return std::string(param.param.name); });

// Goes through open, close and open again on one window, comparing the exact traffic with the host
// for the first two steps.
TEST_F(BarLifecycleTest, CommandTogglesTheBarAndItsCheckMark) {
    SKIP_WITHOUT_SEQUENCE_FILE();
    devhost::Host& host = StartWithSettings();
    HWND main = NewWindow();
    EXPECT_FALSE(IsChecked(main));

    // Drops what loading and window creation logged, so that the sequence below holds only what
    // the command caused. Toggle also pumps and queries the status, so messages from those steps
    // would show up too.
    host.ClearLog();
    ASSERT_TRUE(Toggle(main));
    // Requirements twice (the command, then the opening), the first list, then the docking.
    EXPECT_SEQUENCE(CheckMessages(
        MessagesTo(main),
        {
            {devhost::kMsgGetVersion},
            {devhost::kMsgGetVersion},
            {devhost::kMsgReadProfile, 0, L"name=Cust", true},
            {devhost::kMsgGetFontSlot, 270, L"", true},
            {devhost::kMsgGetConfigName, 0, L"", true},
            {devhost::kMsgReadProfile, 0, L"name=Cust", true},
            {devhost::kMsgGetFontSlot, 270, L"", true},
            {devhost::kMsgQueryState},
            {devhost::kMsgGetCaretPos, 2},
            {devhost::kMsgGetLineText},
            {devhost::kMsgGetLineText},
            {devhost::kMsgOpenCustomBar, 0, L"open side=2 title=Glyphwell id=", false, true},
        }));
    HWND list = List(main);
    ASSERT_NE(list, nullptr);
    EXPECT_GT(ItemCount(list), 1) << "the list was filled before the host showed the bar";
    // Selector 0 stands for the item of the base alone, which is the checked one when no variation
    // selector follows the character.
    EXPECT_EQ(CheckedSelectors(list), std::vector<uint32_t>{0}) << "nothing follows 葛";

    // Kept now because the host's list of bars is empty after the close; both the close message
    // and the reopened bar are compared with it.
    const UINT id = host.Bars(main)[0].id;
    host.ClearLog();
    EXPECT_FALSE(Toggle(main));
    // Closing checks the version again but reads neither font nor text, and it must name the id
    // the host gave at opening.
    EXPECT_SEQUENCE(CheckMessages(MessagesTo(main), {
                                                        {devhost::kMsgGetVersion},
                                                        {devhost::kMsgCloseCustomBar, id},
                                                    }));
    EXPECT_TRUE(host.Bars(main).empty());
    EXPECT_FALSE(IsWindow(list)) << "the dialog went with the bar";

    ASSERT_TRUE(Toggle(main)) << "and opens again";
    EXPECT_NE(host.Bars(main)[0].id, id);
}

// Runs without the real sequence file: the version check has to turn the command down before the
// file matters.
TEST_F(BarLifecycleTest, OldHostGetsTheRequirementsMessageAndNoBar) {
    devhost::HostOptions options;
    options.version = 10999;
    devhost::Host& host = StartWithSettings(options);
    HWND main = NewWindow();
    devhost::ModalAnswerer answerer;
    // Prepared before the command, because the message box is modal and OnCommand does not return
    // until someone answers it. The text is left empty here and compared in full below.
    answerer.Answer(L"Glyphwell", L"", IDOK);
    EXPECT_FALSE(Toggle(main));
    ASSERT_TRUE(answerer.WaitForSeen(1, 5000));
    const auto seen = answerer.Seen();
    EXPECT_EQ(seen[0].text, L"Windows 7 以上、EmEditor Version 11 以上が必要です。");
    EXPECT_EQ(seen[0].icon, static_cast<UINT>(MB_ICONERROR));
    EXPECT_EQ(CountMessages(host.Messages(), devhost::kMsgOpenCustomBar), 0u);
}

// Pairs the flag the host passes when it closes the bar with the OpenStartup value that must be in
// the store afterwards.
struct ClosingCase {
    const char* name;
    bool openAtStartup;
    DWORD savedOpenStartup;
};

void PrintTo(const ClosingCase& c, std::ostream* out) {
    *out << c.name;
}

class HostClosingTest : public BarHostTest, public testing::WithParamInterface<ClosingCase> {};

// The bar opens by OpenStartup, is closed from the host's side, and then both the messages and the
// stored values are checked.
TEST_P(HostClosingTest, HostClosingTheBarSavesBothValuesAndSendsNothingBack) {
    SKIP_WITHOUT_SEQUENCE_FILE();
    devhost::Host& host = StartHost();
    host.StoreWriteString(PluginKey, Subkey, L"SequencesFilePath", RealSequenceFile());
    host.StoreWriteDword(PluginKey, Subkey, L"OpenStartup", 1);
    host.StoreWriteDword(PluginKey, Subkey, L"Position", 0);
    ASSERT_TRUE(LoadPlugin());
    HWND main = NewWindow();
    ASSERT_TRUE(IsChecked(main));
    // A copy, since the id and the dialog handle are still needed once the host has dropped the
    // bar from its list.
    const devhost::BarInfo bar = host.Bars(main)[0];
    host.ClearLog();
    host.CloseBarByUser(main, bar.id, GetParam().openAtStartup);
    host.Pump();
    EXPECT_FALSE(IsChecked(main));
    EXPECT_FALSE(IsWindow(bar.dialog));
    // The two writes are the whole expected traffic: no kMsgCloseCustomBar, as the host has
    // already closed the bar. Type 4 is REG_DWORD.
    EXPECT_SEQUENCE(CheckMessages(MessagesTo(main),
                                  {
                                      {devhost::kMsgWriteProfile, 0, L"name=OpenStartup type=4"},
                                      {devhost::kMsgWriteProfile, 0, L"name=Position type=4"},
                                  }));
    // 9 is none of the expected results, so a read that leaves the variable untouched cannot pass
    // as a saved value.
    DWORD openStartup = 9;
    DWORD position = 9;
    ASSERT_TRUE(host.StoreReadDword(PluginKey, Subkey, L"OpenStartup", &openStartup));
    ASSERT_TRUE(host.StoreReadDword(PluginKey, Subkey, L"Position", &position));
    EXPECT_EQ(openStartup, GetParam().savedOpenStartup);
    // Position was stored as 0, which differs from the fallback side 2, so saving the default in
    // place of the bar's own side would be noticed.
    EXPECT_EQ(position, 0u) << "the side is saved unchanged";
}

const ClosingCase ClosingCases[] = {
    {"FlagSetSavesOpen", true, 1},
    {"FlagClearSavesClosed", false, 0},
};
INSTANTIATE_TEST_SUITE_P(Notice, HostClosingTest, testing::ValuesIn(ClosingCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(BarLifecycleTest, AfterAnUninstallClosingSavesNothing) {
    SKIP_WITHOUT_SEQUENCE_FILE();
    devhost::Host& host = StartWithSettings();
    HWND main = NewWindow();
    ASSERT_TRUE(Toggle(main));
    devhost::ModalAnswerer answerer;
    answerer.Answer(L"Glyphwell", L"アンインストール", IDYES);
    // The answerer above must be in place first, as this call asks for confirmation and gets
    // IDYES. The bar stays open through it, which the close below relies on.
    ASSERT_EQ(host.PlugInProc(main, 0x907, 0, 0), 1);
    host.ClearLog();
    // The same close with the flag set makes HostClosingTest save OpenStartup as 1; after the
    // uninstall it must write nothing, or settings would reappear in the store.
    host.CloseBarByUser(main, host.Bars(main)[0].id, true);
    host.Pump();
    EXPECT_FALSE(IsChecked(main));
    EXPECT_EQ(CountMessages(host.Messages(), WriteProfileMessage), 0u);
}

// Sends three notices that do not belong to the open bar: a foreign id, a zeroed notice, and no
// notice at all. Each must leave the bar open and the store unwritten.
TEST_F(BarLifecycleTest, NoticeForAnotherBarChangesNothing) {
    SKIP_WITHOUT_SEQUENCE_FILE();
    devhost::Host& host = StartWithSettings();
    HWND main = NewWindow();
    ASSERT_TRUE(Toggle(main));
    const devhost::BarInfo bar = host.Bars(main)[0];
    host.ClearLog();
    devhost::CustomBarNotice other{};
    other.barId = bar.id + 100;
    other.flags = 1;
    host.SendEvent(main, 0x400000, reinterpret_cast<LPARAM>(&other));
    devhost::CustomBarNotice none{};
    host.SendEvent(main, 0x400000, reinterpret_cast<LPARAM>(&none));
    // The event's parameter is a pointer to the notice, so 0 here is a null pointer that the
    // plug-in must check before reading an id.
    host.SendEvent(main, 0x400000, 0);
    host.Pump();
    EXPECT_TRUE(IsChecked(main));
    EXPECT_TRUE(IsWindow(bar.dialog));
    EXPECT_EQ(CountMessages(host.Messages(), WriteProfileMessage), 0u);
}

// While the warning is up its modal loop runs the host's events on the same thread; a refresh
// there takes both locks that the load held, and would wait forever on a lock still held.
TEST_F(BarLifecycleTest, RefreshDuringTheWarningFindsTheLocksReleased) {
    // A path that cannot exist makes the load fail and brings up the warning, so no real sequence
    // file is needed.
    devhost::Host& host = StartWithSettings({}, L"Z:\\no\\such\\IVD_Sequences.txt");
    HWND main = NewWindow();
    devhost::ModalAnswerer answerer;
    answerer.Handle(L"Glyphwell", [&host, main](HWND box) {
        // Comes before the posted OK, so the refresh runs while the box is still up. If a lock
        // were still held, this call would not return and the test would stall instead of
        // reporting a failure.
        host.SendEvent(main, 0x10); // on the window's thread, inside the warning's loop
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    EXPECT_FALSE(Toggle(main));
    ASSERT_TRUE(answerer.WaitForSeen(1, 5000));
    // The refresh ran while the warning was shown.
    EXPECT_SEQUENCE(CheckMessages(host.Messages(),
                                  {{devhost::kMsgQueryState}, {devhost::kMsgGetCaretPos, 2}},
                                  SequenceMode::Contained));
}

// A folder of its own holding the sequence file that a test writes.
class SequenceFolder {
public:
    SequenceFolder() {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        static int serial = 0;
        // The process id keeps test programs running side by side apart, and the serial keeps
        // folders within one program apart: process 1234 gets names ending in 1234-1, then 1234-2.
        m_folder = std::wstring(temp) + L"glyphwell-sequences-" +
                   std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++serial);
        CreateDirectoryW(m_folder.c_str(), nullptr);
    }
    // The path may hold a file or, in the Folder case, a directory; the call that does not fit
    // simply fails. The outer folder goes last because RemoveDirectoryW only removes an empty one.
    ~SequenceFolder() {
        DeleteFileW(File().c_str());
        RemoveDirectoryW(File().c_str());
        RemoveDirectoryW(m_folder.c_str());
    }
    // A copy would share the path, and the first destructor to run would delete the folder under
    // the other object.
    SequenceFolder(const SequenceFolder&) = delete;
    SequenceFolder& operator=(const SequenceFolder&) = delete;

    std::wstring File() const { return m_folder + L"\\IVD_Sequences.txt"; }
    // Replaces earlier content and writes the bytes unchanged, with no line-end translation. A
    // failed ASSERT returns from this function only; the calling test carries on.
    void Write(const std::string& bytes) const {
        HANDLE file = CreateFileW(File().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(file);
    }

private:
    std::wstring m_folder;
};

// Two sequences for 845B, the character that NewWindow puts in the document, after a comment line
// that yields no item.
const std::string SmallSequenceFile = "# test\n845B E0100; Adobe-Japan1; CID+1481\n"
                                      "845B E0101; Adobe-Japan1; CID+7652\n";

// kind selects what is put at the path before the load; textStart must begin the warning, and
// lineText, where given, must appear somewhere in it.
struct BrokenFileCase {
    const char* name;
    enum { Missing, Folder, BadLine } kind;
    const wchar_t* textStart;
    const wchar_t* lineText; // the line part of the message, or null
};

void PrintTo(const BrokenFileCase& c, std::ostream* out) {
    *out << c.name;
}

class BrokenSequenceFileTest : public BarHostTest,
                               public testing::WithParamInterface<BrokenFileCase> {};

TEST_P(BrokenSequenceFileTest, WarningNamesThePathAndALaterOpenRetries) {
    const BrokenFileCase& c = GetParam();
    SequenceFolder folder;
    switch (c.kind) {
    case BrokenFileCase::Missing:
        break;
    case BrokenFileCase::Folder:
        // A directory with the file's name exists but cannot be opened as a file, which separates
        // the open error from the not-found error.
        CreateDirectoryW(folder.File().c_str(), nullptr);
        break;
    case BrokenFileCase::BadLine:
        folder.Write("# comment\n845B E0100; Adobe-Japan1; CID+1481\n845B; broken\n");
        break;
    }
    devhost::Host& host = StartWithSettings({}, folder.File());
    HWND main = NewWindow();
    {
        devhost::ModalAnswerer answerer;
        answerer.Answer(L"Glyphwell", L"", IDOK);
        EXPECT_FALSE(Toggle(main));
        ASSERT_TRUE(answerer.WaitForSeen(1, 5000));
        const devhost::SeenModal seen = answerer.Seen()[0];
        EXPECT_EQ(seen.icon, static_cast<UINT>(MB_ICONWARNING));
        // rfind with position 0 can match only at the very start, so this is a prefix test.
        EXPECT_EQ(seen.text.rfind(c.textStart, 0), 0u) << devhost::Narrow(seen.text);
        EXPECT_NE(seen.text.find(folder.File()), std::wstring::npos) << "the path is named";
        if (c.lineText != nullptr) {
            EXPECT_NE(seen.text.find(c.lineText), std::wstring::npos) << devhost::Narrow(seen.text);
        }
    }
    EXPECT_TRUE(host.Bars(main).empty());
    EXPECT_EQ(CountMessages(host.Messages(), devhost::kMsgOpenCustomBar), 0u);

    // Mended, the file loads on the next open.
    RemoveDirectoryW(folder.File().c_str());
    folder.Write(SmallSequenceFile);
    // The host and the loaded plug-in are the same as before, so this shows that a failed load is
    // not remembered.
    ASSERT_TRUE(Toggle(main));
    EXPECT_EQ(ItemCount(List(main)), 3) << "the base alone and two sequences";
}

const BrokenFileCase BrokenFileCases[] = {
    {"Missing", BrokenFileCase::Missing, L"ファイルが見つかりませんでした。", nullptr},
    {"Unreadable", BrokenFileCase::Folder, L"ファイルのオープンに失敗しました。", nullptr},
    {"Malformed", BrokenFileCase::BadLine, L"ファイルの読み込み中にエラーが発生しました。",
     L"3行目"},
};
INSTANTIATE_TEST_SUITE_P(File, BrokenSequenceFileTest, testing::ValuesIn(BrokenFileCases),
                         [](const auto& param) { return std::string(param.param.name); });

} // namespace
} // namespace glyphwell::test
