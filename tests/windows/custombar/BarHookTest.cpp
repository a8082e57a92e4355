// The main-window hook's refreshes after the host's font-entry and configuration commands, and two
// windows on two threads that never touch each other's bar.
#include "BarHostFixture.h"

#include "devhost/FontBlock.h"

namespace glyphwell::test {
namespace {

using devhost::CheckMessages;

// A refresh asks the host for the target first.
size_t Refreshes(const std::vector<devhost::LoggedMessage>& log) {
    // The tests below compare this with exactly 1, which relies on a refresh asking for the state
    // once.
    return CountMessages(log, devhost::kMsgQueryState);
}

// How a command reaches the main window: sent, as accelerators and toolbars send it; posted to
// its queue, as a menu posts it; or as the plug-in's HOSTMSG_RUN_COMMAND.
enum class Delivery { SentCommand, PostedCommand, HostMessage };
// Tests loop over this list, so a new way of delivery must be added here as well as to the two
// switches.
constexpr Delivery Deliveries[] = {Delivery::SentCommand, Delivery::PostedCommand,
                                   Delivery::HostMessage};

const char* NameOf(Delivery delivery) {
    switch (delivery) {
    case Delivery::SentCommand:
        return "sent WM_COMMAND";
    case Delivery::PostedCommand:
        return "posted WM_COMMAND";
    case Delivery::HostMessage:
        return "HOSTMSG_RUN_COMMAND";
    }
    // Reached only by a value outside the enumerators.
    return "?";
}

// Brings a command to the main window in the chosen way and returns after the queue has been run.
void Deliver(devhost::Host& host, HWND main, UINT id, Delivery delivery) {
    switch (delivery) {
    case Delivery::SentCommand:
        host.RunHostCommand(main, id);
        break;
    case Delivery::PostedCommand:
        host.PostHostCommand(main, id);
        break;
    case Delivery::HostMessage:
        SendMessageW(main, devhost::kMsgRunCommand, id, 0);
        break;
    }
    // A posted command is handled only when the queue runs. Pumping after the other two as well
    // lets all three be judged at the same point.
    host.Pump();
}

struct CommandCase {
    UINT id;
    bool refreshes;
};

// BarHostTest already is a GoogleTest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class HookTest : public BarHostTest, public testing::WithParamInterface<CommandCase> {};

TEST_P(HookTest, WatchedCommandsRefreshOnceAfterTheHostHandledThem) {
    SKIP_WITHOUT_SEQUENCE_FILE();
    const CommandCase& c = GetParam();
    devhost::Host& host = StartWithSettings();
    HWND main = NewWindow();
    ASSERT_TRUE(Toggle(main));
    for (const Delivery delivery : Deliveries) {
        // Cleared for each delivery, so neither the opening of the bar nor the previous command
        // adds to the count.
        host.ClearLog();
        Deliver(host, main, c.id, delivery);
        EXPECT_EQ(Refreshes(host.Messages()), c.refreshes ? 1u : 0u)
            << c.id << " as " << NameOf(delivery);
    }
}

// The list follows the font entry that a command chooses, however the command comes: display
// entry 0 is HanaMinA, which has every sequence of 葛, and entry 1 IPAmj Mincho, which lacks
// U+E0100 and U+E0101, so with the covered sequences first the second item tells them apart.
TEST_F(BarHostTest, ListFollowsTheFontEntryChosenEitherWay) {
    SKIP_WITHOUT_SEQUENCE_FILE();
    devhost::Host& host = StartWithSettings();
    host.StoreWriteDword(PluginKey, Subkey, L"ImageFontMode", 0);
    host.StoreWriteDword(PluginKey, Subkey, L"AscendingHasGlyph", 1);
    std::vector<uint8_t> block = devhost::DefaultFontBlock();
    devhost::SetDisplayFont(&block, 0, devhost::MakeLogFont(L"HanaMinA", SHIFTJIS_CHARSET, -16));
    devhost::SetDisplayFont(&block, 1, devhost::MakeLogFont(L"IPAmjMincho", SHIFTJIS_CHARSET, -16));
    // Written before the window is created, so the window starts with these two fonts in its
    // configuration.
    host.StoreWriteBinary(devhost::kConfigSettingsKey, host.ConfigName(), L"Cust", block);
    HWND main = NewWindow();
    ASSERT_TRUE(Toggle(main));
    HWND list = List(main);
    ASSERT_GT(ItemCount(list), 2);
    ASSERT_EQ(Selector(list, 1), 0xE0100u) << "HanaMinA at entry 0";
    for (const Delivery delivery : Deliveries) {
        // Entry 1 is chosen and then entry 0 again, so each way of delivery starts from the same
        // list. Item 0 is the base alone; item 1 is the first covered selector, U+E0102 for IPAmj
        // Mincho and U+E0100 for HanaMinA.
        Deliver(host, main, 8705, delivery);
        EXPECT_EQ(Selector(list, 1), 0xE0102u) << "IPAmj Mincho chosen by " << NameOf(delivery);
        Deliver(host, main, 8704, delivery);
        EXPECT_EQ(Selector(list, 1), 0xE0100u) << "HanaMinA chosen by " << NameOf(delivery);
    }
}

// The rows are the two ends of each watched range and their outer neighbours: 8704 to 8724
// refresh, 8703 and 8725 do not; 4736 to 4799 refresh, 4735 and 4800 do not. The identifier
// becomes the test's name, so it may appear only once.
INSTANTIATE_TEST_SUITE_P(Commands, HookTest,
                         testing::Values(CommandCase{8704, true}, CommandCase{8724, true},
                                         CommandCase{4736, true}, CommandCase{4799, true},
                                         CommandCase{8725, false}, CommandCase{4800, false},
                                         CommandCase{8703, false}, CommandCase{4735, false}),
                         [](const auto& param) { return std::to_string(param.param.id); });

TEST_F(BarHostTest, WatchedCommandWithTheBarClosedDoesNothingAndReopeningRefreshesAgain) {
    SKIP_WITHOUT_SEQUENCE_FILE();
    devhost::Host& host = StartWithSettings();
    HWND main = NewWindow();
    ASSERT_TRUE(Toggle(main));
    // Toggle returns whether the bar is open afterwards, so false here means that it closed.
    ASSERT_FALSE(Toggle(main));
    host.ClearLog();
    host.RunHostCommand(main, 8704);
    host.Pump();
    EXPECT_EQ(Refreshes(host.Messages()), 0u);
    ASSERT_TRUE(Toggle(main));
    host.ClearLog();
    host.RunHostCommand(main, 4736);
    host.Pump();
    // A second hook left from the first opening would make this 2.
    EXPECT_EQ(Refreshes(host.Messages()), 1u) << "one hook, installed once";
}

TEST_F(BarHostTest, HostClosingTheBarReleasesTheHookAndTheNextOpenInstallsIt) {
    SKIP_WITHOUT_SEQUENCE_FILE();
    devhost::Host& host = StartWithSettings();
    HWND main = NewWindow();
    ASSERT_TRUE(Toggle(main));
    // Here the host closes the bar, not the plug-in's own command, so the hook has to be released
    // on that path too.
    host.CloseBarByUser(main, host.Bars(main)[0].id, false);
    host.Pump();
    ASSERT_TRUE(Toggle(main));
    host.ClearLog();
    // An identifier from inside the watched range, not one of its ends.
    host.RunHostCommand(main, 8710);
    host.Pump();
    EXPECT_EQ(Refreshes(host.Messages()), 1u);
}

TEST_F(BarHostTest, UnloadWithAnOpenBarLeavesNoHookBehind) {
    SKIP_WITHOUT_SEQUENCE_FILE();
    devhost::Host& host = StartWithSettings();
    HWND main = NewWindow();
    ASSERT_TRUE(Toggle(main));
    // The window goes first, with its bar still open, so the cleanup has to happen during its
    // destruction and before the unload.
    host.DestroyMainWindow(main);
    host.UnloadPlugin();
    EXPECT_FALSE(host.LastUnloadLeftModule()) << "a hook would keep the DLL mapped";
}

// Two main windows, each on its own thread with its own open bar.
class TwoThreadTest : public BarHostTest {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so the tests of this fixture need
        // no check of their own.
        if (RealSequenceFile().empty()) {
            GTEST_SKIP() << "no sequence file at " GLYPHWELL_SHARED_DIR "/data/IVD_Sequences.txt";
        }
        devhost::HostOptions options;
        options.threadPerWindow = true;
        StartWithSettings(options);
        m_first = NewWindow();
        m_second = NewWindow();
        // Checks the premise: on one shared thread these tests would show nothing about
        // separation.
        ASSERT_NE(GetWindowThreadProcessId(m_first, nullptr),
                  GetWindowThreadProcessId(m_second, nullptr));
        ASSERT_TRUE(Toggle(m_first));
        ASSERT_TRUE(Toggle(m_second));
        // Taken once both bars are open, as the state that ExpectSecondUntouched compares with.
        m_secondBar = m_host->Bars(m_second)[0];
    }

