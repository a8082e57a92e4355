// Custom bars, the host's commands and their hook, PreTranslateMessage, modal boxes, a thread per
// main window and screenshots.
#include "tests/windows/devhost/TestSupport.h"

#include "devhost/HostCore.h"

#include <commctrl.h>

#include <algorithm>
#include <fstream>
#include <vector>

namespace devhost::test {
namespace {

// Fixture shared by the bar tests. A test calls Start() before anything else, since host, main and
// view are used from then on. The helpers below act on main alone.
class Bars : public HostTest {
protected:
    // Runs the plug-in's command and pumps, so that notices the host posted while docking are
    // delivered before the test looks. The result is 0 both for no bar and for more than one, so a
    // nonzero id also proves that exactly one bar is open. The command is a toggle: a call while
    // the bar is open closes it and gives 0.
    UINT OpenBar() {
        host->OnCommand(main);
        host->Pump();
        const auto bars = host->Bars(main);
        return bars.size() == 1 ? bars[0].id : 0;
    }
    // Reads the check mark the plug-in reports for its command. The variable starts as FALSE, so
    // an answer that leaves it alone counts as unchecked.
    bool Checked() {
        BOOL checked = FALSE;
        EXPECT_TRUE(host->QueryStatus(main, &checked));
        return checked != FALSE;
    }
};

TEST_F(Bars, OpenDocksTheDialogInAContainerWithAFreshId) {
    Start();
    const UINT id = OpenBar();
    ASSERT_NE(id, 0u);
    const BarInfo bar = host->Bars(main)[0];
    EXPECT_TRUE(IsWindow(bar.container));
    EXPECT_EQ(GetParent(bar.container), main);
    EXPECT_EQ(GetParent(bar.dialog), bar.container);
    // The host's record and the plug-in's own idea of its dialog must be the same window, and the
    // parent chain is dialog, container, main window.
    EXPECT_EQ(bar.dialog, Probe<TestPluginBarDialogFn>("TestPlugin_BarDialog")(main));
    EXPECT_EQ(bar.title, L"Test bar");
    EXPECT_EQ(bar.side, 2);
    EXPECT_TRUE(Checked());
    // The last field is true for a message the host accepted; tests of refused or unknown messages
    // expect false there. Without a sequence mode the whole log must match, so a second open
    // message would fail the check.
    EXPECT_SEQUENCE(CheckMessages(
        host->Messages(), {{kMsgOpenCustomBar, 0, L"open side=2 title=Test bar", false, true}}));
    // After docking the host posts its notice for the new bar.
    EXPECT_SEQUENCE(CheckEvents(host->Events(), {{kEventBarNotice, false, id}}));
}

TEST_F(Bars, TheCloseButtonClosesTheBarWithItsNoticeAndAReopenGetsANewId) {
    Start();
    const UINT first = OpenBar();
    ASSERT_NE(first, 0u);
    HWND dialog = host->Bars(main)[0].dialog;
    // Clearing here makes the closing notice the first entry, which the checks on Events()[0] rely
    // on.
    host->ClearLog();
    host->CloseBarByUser(main, first, true);
    EXPECT_SEQUENCE(CheckEvents(host->Events(), {{kEventBarClosed, false, first}}));
    // A close by the user carries the open-at-startup flag. A close that the plug-in asked for
    // carries 0, as the next test shows, so the flags tell the two apart.
    EXPECT_EQ(host->Events()[0].noticeFlags, kNoticeOpenAtStartup);
    EXPECT_TRUE(host->Bars(main).empty());
    EXPECT_FALSE(IsWindow(dialog)); // the plug-in destroyed it on the notice
    EXPECT_FALSE(Checked());
    EXPECT_EQ(CountMessages(kMsgCloseCustomBar), 0u); // the plug-in need not answer

    const UINT second = OpenBar();
    EXPECT_NE(second, 0u);
    // An id is not handed out again after its bar has closed, so a late notice for the old bar
    // can't be mistaken for one about the new bar.
    EXPECT_NE(second, first);
}

TEST_F(Bars, ThePluginsCloseMessageRemovesTheBarAndTheNoticeFollows) {
    Start();
    const UINT id = OpenBar();
    ASSERT_NE(id, 0u);
    host->ClearLog();
    host->OnCommand(main); // the test plug-in toggles the bar off
    // The host drops the bar while the plug-in's message is handled, but its notice waits for the
    // message loop. That is why the state is checked once before Pump() and the events again after
    // it.
    EXPECT_TRUE(host->Bars(main).empty());
    EXPECT_EQ(CountEvents(kEventBarClosed), 0u); // not inside the plug-in's call
    host->Pump();
    EXPECT_SEQUENCE(CheckMessages(host->Messages(), {{kMsgCloseCustomBar, id, L"close id="}}));
    EXPECT_SEQUENCE(CheckEvents(host->Events(), {{kEventBarClosed, false, id}}));
    EXPECT_EQ(host->Events()[0].noticeFlags, 0);
    // Closing an id that is no longer open answers 0 and does no harm, so a plug-in may send its
    // close message twice.
    EXPECT_EQ(SendMessageW(main, kMsgCloseCustomBar, id, 0), 0); // gone already
}

// One docking edge: 0 is left, 1 top, 2 right and 3 bottom. The name becomes the last part of the
// test's name.
struct SideCase {
    int side;
    const char* name;
};

// GoogleTest finds this overload through the argument's namespace and prints the name in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const SideCase& c, std::ostream* out) {
    *out << c.name;
}

// Adds the parameter to the existing fixture, which keeps OpenBar() and the members of HostTest
// available to the parameterized tests.
class BarSide : public Bars, public ::testing::WithParamInterface<SideCase> {};

TEST_P(BarSide, DocksAtItsEdgeOfTheMainWindow) {
    Start();
    // The side has to be set before the command runs, because the plug-in passes it along when it
    // asks the host to open the bar.
    Probe<TestPluginSetSideFn>("TestPlugin_SetSide")(GetParam().side);
    ASSERT_NE(OpenBar(), 0u);
    const BarInfo bar = host->Bars(main)[0];
    EXPECT_EQ(bar.side, GetParam().side);
    // The client rectangle is cut down to the area left for the bar and the view. With a client
    // area 600 high, a status bar of 20 and a toolbar of 30, top becomes 30 and bottom 580. Only
    // heights are taken from the two window rectangles, so they need no conversion from screen
    // coordinates.
    RECT client;
    GetClientRect(main, &client);
    // The status bar keeps the bottom edge of the client area.
    RECT status;
    GetWindowRect(FindWindowExW(main, nullptr, STATUSCLASSNAMEW, nullptr), &status);
    client.bottom -= status.bottom - status.top;
    // The toolbar keeps the top edge.
    RECT toolbar;
    GetWindowRect(FindWindowExW(main, nullptr, TOOLBARCLASSNAMEW, nullptr), &toolbar);
    client.top += toolbar.bottom - toolbar.top;
    RECT place;
    GetWindowRect(bar.container, &place);
    // GetWindowRect answers in screen coordinates, while the expected edges are in the main
    // window's client coordinates. The count of 2 converts the rectangle as its two corner points.
    MapWindowPoints(nullptr, main, reinterpret_cast<POINT*>(&place), 2);
    // Only the edge the bar is docked to is compared. How wide or high the bar is remains the
    // host's choice.
    switch (GetParam().side) {
    case 0:
        EXPECT_EQ(place.left, 0);
        break;
    case 1:
        EXPECT_EQ(place.top, client.top);
        break;
    case 2:
        EXPECT_EQ(place.right, client.right);
        break;
    default:
        EXPECT_EQ(place.bottom, client.bottom);
        break;
    }
    // The view keeps the rest of the client area.
    RECT viewPlace;
    GetWindowRect(view, &viewPlace);
    MapWindowPoints(nullptr, main, reinterpret_cast<POINT*>(&viewPlace), 2);
    RECT overlap;
    // IntersectRect returns zero when the rectangles share no area. Right and bottom edges are
    // exclusive, so a view that merely touches the bar still passes.
    EXPECT_FALSE(IntersectRect(&overlap, &viewPlace, &place));
}

// The generator names the tests after the sides. GoogleTest requires such names to be unique and
// free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Sides, BarSide,
                         ::testing::Values(SideCase{0, "Left"}, SideCase{1, "Top"},
                                           SideCase{2, "Right"}, SideCase{3, "Bottom"}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(Bars, DraggingTheSplitterResizesTheBarAndTheViewTakesTheRest) {
    Start();
    ASSERT_NE(OpenBar(), 0u); // right side
    HWND container = host->Bars(main)[0].container;
    RECT before;
    GetWindowRect(container, &before);
    MapWindowPoints(nullptr, main, reinterpret_cast<POINT*>(&before), 2);
    // Any height within the bar will do; the middle keeps clear of the toolbar and the status bar.
    const int y = (before.top + before.bottom) / 2;
    const auto at = [y](int x) { return MAKELPARAM(x, y); };
    // The press lands two pixels left of the container, in the strip that belongs to the main
    // window itself, so the mouse messages go to main. With the container's left edge at 500, the
    // press is at 498 and the release at 438: the bar on the right grows by 60. Sent messages are
    // handled at once, so no pump is needed.
    SendMessageW(main, WM_LBUTTONDOWN, MK_LBUTTON, at(before.left - 2));
    SendMessageW(main, WM_MOUSEMOVE, MK_LBUTTON, at(before.left - 2 - 60));
    SendMessageW(main, WM_LBUTTONUP, 0, at(before.left - 2 - 60));
    RECT after;
    GetWindowRect(container, &after);
    EXPECT_EQ(after.right - after.left, before.right - before.left + 60);
    RECT viewPlace;
    GetWindowRect(view, &viewPlace);
    // Strictly less, because the strip for the splitter stays free between the view and the bar.
    EXPECT_LT(viewPlace.right, after.left);
}

TEST_F(Bars, AnOpenAtAnInvalidSideIsRefused) {
    Start();
    // 4 is the first number past the four valid sides. The refusal shows twice: OpenBar() finds no
    // bar, and the open message is logged as not accepted.
    Probe<TestPluginSetSideFn>("TestPlugin_SetSide")(4);
    EXPECT_EQ(OpenBar(), 0u);
    EXPECT_SEQUENCE(CheckMessages(host->Messages(),
                                  {{kMsgOpenCustomBar, 0, L"refused", false, false}},
                                  SequenceMode::Contained));
}

TEST_F(Bars, MovingReopensAtTheNewSideBeforeTheOldBarCloses) {
    Start();
    const UINT old = OpenBar();
    ASSERT_NE(old, 0u);
    HWND dialog = host->Bars(main)[0].dialog;
    host->ClearLog();
    // The plug-in opens a second bar for the same dialog on the left and then closes the first
    // one. The result is the new bar's id, and the pump below delivers the notices posted
    // meanwhile.
    const UINT moved = Probe<TestPluginMoveBarFn>("TestPlugin_MoveBar")(main, 0);
    ASSERT_NE(moved, 0u);
    host->Pump();
    EXPECT_NE(moved, old);
    const auto bars = host->Bars(main);
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_EQ(bars[0].id, moved);
    EXPECT_EQ(bars[0].side, 0);
    // The dialog must be the same window as before the move. A plug-in that destroyed its dialog
    // on any closing notice would lose it here, as the notice for the old bar arrives when the
    // dialog already sits in the new container.
    EXPECT_TRUE(IsWindow(dialog));
    EXPECT_EQ(GetParent(dialog), bars[0].container); // closing the old bar kept the dialog
    EXPECT_SEQUENCE(CheckMessages(host->Messages(),
                                  {{kMsgOpenCustomBar, 0, L"side=0"}, {kMsgCloseCustomBar, old}}));
    EXPECT_SEQUENCE(CheckEvents(host->Events(), {{kEventBarNotice, true, moved},
                                                 {kEventBarClosed, false, old},
                                                 {kEventBarNotice, true, moved}}));
    // The closing notice for the old id must not make the plug-in forget the new one.
    EXPECT_EQ(Probe<TestPluginBarIdFn>("TestPlugin_BarId")(main), moved);
}

TEST_F(Bars, ClosingTheWindowSendsTheNoticeWithOpenAtStartupBeforeItsEvent) {
    Start();
    const UINT id = OpenBar();
    ASSERT_NE(id, 0u);
    host->ClearLog();
    // No pump follows: both events are in the log when DestroyMainWindow returns, the bar's before
    // the window's, while the plug-in can still look up what belongs to that window.
    host->DestroyMainWindow(main);
    EXPECT_SEQUENCE(
        CheckEvents(host->Events(), {{kEventBarClosed, false, id}, {kEventMainClosing}}));
    // Closing the window counts like a close by the user, not like one the plug-in asked for: the
    // flag says that the bar was open.
    EXPECT_EQ(host->Events()[0].noticeFlags, kNoticeOpenAtStartup);
}

TEST_F(Bars, TheToolbarButtonFollowsThePluginAndGoesWithIt) {
    Start();
    HWND toolbar = FindWindowExW(main, nullptr, TOOLBARCLASSNAMEW, nullptr);
    ASSERT_NE(toolbar, nullptr);
    ASSERT_EQ(SendMessageW(toolbar, TB_BUTTONCOUNT, 0, 0), 1);
    ASSERT_NE(OpenBar(), 0u);
    // Sending the timer message directly runs the refresh now, so the test does not depend on real
    // time passing.
    SendMessageW(main, WM_TIMER, 1, 0); // the idle refresh
    EXPECT_NE(SendMessageW(toolbar, TB_ISBUTTONCHECKED, kMenuPluginCommand, 0), 0);
    host->RunHostCommand(main, kMenuPluginUnload);
    host->Pump();
    EXPECT_FALSE(host->PluginLoaded());
    EXPECT_FALSE(host->LastUnloadLeftModule()) << "the test plug-in released its hook";
    // The button goes with the refresh that follows the unload, so the timer message is sent once
    // more before counting.
    SendMessageW(main, WM_TIMER, 1, 0);
    EXPECT_EQ(SendMessageW(toolbar, TB_BUTTONCOUNT, 0, 0), 0);
}

TEST_F(Bars, AcceleratorsAreAnsweredAtTheBarsDialog) {
    Start();
    ASSERT_NE(OpenBar(), 0u);
    HWND dialog = host->Bars(main)[0].dialog;
    ACCEL table[16] = {};
    const int count = Probe<TestPluginAcceleratorsFn>("TestPlugin_Accelerators")(dialog, table, 16);
    ASSERT_GT(count, 0);
    const auto has = [&](BYTE flags, WORD key, WORD command) {
        // Only the modifier bits are compared, because fVirt can hold other flags as well, such as
        // FVIRTKEY. The flags must match exactly: Ctrl+Shift+Tab does not satisfy a search for
        // Ctrl+Tab.
        return std::any_of(table, table + count, [&](const ACCEL& a) {
            return (a.fVirt & (FALT | FCONTROL | FSHIFT)) == flags && a.key == key &&
                   a.cmd == command;
        });
    };
    EXPECT_TRUE(has(FCONTROL, VK_TAB, kCmdNextWindow));
    EXPECT_TRUE(has(FCONTROL | FSHIFT, VK_TAB, kCmdPreviousWindow));
    const auto messages = host->Messages();
    // Must stop the test when it fails: size() is unsigned, so size() - 2 below would wrap around
    // for a shorter log.
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages[messages.size() - 2].target, dialog);
    EXPECT_EQ(messages.back().message, kMsgGetAccelerators);
}

TEST_F(Bars, WithoutAcceleratorAnswersTheCountIsZero) {
    HostOptions options = IsolatedOptions();
    // Options are read when the host starts, so this has to be set before Start().
    options.answerAccelerators = false;
    Start(options);
    ASSERT_NE(OpenBar(), 0u);
    ACCEL table[4] = {};
    EXPECT_EQ(Probe<TestPluginAcceleratorsFn>("TestPlugin_Accelerators")(host->Bars(main)[0].dialog,
                                                                         table, 4),
              0);
}

TEST_F(Bars, TheMessageLoopOffersEachMessageToPreTranslate) {
    Start();
    ASSERT_NE(OpenBar(), 0u);
    HWND edit = GetDlgItem(host->Bars(main)[0].dialog, 100);
    ASSERT_NE(edit, nullptr);
    const size_t before = host->PreTranslateCalls();
    host->ClearLog();
    // Posted, not sent: a sent message goes straight to the window procedure and would miss the
    // message loop, where PreTranslateMessage gets its turn.
    PostMessageW(edit, WM_KEYDOWN, VK_ESCAPE, 0);
    host->Pump();
    EXPECT_GT(host->PreTranslateCalls(), before);
    EXPECT_EQ(Probe<TestPluginCountFn>("TestPlugin_Escapes")(), 1u);
    // The plug-in answers Escape by asking the host to run the command that focuses the view.
    // Other messages may surround it, hence the contained mode.
    EXPECT_SEQUENCE(CheckMessages(host->Messages(), {{kMsgRunCommand, kCmdFocusView}},
                                  SequenceMode::Contained));
}

// A command id and whether the plug-in's hook is expected to record it.
struct WatchCase {
    UINT command;
    bool watched;
};

void PrintTo(const WatchCase& c, std::ostream* out) {
    *out << c.command << (c.watched ? " watched" : " not watched");
}

class Watch : public Bars, public ::testing::WithParamInterface<WatchCase> {};

// As in Windows, a sent command (an accelerator's, the plug-in's HOSTMSG_RUN_COMMAND) reaches a
// WH_CALLWNDPROCRET hook, and a posted one (a menu's) does not, though the host handles it.
TEST_P(Watch, SentCommandsReachTheHookAndAPostedOneOnlyTheHost) {
    Start();
    ASSERT_NE(OpenBar(), 0u);
    auto seen = Probe<TestPluginWatchedFn>("TestPlugin_Watched");
    const UINT command = GetParam().command;
    UINT messages[8] = {};
    UINT ids[8] = {};
    host->PostHostCommand(main, command); // as the menu posts it
    host->Pump();
    // Checked before anything is sent, so that the two sent commands below account for the whole
    // count.
    EXPECT_EQ(seen(messages, ids, 8), 0u) << "the posted command passes the hook by";
    // For font slot commands there is a visible effect, which proves that the posted command was
    // really handled and not just lost. Command 8704, for example, selects slot 0.
    if (command >= kCmdFontSlotFirst && command <= kCmdFontSlotLast) {
        EXPECT_EQ(host->FontSlot(), command - kCmdFontSlotFirst) << "the host ran it";
    }
    host->RunHostCommand(main, command);            // WM_COMMAND, sent
    SendMessageW(main, kMsgRunCommand, command, 0); // the plug-in's way
    host->Pump();
    const size_t count = seen(messages, ids, 8);
    if (!GetParam().watched) {
        EXPECT_EQ(count, 0u);
        return;
    }
    // One entry for each way of sending, in the order sent. The count is asserted because the
    // lines below read both entries.
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(messages[0], static_cast<UINT>(WM_COMMAND));
    EXPECT_EQ(messages[1], kMsgRunCommand);
    EXPECT_TRUE(std::all_of(ids, ids + 2, [command](UINT id) { return id == command; }));
}

// The values sit on the borders of two ranges, 8704 to 8724 and 4736 to 4799: both ends of each
// are watched, and the neighbours 8703, 8725, 4735 and 4800 are not.
INSTANTIATE_TEST_SUITE_P(Ranges, Watch,
                         ::testing::Values(WatchCase{8704, true}, WatchCase{8724, true},
                                           WatchCase{4736, true}, WatchCase{4799, true},
                                           WatchCase{8725, false}, WatchCase{4800, false},
                                           WatchCase{8703, false}, WatchCase{4735, false}),
                         [](const auto& param) { return std::to_string(param.param.command); });

// --- Modal boxes -----------------------------------------------------------------------------

class Modal : public HostTest {};

TEST_F(Modal, PropertiesBoxIsAnsweredByCaptionAndText) {
    Start();
    ModalAnswerer answerer;
    // The rule has to exist before the box opens, because PlugInProc does not return until the box
    // is closed. The text is matched as a part: "properties" is found in "Test plug-in
    // properties".
    answerer.Answer(L"TestPlugin", L"properties", IDOK);
    EXPECT_EQ(host->PlugInProc(main, kProcShowProperties, 0, 0), 1);
    ASSERT_TRUE(answerer.WaitForSeen(1, 5000));
    const SeenModal seen = answerer.Seen()[0];
    EXPECT_EQ(seen.caption, L"TestPlugin");
    EXPECT_EQ(seen.text, L"Test plug-in properties");
    EXPECT_EQ(seen.icon, static_cast<UINT>(MB_ICONINFORMATION));
    EXPECT_TRUE(seen.answered);
}

TEST_F(Modal, ConfirmedUninstallDeletesTheSettingsAndUnloads) {
    Start();
    // Gives the plug-in a settings subkey, so that its absence after the uninstall proves a
    // deletion.
    host->StoreWriteDword(kPluginSettingsKey, L"TestPlugin", L"TargetMode", 1);
    ModalAnswerer answerer;
    answerer.Answer(L"TestPlugin", L"Uninstall", IDYES);
    EXPECT_TRUE(host->UninstallPlugin(main));
    EXPECT_FALSE(host->StoreSubkeyExists(kPluginSettingsKey, L"TestPlugin"));
    EXPECT_FALSE(host->PluginLoaded());
    EXPECT_SEQUENCE(CheckEvents(host->Events(), {{kEventPluginUnloading}}));
    ASSERT_EQ(answerer.Seen().size(), 1u);
    EXPECT_EQ(answerer.Seen()[0].icon, static_cast<UINT>(MB_ICONWARNING));
    // The box offers two buttons, so the user can decline.
    EXPECT_EQ(answerer.Seen()[0].buttons.size(), 2u);
}

TEST_F(Modal, DeclinedUninstallChangesNothing) {
    Start();
    // The stored value must survive the refusal, just as the plug-in must stay loaded.
    host->StoreWriteDword(kPluginSettingsKey, L"TestPlugin", L"TargetMode", 1);
    ModalAnswerer answerer;
    answerer.Answer(L"TestPlugin", L"Uninstall", IDNO);
    EXPECT_FALSE(host->UninstallPlugin(main));
    EXPECT_TRUE(host->StoreSubkeyExists(kPluginSettingsKey, L"TestPlugin"));
    EXPECT_TRUE(host->PluginLoaded());
}

TEST_F(Modal, TheDisplayFontDialogStoresTheFontAndSendsTheFontEvent) {
    Start();
    ModalAnswerer answerer;
    answerer.Handle(L"Font", [](HWND dialog) {
        // Pick another face in the face list (cmb1), then confirm.
        HWND faces = GetDlgItem(dialog, 0x470);
        // A start index of -1 searches the list from its beginning. Selecting an item by message
        // does not raise CBN_SELCHANGE, so the next call sends that notification by hand; without
        // it the dialog would not learn of the new face.
        SendMessageW(faces, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                     reinterpret_cast<LPARAM>(L"HanaMinA"));
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(0x470, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(faces));
        // Posted so that this action returns before the dialog handles OK and closes.
        PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    });
    host->RunHostCommand(main, kMenuChooseFont); // Host > Display font...
    ASSERT_TRUE(answerer.WaitForSeen(1, 5000));
    EXPECT_TRUE(answerer.Seen()[0].answered);
    EXPECT_SEQUENCE(CheckEvents(host->Events(), {{kEventFontChanged}}, SequenceMode::Contained));
    // The block is read back the way the plug-in would read it. The byte count goes in as the
    // capacity of the buffer.
    std::vector<uint8_t> block(kFontBlockSize);
    uint32_t size = kFontBlockSize;
    ProfileReadInfo info{};
    info.size = sizeof info;
    info.key = kConfigSettingsKey;
    info.subkey = L"Text";
    info.valueName = L"Cust";
    info.type = kStoreTypeBinary;
    info.buffer = block.data();
    info.byteCount = &size;
    ASSERT_EQ(SendMessageW(main, kMsgReadProfile, 0, reinterpret_cast<LPARAM>(&info)), 0);
    // Offset 28 is where lfFaceName starts in a LOGFONTW: five 4-byte numbers make 20, then come
    // eight single bytes. The font checked is the one at the start of the block.
    EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(block.data() + 28)), L"HanaMinA");
}

