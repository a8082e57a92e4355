// The real plug-in under a host that runs its windows on threads of their own and does more work
// inside the plug-in's own host messages: windows created, destroyed and given events while the
// plug-in waits for an answer, two properties dialogs at once, an unload while a window's thread
// does not pump, and a process that ends without the unload event. Nothing may hang (the host's
// watchdog ends the program with exit code 4 on a call that makes no progress) and nothing of a
// frame may be used after it is freed.
#include "../custombar/BarHostFixture.h"
#include "../properties/PropertiesDialogDriver.h"
#include "../tools/ProgramRun.h"

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace glyphwell::test {
namespace {

using namespace devhost;

constexpr DWORD HangTimeoutMs = 20000;
constexpr ULONGLONG WaitBoundMs = 20000;

const std::vector<std::string> KuzuVariants = {"845B E0100; Adobe-Japan1; CID+1481",
                                               "845B E0101; Adobe-Japan1; CID+7652"};

// Waits until done() holds or the bound passes, taking step between looks; the answer of the last
// look.
bool WaitStepping(const std::function<bool()>& done, ULONGLONG boundMs,
                  const std::function<void()>& step) {
    const ULONGLONG deadline = GetTickCount64() + boundMs;
    while (!done()) {
        if (GetTickCount64() > deadline) {
            return false;
        }
        step();
    }
    return true;
}

// Waits, polling, until done() holds or the bound passes.
bool WaitUntil(const std::function<bool()>& done, ULONGLONG boundMs = WaitBoundMs) {
    return WaitStepping(done, boundMs, [] { Sleep(10); });
}

// As WaitUntil, answering meanwhile what other threads send to this one's windows: for a wait on
// a window's thread inside a host message, which another thread's work may send to.
bool WaitAnswering(const std::function<bool()>& done, ULONGLONG boundMs = WaitBoundMs) {
    return WaitStepping(done, boundMs, [] { AnswerSentMessages(10); });
}

size_t CountEvents(const std::vector<LoggedEvent>& events, UINT bit) {
    size_t count = 0;
    for (const auto& event : events) {
        count += (event.event & bit) != 0 ? 1 : 0;
    }
    return count;
}

struct FoundDialog {
    std::wstring caption;
    HWND dialog = nullptr;
};

BOOL CALLBACK FindCaptionedDialog(HWND window, LPARAM parameter) {
    auto* found = reinterpret_cast<FoundDialog*>(parameter);
    wchar_t caption[128] = {};
    GetWindowTextW(window, caption, 128);
    if (IsWindowVisible(window) != FALSE && found->caption == caption) {
        found->dialog = window;
        return FALSE;
    }
    return TRUE;
}

// The visible properties dialog that the thread of main runs, or null.
HWND PropertiesDialogOf(HWND main) {
    FoundDialog found{PropertiesCaption, nullptr};
    EnumThreadWindows(GetWindowThreadProcessId(main, nullptr), FindCaptionedDialog,
                      reinterpret_cast<LPARAM>(&found));
    return found.dialog;
}

// The list's change notice as the bar's dialog receives it for a click on the check box of item,
// which checks it.
void SendCheckBoxChange(HWND list, int item) {
    NMLISTVIEW change{};
    change.hdr.hwndFrom = list;
    change.hdr.idFrom = 1029;
    change.hdr.code = LVN_ITEMCHANGED;
    change.iItem = item;
    change.uChanged = LVIF_STATE;
    change.uOldState = INDEXTOSTATEIMAGEMASK(1);
    change.uNewState = INDEXTOSTATEIMAGEMASK(2);
    SendMessageW(GetParent(list), WM_NOTIFY, 1029, reinterpret_cast<LPARAM>(&change));
}

// The windows of a test with their bars open, and the properties dialogs open on them, by window
// (null where none is open). A dialog's flag is set once the call that runs it has returned: the
// dialog and its controls are destroyed by then.
struct Scene {
    std::vector<HWND> windows;
    std::vector<HWND> dialogs;
    std::vector<std::shared_ptr<std::atomic<bool>>> dialogReturned;
};

class ThreadsAndReentryTest : public BarHostTest {
protected:
    void TearDown() override {
        CloseDialogs();
        BarHostTest::TearDown();
        if (!m_sequenceFile.empty()) {
            DeleteFileW(m_sequenceFile.c_str());
        }
    }

    // A host with the watchdog, windows on threads of their own when asked, a small sequence
    // file of the test's own and the plug-in loaded.
    Host& Start(bool threadPerWindow) {
        HostOptions options;
        options.threadPerWindow = threadPerWindow;
        options.hangTimeoutMs = HangTimeoutMs;
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        static int serial = 0;
        m_sequenceFile = std::wstring(temp) + L"glyphwell-threads-" +
                         std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++serial) +
                         L".txt";
        std::ofstream file(m_sequenceFile.c_str(), std::ios::binary);
        for (const auto& line : KuzuVariants) {
            file << line << "\n";
        }
        file.close();
        return StartWithSettings(options, m_sequenceFile);
    }

    // A window showing 葛 with its bar open and listing the base and both variants.
    HWND WindowWithOpenBar() {
        HWND main = NewWindow();
        EXPECT_TRUE(Toggle(main)) << "the bar did not open";
        EXPECT_EQ(ItemCount(List(main)), 3);
        return main;
    }

    // Windows with their bars open (on threads of their own, started so), and the properties
    // dialog open on each window whose index is in dialogsOn, each run from a thread of the
    // test's as the host's menu would run it; the thread ends when its dialog does. The dialogs
    // open one after the other, each painted before the next one starts: Wine's uniscribe, which
    // their edit controls lay their text out with, makes the cache of a font racily when two
    // threads make it at once, and its lock then stays held for good (the devhost's views avoid
    // the same race, TextView.cpp); two dialogs opening at once hung a run of this test so.
    void OpenScene(size_t windows, const std::vector<size_t>& dialogsOn) {
        for (size_t i = 0; i < windows; ++i) {
            m_scene.windows.push_back(WindowWithOpenBar());
            m_scene.dialogReturned.push_back(std::make_shared<std::atomic<bool>>(false));
        }
        m_scene.dialogs.assign(windows, nullptr);
        for (const size_t index : dialogsOn) {
            HWND main = m_scene.windows[index];
            m_dialogThreads.emplace_back([this, main, returned = m_scene.dialogReturned[index]] {
                m_host->PlugInProc(main, kProcShowProperties, 0, 0);
                *returned = true;
            });
            HWND& dialog = m_scene.dialogs[index];
            EXPECT_TRUE(WaitUntil([&] { return (dialog = PropertiesDialogOf(main)) != nullptr; }))
                << "the properties dialog of window " << index << " did not open";
            // Painted, its controls too, on its own thread before this returns.
            RedrawWindow(dialog, nullptr, nullptr,
                         RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        }
    }

    // True once no properties dialog of the scene is open any more (bounded).
    bool DialogsClosed() {
        return WaitUntil([&] {
            for (HWND main : m_scene.windows) {
                if (PropertiesDialogOf(main) != nullptr) {
                    return false;
                }
            }
            return true;
        });
    }

    // Cancels every dialog still open and waits for their threads.
    void CloseDialogs() {
        for (HWND main : m_scene.windows) {
            if (HWND open = PropertiesDialogOf(main); open != nullptr) {
                Press(open, IDCANCEL);
            }
        }
        for (std::thread& thread : m_dialogThreads) {
            thread.join();
        }
        m_dialogThreads.clear();
    }

    std::wstring m_sequenceFile;
    Scene m_scene;
    std::vector<std::thread> m_dialogThreads;
};

// What the plug-in is made to do so that it sends the message the host's work waits in.
enum class Trigger {
    OkInTheFirstWindowsDialog, // OK in the properties of window 0, which brings the bars up to date
    CheckInTheFirstWindowsList, // a check in window 0's list, which inserts its sequence
};

// The host's work inside one of the plug-in's host messages, with windows on threads of their own
// whose bars are open and some of whose properties dialogs are open. Afterwards nothing hung,
// every dialog has closed and every bar still lists 葛 and its two variants.
struct InsideMessageCase {
    const char* name;
    std::vector<size_t> dialogsOn; // the windows (of two) whose properties are open
    size_t hookedWindow;           // the window whose host message the work runs in
    UINT hookedMessage;
    Trigger trigger;
    // The work, on the thread that answers the message; false when something it asked failed.
    std::function<bool(Host&, const Scene&)> work;
    bool thirdWindowWorks = false; // the work opened a third window, whose bar must work
    std::wstring firstWindowText;  // what window 0 must hold afterwards; empty: not looked at
};

void PrintTo(const InsideMessageCase& reentry, std::ostream* out) {
    *out << reentry.name;
}

class InsideHostMessageTest : public ThreadsAndReentryTest,
                              public testing::WithParamInterface<InsideMessageCase> {};

TEST_P(InsideHostMessageTest, NothingHangsAndEveryBarStillWorks) {
    const InsideMessageCase& reentry = GetParam();
    Host& host = Start(true);
    OpenScene(2, reentry.dialogsOn);
    ASSERT_FALSE(HasFailure());
    std::atomic<bool> came{false};
    std::atomic<bool> acted{false};
    std::atomic<bool> workWent{false};
    host.RunInsideHostMessage(m_scene.windows[reentry.hookedWindow], reentry.hookedMessage, [&] {
        came = true;
        workWent = reentry.work(host, m_scene);
        acted = true;
    });
    HWND first = m_scene.windows[0];
    switch (reentry.trigger) {
    case Trigger::OkInTheFirstWindowsDialog:
        Press(m_scene.dialogs[0], IDOK);
        break;
    case Trigger::CheckInTheFirstWindowsList: {
        HWND list = List(first);
        host.RunOnWindowThread(first, [list] {
            SetFocus(list);
            SendCheckBoxChange(list, 1);
        });
        break;
    }
    }
    EXPECT_TRUE(WaitUntil([&] { return came.load(); })) << "the message did not come";
    // The work's own waits are bounded by the same bound, each.
    EXPECT_TRUE(WaitUntil([&] { return acted.load(); }, 3 * WaitBoundMs))
        << "the host's work inside the message did not end";
    EXPECT_TRUE(workWent.load()) << "the host's work inside the message failed";
    EXPECT_TRUE(DialogsClosed()) << "a properties dialog is still open";
    CloseDialogs();
    host.Pump();
    for (HWND main : m_scene.windows) {
        EXPECT_EQ(ItemCount(List(main)), 3);
    }
    if (reentry.thirdWindowWorks) {
        ASSERT_TRUE(WaitUntil([&] { return host.MainWindows().size() == 3; }));
        HWND third = host.MainWindows().back();
        host.SetText(third, Kuzu);
        EXPECT_TRUE(Toggle(third));
        EXPECT_EQ(ItemCount(List(third)), 3) << "the third window's bar works";
    }
    if (!reentry.firstWindowText.empty()) {
        EXPECT_EQ(host.Text(first), reentry.firstWindowText);
    }
    EXPECT_EQ(host.Hangs(), 0u);
}

// A window is created on a new thread while OK in window 0's properties brings window 1's bar up
// to date: inside the first question about window 1's caret that the refresh asks, a third
// window comes on a thread of its own, and once its creation has begun window 1's own thread asks
// the plug-in for its state, as a host does at any moment. The window comes once the properties
// call has returned: under Wine a user object made while another thread destroys a window (the
// dialog that OK closes) may be lost (devhost/HostCore.cpp), the new window's menu or view, say.
bool CreateAWindowAndAskTheState(Host& host, const Scene& scene) {
    if (!WaitAnswering([&] { return scene.dialogReturned[0]->load(); })) {
        return false;
    }
    const size_t created = CountEvents(host.Events(), kEventMainCreated);
    host.CreateMainWindowOnNewThread();
    if (!WaitAnswering([&] { return CountEvents(host.Events(), kEventMainCreated) > created; })) {
        return false;
    }
    Sleep(150);
    BOOL checked = FALSE;
    return host.QueryStatus(scene.windows[1], &checked) != FALSE;
}

// OK pressed in window 1's properties while window 0's OK brings its settings to window 1's bar.
bool PressOkInTheSecondDialog(Host&, const Scene& scene) {
    HWND dialog = scene.dialogs[1];
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
    return true;
}

// Inside the insertion of window 0's check: OK in window 1's properties, which stores the
// settings, and meanwhile a forced-refresh event for window 0.
bool StoreSettingsAndForceARefresh(Host& host, const Scene& scene) {
    Press(scene.dialogs[1], IDOK);
    Sleep(300);
    host.SendEvent(scene.windows[0], kEventConfigChanged);
    return true;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Reentry, InsideHostMessageTest,
    testing::Values(
        InsideMessageCase{"OkWhileAWindowIsBeingCreatedOnAnotherThread", {0}, 1, kMsgGetCaretPos,
                          Trigger::OkInTheFirstWindowsDialog, CreateAWindowAndAskTheState, true,
                          L""},
        InsideMessageCase{"OkInTwoPropertiesDialogsAtOnce", {0, 1}, 1, kMsgGetCaretPos,
                          Trigger::OkInTheFirstWindowsDialog, PressOkInTheSecondDialog, false,
                          L""},
        InsideMessageCase{"ForcedRefreshEventInsideTheInsertionWhileSettingsAreStored", {1}, 0,
                          kMsgInsertText, Trigger::CheckInTheFirstWindowsList,
                          StoreSettingsAndForceARefresh, false, Kuzu + L"\U000E0100"}),
    [](const auto& param) { return std::string(param.param.name); });
// clang-format on

// Blocks of many sizes, each filled with one byte, taken right after something was freed: they
// take its place, and a write into the freed object shows as a changed byte.
class FreedMemoryWitness {
public:
    void Fill() {
        for (size_t size = 16; size <= 1024; size += 8) {
            for (int copy = 0; copy < 16; ++copy) {
                auto block = std::make_unique<unsigned char[]>(size);
                std::memset(block.get(), Pattern, size);
                m_blocks.push_back({std::move(block), size});
            }
        }
    }
    // The blocks in which some byte changed.
    size_t Overwritten() const {
        size_t changed = 0;
        for (const auto& [block, size] : m_blocks) {
            for (size_t i = 0; i < size; ++i) {
                if (block[i] != Pattern) {
                    ++changed;
                    break;
                }
            }
        }
        return changed;
    }

private:
    static constexpr unsigned char Pattern = 0xA5;
    struct Block {
        std::unique_ptr<unsigned char[]> bytes;
        size_t size;
    };
    std::vector<Block> m_blocks;
};

// The host destroys the main window while it answers the insertion of the chosen sequence: the
// bar's notice and the window's closing event arrive inside the insertion.
TEST_F(ThreadsAndReentryTest, WindowDestroyedWhileTheHostInsertsTheSequence) {
    Host& host = Start(false);
    HWND main = WindowWithOpenBar();
    HWND list = List(main);
    ASSERT_EQ(Selector(list, 1), 0xE0100u);
    FreedMemoryWitness witness;
    bool destroyed = false;
    host.RunInsideHostMessage(main, kMsgInsertText, [&] {
        host.DestroyMainWindow(main);
        destroyed = IsWindow(main) == FALSE;
        witness.Fill();
    });
    // The list's change notice as the dialog's window procedure receives it for a click on the
    // check box of the first variant.
    FocusOn(list);
    SendCheckBoxChange(list, 1);
    host.Pump();
    EXPECT_TRUE(destroyed) << "the insertion did not reach the host";
    EXPECT_EQ(witness.Overwritten(), 0u) << "the plug-in wrote into memory it had freed";
    EXPECT_TRUE(host.MainWindows().empty());
    // The plug-in still works for a new window (whose bar the window's end left to open at
    // start-up).
    HWND next = NewWindow();
    EXPECT_TRUE(IsChecked(next));
    EXPECT_EQ(ItemCount(List(next)), 3);
    EXPECT_TRUE(host.DocumentViolations().empty());
}

BOOL CALLBACK FindPopupMenu(HWND window, LPARAM parameter) {
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (IsWindowVisible(window) != FALSE && lstrcmpW(name, L"#32768") == 0) {
        *reinterpret_cast<HWND*>(parameter) = window;
        return FALSE;
    }
    return TRUE;
}

// The properties item of the bar's context menu, whose modal dialog runs inside a message of the
// bar's own dialog: while it is open the host closes the window's frame (the closing event), and
// then OK is pressed with the target mode changed. The frame is gone from the maps, but the bar's
// message still holds it: OK's write goes to the window through the frame, which a freed frame
// (its memory taken by the witness's blocks) would send to no window at all.
TEST_F(ThreadsAndReentryTest, ContextMenuPropertiesWhileTheHostClosesTheFrame) {
    Host& host = Start(false);
    HWND main = WindowWithOpenBar();
    HWND bar = Dialog(main);
    const DWORD windowThread = GetWindowThreadProcessId(main, nullptr);
    // Picks the menu's only item with the keys, once the menu's own loop runs.
    std::thread picker([windowThread] {
        HWND menu = nullptr;
        WaitUntil([&] {
            EnumThreadWindows(windowThread, FindPopupMenu, reinterpret_cast<LPARAM>(&menu));
            return menu != nullptr;
        });
        Sleep(500);
        PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
        Sleep(200);
        PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0);
    });
    FreedMemoryWitness witness;
    std::atomic<bool> sawDialog{false};
    ModalAnswerer answerer;
    std::atomic<int> chosenMode{-1};
    answerer.Handle(PropertiesCaption, [&](HWND dialog) {
        sawDialog = true;
        const int modes = static_cast<int>(ComboItems(dialog, TargetCombo).size());
        const int mode = (Selection(dialog, TargetCombo) + 1) % (modes > 0 ? modes : 1);
        Select(dialog, TargetCombo, mode);
        chosenMode = mode;
        host.SendEvent(main, kEventMainClosing);
        witness.Fill();
        Press(dialog, IDOK);
    });
    SendMessageW(bar, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(List(main)), MAKELPARAM(10, 10));
    picker.join();
    host.Pump();
    EXPECT_TRUE(sawDialog.load()) << "the menu's item did not open the properties";
    EXPECT_TRUE(host.Bars(main).empty()) << "the closing closed the bar";
    EXPECT_EQ(witness.Overwritten(), 0u) << "the plug-in wrote into memory it had freed";
    DWORD storedMode = 0xFFFFFFFF;
    EXPECT_TRUE(host.StoreReadDword(PluginKey, Subkey, L"TargetMode", &storedMode));
    EXPECT_EQ(storedMode, static_cast<DWORD>(chosenMode.load()))
        << "OK's write did not reach the window: the frame it went through was freed";
    BOOL checked = FALSE;
    EXPECT_EQ(host.QueryStatus(main, &checked), FALSE) << "the window has no frame any more";
}

// The host's work inside a host message while a window on its own thread opens its bar at
// start-up (OpenStartup set). Afterwards both windows have their bars open and nothing hung.
struct StartupCase {
    const char* name;
    bool firstWindowBefore; // window 0 exists, its bar open, before the work is armed
    UINT hookedMessage;     // to any window, while window 1 (or 0) is created
    std::function<bool(Host&, const Scene&)> work;
    bool onlyPluginValuesRead; // every settings read in the log is one of the plug-in's values
};

void PrintTo(const StartupCase& startup, std::ostream* out) {
    *out << startup.name;
}

class StartupReentryTest : public ThreadsAndReentryTest,
                           public testing::WithParamInterface<StartupCase> {};

TEST_P(StartupReentryTest, BothWindowsOpenTheirBars) {
    const StartupCase& startup = GetParam();
    Host& host = Start(true);
    host.StoreWriteDword(PluginKey, Subkey, L"OpenStartup", 1);
    if (startup.firstWindowBefore) {
        m_scene.windows.push_back(NewWindow());
        ASSERT_TRUE(IsChecked(m_scene.windows[0])) << "the bar did not open at start-up";
    }
    std::atomic<bool> acted{false};
    std::atomic<bool> workWent{false};
    host.RunInsideHostMessage(nullptr, startup.hookedMessage, [&] {
        workWent = startup.work(host, m_scene);
        acted = true;
    });
    NewWindow();
    ASSERT_TRUE(WaitUntil([&] { return host.MainWindows().size() == 2; }));
    host.Pump();
    EXPECT_TRUE(acted.load()) << "the message did not come";
    EXPECT_TRUE(workWent.load()) << "the host's work inside the message failed";
    for (HWND main : host.MainWindows()) {
        EXPECT_TRUE(IsChecked(main));
    }
    if (startup.onlyPluginValuesRead) {
        for (const auto& entry : host.Messages()) {
            if (entry.message == kMsgReadProfile) {
                EXPECT_EQ(entry.detail.rfind(L"read key=7fffff30", 0), 0u)
                    << "only the plug-in's own values are read: the stored face needs no "
                       "display font";
            }
        }
    }
    EXPECT_EQ(host.Hangs(), 0u);
}

// While window 1's bar opens at its creation, the host gives window 0's thread an event.
bool EventForTheFirstWindow(Host& host, const Scene& scene) {
    host.SendEvent(scene.windows[0], kEventCaretMoved);
    return true;
}

// While the first frame reads the settings from the store, a second window is created on its own
// thread, and its bar opens meanwhile. It must open with the stored settings (the stored face,
// the stored file), not with the record as it is before any load.
bool CreateAWindowWhileTheSettingsAreRead(Host& host, const Scene&) {
    host.CreateMainWindowOnNewThread();
    return WaitUntil([&] { return CountMessages(host.Messages(), kMsgOpenCustomBar) > 0; }, 5000);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Reentry, StartupReentryTest,
    testing::Values(
        StartupCase{"EventForAnotherWindowWhileABarOpensAtCreation", true, kMsgOpenCustomBar,
                    EventForTheFirstWindow, false},
        StartupCase{"SecondWindowCreatedWhileTheFirstFrameLoadsTheSettings", false,
                    kMsgReadProfile, CreateAWindowWhileTheSettingsAreRead, true}),
    [](const auto& param) { return std::string(param.param.name); });
// clang-format on

// OK in window 0's properties, with the list arrangement changed, while window 1's bar opens at
// the window's creation, its host running the thread's queued messages before it answers the
// opening: the notice of the stored settings reaches the bar before it is open. Once open, the
// bar arranges its list as the store says.
TEST_F(ThreadsAndReentryTest, OkWhileABarOpensAtCreation) {
    Host& host = Start(true);
    OpenScene(1, {0});
    ASSERT_FALSE(HasFailure());
    host.StoreWriteDword(PluginKey, Subkey, L"OpenStartup", 1);
    HWND dialog = m_scene.dialogs[0];
    const int arrangements = static_cast<int>(ComboItems(dialog, ArrangeCombo).size());
    ASSERT_GT(arrangements, 1);
    std::atomic<bool> workWent{false};
    host.RunInsideHostMessage(nullptr, kMsgOpenCustomBar, [&] {
        Select(dialog, ArrangeCombo, (Selection(dialog, ArrangeCombo) + 1) % arrangements);
        Press(dialog, IDOK);
        if (!WaitAnswering([&] { return m_scene.dialogReturned[0]->load(); })) {
            return;
        }
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        workWent = true;
    });
    HWND second = NewWindow();
    host.Pump();
    ASSERT_TRUE(workWent.load()) << "OK did not come inside the bar's opening";
    ASSERT_TRUE(IsChecked(second)) << "the bar did not open at start-up";
    DWORD stored = 0xFFFFFFFF;
    ASSERT_TRUE(host.StoreReadDword(PluginKey, Subkey, L"IvsListArrange", &stored));
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(List(second), GWL_STYLE));
    EXPECT_EQ((style & LVS_ALIGNLEFT) != 0, stored == 0)
        << "the bar kept the arrangement it opened with, not the stored " << stored;
    EXPECT_EQ(host.Hangs(), 0u);
}