    // Nothing was sent to the other window, and its bar is as it was.
    void ExpectSecondUntouched() {
        // The log must have been cleared just before the action under test; otherwise the second
        // window's own opening would be found here.
        for (const auto& entry : m_host->Messages()) {
            EXPECT_NE(entry.target, m_second) << devhost::Describe(entry);
            EXPECT_NE(entry.target, m_secondBar.dialog) << devhost::Describe(entry);
        }
        EXPECT_TRUE(IsChecked(m_second));
        const auto bars = m_host->Bars(m_second);
        // Guards the indexing below. It leaves only this helper, and the calling test goes on.
        ASSERT_EQ(bars.size(), 1u);
        EXPECT_EQ(bars[0].id, m_secondBar.id);
        EXPECT_EQ(bars[0].dialog, m_secondBar.dialog);
    }

    HWND m_first = nullptr;
    HWND m_second = nullptr;
    devhost::BarInfo m_secondBar;
};

TEST_F(TwoThreadTest, TogglingOneLeavesTheOther) {
    m_host->ClearLog();
    EXPECT_FALSE(Toggle(m_first));
    ExpectSecondUntouched();
    // Closing and opening again are judged separately, each with a fresh log.
    m_host->ClearLog();
    EXPECT_TRUE(Toggle(m_first));
    ExpectSecondUntouched();
}

TEST_F(TwoThreadTest, TypingAndCommandsInOneRefreshOnlyItsOwnList) {
    // Remembered before the first window changes, because the log alone would not show a list that
    // was refilled without asking the host.
    const int secondItems = ItemCount(List(m_second));
    m_host->ClearLog();
    m_host->SetText(m_first, L"A");
    m_host->SetCaret(m_first, 0, 0);
    m_host->RunHostCommand(m_first, 8704);
    m_host->Pump();
    EXPECT_EQ(ItemCount(List(m_first)), 0) << "A has no registered sequence";
    // Makes sure that something was refreshed at all, so that the check of the second window is
    // not met by an idle plug-in.
    EXPECT_GT(Refreshes(m_host->Messages()), 0u);
    ExpectSecondUntouched();
    EXPECT_EQ(ItemCount(List(m_second)), secondItems);
}

TEST_F(TwoThreadTest, ClosingOneWindowLeavesTheOtherWorking) {
    m_host->ClearLog();
    m_host->DestroyMainWindow(m_first);
    m_host->Pump();
    ExpectSecondUntouched();
    m_host->ClearLog();
    // A different character from before, so the list must be filled on the remaining thread after
    // the other window is gone.
    m_host->SetText(m_second, L"\u8FBB"); // 辻
    m_host->Pump();
    EXPECT_GT(ItemCount(List(m_second)), 1) << "the other bar still follows its text";
}

} // namespace
} // namespace glyphwell::test