TEST(ModalAnswerer, ClosesABoxNoRuleMatchesAndRecordsIt) {
    ModalAnswerer answerer;
    answerer.Answer(L"Somebody else", L"", IDYES);
    // The only rule names another caption, so the box is closed with No and recorded as
    // unanswered. A box that stayed open would hang the test run.
    EXPECT_EQ(MessageBoxW(nullptr, L"Nobody expects this", L"Surprise", MB_YESNO | MB_ICONERROR),
              IDNO);
    ASSERT_TRUE(answerer.WaitForSeen(1, 5000));
    EXPECT_FALSE(answerer.Seen()[0].answered);
    EXPECT_EQ(answerer.Seen()[0].icon, static_cast<UINT>(MB_ICONERROR));
    EXPECT_FALSE(answerer.WaitForSeen(2, 100)); // bounded
}

TEST(ModalAnswerer, HandleRunsItsActionOnTheDialog) {
    ModalAnswerer answerer;
    // Handle picks the box by its caption and leaves the answer to the action, which here presses
    // OK.
    answerer.Handle(L"Custom", [](HWND dialog) { PostMessageW(dialog, WM_COMMAND, IDOK, 0); });
    EXPECT_EQ(MessageBoxW(nullptr, L"text", L"Custom", MB_OKCANCEL), IDOK);
}