// The unload while a window's thread with an open bar does not pump for a while: the unload
// may not wait for it forever, and after it nothing of the plug-in's may run on that thread.
TEST_F(ThreadsAndReentryTest, UnloadWhileAWindowThreadDoesNotPump) {
    Host& host = Start(true);
    HWND busy = WindowWithOpenBar();
    HWND dialog = Dialog(busy);
    const HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<bool> blocked{false};
    std::thread blocker([&] {
        host.RunOnWindowThread(busy, [&] {
            blocked = true;
            WaitForSingleObject(release, 120000);
        });
    });
    ASSERT_TRUE(WaitUntil([&] { return blocked.load(); }));
    host.UnloadPlugin();
    const bool unloadedWhileBlocked = WaitForSingleObject(release, 0) == WAIT_TIMEOUT;
    SetEvent(release);
    blocker.join();
    host.RunOnWindowThread(busy, [] {});
    host.Pump();
    EXPECT_TRUE(unloadedWhileBlocked) << "the unload waited for the thread";
    EXPECT_FALSE(host.PluginLoaded());
    // Once the thread pumps again the bar closes itself there, through the host; until then its
    // dialog could still call the plug-in's code, which therefore stays mapped.
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_TRUE(host.Bars(busy).empty());
    EXPECT_TRUE(host.LastUnloadLeftModule());
    EXPECT_EQ(host.Hangs(), 0u);
    CloseHandle(release);
}