// --- A thread per main window ----------------------------------------------------------------

// A host that opens and closes windows all day keeps nothing of the threads that have ended: the
// soak opens hundreds.
TEST(Threads, WindowsOpenedAndClosedLeaveNoHandlesBehind) {
    HostOptions options = IsolatedOptions();
    options.threadPerWindow = true;
    Host host(options);
    ASSERT_TRUE(host.LoadPlugin(TestPluginPath()));
    // The assertion inside leaves only this lambda, and it needs a lambda that returns nothing.
    const auto openAndClose = [&host](int count) {
        for (int i = 0; i < count; ++i) {
            HWND main = host.CreateMainWindow();
            ASSERT_NE(main, nullptr);
            host.DestroyMainWindow(main);
        }
    };
    // The first windows let one-time handles be created before the baseline is taken, so they are
    // not counted as leaks.
    openAndClose(5);
    const DWORD before = SampleResources().handles;
    openAndClose(40);
    // Threads of the last windows closed may not have ended yet on a busy machine: the count is
    // given a bounded while to settle, then held to one handle apart from that.
    DWORD after = SampleResources().handles;
    // Waits at most 100 times 100 ms, about ten seconds. One handle kept per window would add 40
    // to the baseline, far beyond the allowance of 2.
    for (int wait = 0; wait < 100 && after > before + 2; ++wait) {
        Sleep(100);
        after = SampleResources().handles;
    }
    EXPECT_LE(after, before + 2) << "a handle kept per window thread";
}

TEST(Threads, EachMainWindowRunsAndReceivesItsEventsOnItsOwnThread) {
    HostOptions options = IsolatedOptions();
    options.threadPerWindow = true;
    Host host(options);
    ASSERT_TRUE(host.LoadPlugin(TestPluginPath()));
    HWND first = host.CreateMainWindow();
    HWND second = host.CreateMainWindow();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const DWORD firstThread = GetWindowThreadProcessId(first, nullptr);
    const DWORD secondThread = GetWindowThreadProcessId(second, nullptr);
    EXPECT_NE(firstThread, secondThread);
    EXPECT_NE(firstThread, GetCurrentThreadId());
    const auto events = host.Events();
    // The first event is the load, followed by one creation event for each window in the order
    // they were created. Each creation event has to arrive on its own window's thread.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1].threadId, firstThread);
    EXPECT_EQ(events[2].threadId, secondThread);

    // Calls made from the test's thread have to reach a window that lives on another one, both for
    // setting the text and for reading it.
    host.SetText(second, L"\u845B\U000E0100");
    EXPECT_EQ(host.Text(second), L"\u845B\U000E0100");
    host.OnCommand(second);
    host.Pump();
    const auto bars = host.Bars(second);
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_EQ(GetWindowThreadProcessId(bars[0].container, nullptr), secondThread);
    EXPECT_TRUE(host.Bars(first).empty());
    // The plug-in's hook is on the second window's thread, where the host runs its commands.
    host.RunHostCommand(second, kCmdFontSlotFirst);
    UINT messages[4] = {};
    UINT ids[4] = {};
    EXPECT_EQ(Probe<TestPluginWatchedFn>("TestPlugin_Watched")(messages, ids, 4), 1u);
    EXPECT_EQ(ids[0], kCmdFontSlotFirst);
    // Its message loop offers messages to PreTranslateMessage too.
    const size_t before = host.PreTranslateCalls();
    // WM_NULL does nothing in the window itself, so the higher count can come from nothing but the
    // loop passing it on.
    PostMessageW(second, WM_NULL, 0, 0);
    host.Pump();
    EXPECT_GT(host.PreTranslateCalls(), before);

    host.ClearLog();
    host.DestroyMainWindow(second);
    const auto closing = host.Events();
    // The bar's closing notice is the first of the two, the window's own event the second.
    ASSERT_EQ(closing.size(), 2u);
    EXPECT_EQ(closing[1].event, kEventMainClosing);
    EXPECT_EQ(closing[1].threadId, secondThread);
    EXPECT_EQ(host.MainWindows().size(), 1u);
}