// The unload event while another window's thread is inside its own closing: the unload returns
// only once that thread has left the plug-in's code.
TEST_F(ThreadsAndReentryTest, UnloadWaitsForAClosingOnAnotherThread) {
    Host& host = Start(true);
    HWND closing = WindowWithOpenBar();
    std::atomic<bool> inside{false};
    std::atomic<bool> left{false};
    host.RunInsideHostMessage(closing, kMsgCloseCustomBar, [&] {
        inside = true;
        Sleep(1000);
        left = true;
    });
    // The closing event alone, so that the plug-in closes the open bar itself and waits for the
    // host's answer.
    std::thread closer([&] { host.SendEvent(closing, kEventMainClosing); });
    ASSERT_TRUE(WaitUntil([&] { return inside.load(); }));
    // A host that sends the unload event without waiting for the window's closing to return.
    using OnEventsExport = void(WINAPI*)(HWND, UINT, LPARAM);
    const auto onEvents = Export<OnEventsExport>("OnEvents");
    ASSERT_NE(onEvents, nullptr);
    onEvents(host.ViewOf(host.LoaderWindow()), kEventPluginUnloading, 0);
    EXPECT_TRUE(left.load()) << "the unload returned while the closing still ran";
    closer.join();
    EXPECT_EQ(host.Hangs(), 0u);
}

// A host that ends its process with the plug-in loaded and a bar open, without the unload event:
// nothing may pump, destroy windows or call the host during the exit.
TEST_F(ThreadsAndReentryTest, ExitWithoutTheUnloadEvent) {
    Start(false); // the sequence file and a store root of the test's own
    const std::wstring program = ProgramFolder() + L"GlyphwellDevHost.exe";
    const std::wstring arguments = L"--plugin " + Quoted(ProgramFolder() + L"Glyphwell.dll") +
                                   L" --store-root " + Quoted(m_storeRoot + L"\\exit") +
                                   L" --setting " + Quoted(L"SequencesFilePath=" + m_sequenceFile) +
                                   L" --setting OpenStartup=1 --exit-without-unload";
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const ProgramResult run = RunProgram(program, arguments, temp);
    EXPECT_EQ(run.exitCode, 0u) << run.err;
    EXPECT_EQ(run.err.find("dispatched during process exit"), std::string::npos) << run.err;
}

} // namespace
} // namespace glyphwell::test