TEST(Threads, UnloadWaitsForACallThatAnotherWindowsThreadIsMaking) {
    HostOptions options = IsolatedOptions();
    options.threadPerWindow = true;
    Host host(options);
    ASSERT_TRUE(host.LoadPlugin(TestPluginPath()));
    HWND main = host.CreateMainWindow();
    ASSERT_NE(main, nullptr);
    // This is a function inside the plug-in's module, so it may be called only while the plug-in
    // is loaded. The last use is before UnloadPlugin().
    const auto calls = Probe<TestPluginCountFn>("TestPlugin_QueryStatusCalls");
    const size_t before = calls();
    // The window's thread asks QueryStatus for its toolbar button and stays inside for a while.
    Probe<TestPluginSetQueryStatusDelayFn>("TestPlugin_SetQueryStatusDelay")(800);
    const ULONGLONG deadline = GetTickCount64() + 5000;
    // Waits up to five seconds for the call count to rise, which tells that the window's thread
    // has entered the plug-in. The unload below then starts while that call is still held up by
    // the 800 ms delay.
    while (calls() == before && GetTickCount64() < deadline) {
        Sleep(5);
    }
    ASSERT_GT(calls(), before) << "the window's thread never asked QueryStatus";
    host.UnloadPlugin();
    EXPECT_FALSE(host.PluginLoaded());
    // The module went only after that call returned, and the window's thread lives on.
    EXPECT_FALSE(host.LastUnloadLeftModule());
    // The module is really gone from the process, not merely marked as unloaded by the host.
    EXPECT_EQ(GetModuleHandleW(L"DevHostTestPlugin.dll"), nullptr);
    host.SetText(main, L"still here");
    EXPECT_EQ(host.Text(main), L"still here");
}

TEST(Threads, NoOtherThreadCallsThePluginWhileItUnloads) {
    HostOptions options = IsolatedOptions();
    options.threadPerWindow = true;
    Host host(options);
    ASSERT_TRUE(host.LoadPlugin(TestPluginPath()));
    HWND main = host.CreateMainWindow();
    ASSERT_NE(main, nullptr);
    host.OnCommand(main);
    host.Pump();
    ASSERT_EQ(host.Bars(main).size(), 1u);
    // A reference of the test's own keeps the probes readable after the unload.
    HMODULE kept = LoadLibraryW(TestPluginPath().c_str());
    ASSERT_NE(kept, nullptr);
    // Event 0x800 closes the bar on the window's thread and then lingers past several ticks of
    // the toolbar's QueryStatus timer there: a plug-in that holds its lock while it sends to
    // other threads would deadlock with any call those threads made into it now.
    Probe<TestPluginSetUnloadDelayFn>("TestPlugin_SetUnloadDelay")(1000);
    host.UnloadPlugin();
    EXPECT_EQ(Probe<TestPluginCountFn>("TestPlugin_CallsDuringUnload")(), 0u);
    EXPECT_TRUE(host.Bars(main).empty());
    // Must come after the last probe, since this drops the reference that keeps the probes' code
    // mapped.
    FreeLibrary(kept);
}

// --- Screenshots -----------------------------------------------------------------------------

bool PngSize(const std::wstring& path, uint32_t* width, uint32_t* height) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    // A PNG starts with 8 signature bytes, then the first chunk's length (4) and type (4), so the
    // width is at byte 16 and the height at 20. The 24 bytes end right after the height, and a
    // shorter file is refused.
    unsigned char header[24] = {};
    DWORD read = 0;
    const bool ok = ReadFile(file, header, sizeof header, &read, nullptr) && read == 24;
    CloseHandle(file);
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!ok || !std::equal(signature, signature + 8, header)) {
        return false;
    }
    // PNG numbers have their highest byte first: 00 00 03 20 is 800. The bytes are widened to 32
    // unsigned bits before the shift, so a high first byte can't overflow a signed int.
    const auto big = [&header](int at) {
        return (uint32_t{header[at]} << 24) | (uint32_t{header[at + 1]} << 16) |
               (uint32_t{header[at + 2]} << 8) | header[at + 3];
    };
    *width = big(16);
    *height = big(20);
    return true;
}

TEST_F(Bars, ScreenshotSavesTheWindowAsAPng) {
    Start();
    host->SetText(main, L"\u845B\U000E0100 screenshot");
    ASSERT_NE(OpenBar(), 0u);
    const std::wstring path = TempFile(L"shot.png");
    std::wstring error;
    ASSERT_TRUE(host->Screenshot(main, path, &error)) << Narrow(error);
    uint32_t width = 0;
    uint32_t height = 0;
    ASSERT_TRUE(PngSize(path, &width, &height));
    RECT rect;
    // The picture includes the frame and the caption, so its size is compared with the window
    // rectangle and not with the client area.
    GetWindowRect(main, &rect);
    EXPECT_EQ(width, static_cast<uint32_t>(rect.right - rect.left));
    EXPECT_EQ(height, static_cast<uint32_t>(rect.bottom - rect.top));
    DeleteFileW(path.c_str());
}

} // namespace
} // namespace devhost::test
