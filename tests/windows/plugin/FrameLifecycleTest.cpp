// How the host's events create, reach and destroy frames, and when the settings are loaded.
#include "PluginHostFixture.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace glyphwell::test {
namespace {

// The settings load reads these values, in this order.
const std::vector<std::wstring> SettingsReadOrder = {
    L"TargetMode",    L"IvsListArrange",    L"AscendingHasGlyph", L"FontImageSize",
    L"ImageFontMode", L"ImageFontFaceName", L"SequencesFilePath"};

// Each window's bar reads its own two values when it handles its first creation event.
const std::vector<std::wstring> BarReads = {L"OpenStartup", L"Position"};

// The reads of a first frame: the settings load, then its bar's values.
std::vector<std::wstring> FirstFrameReads() {
    // Seven settings and then two bar values, so a first frame makes nine reads in a fixed order.
    std::vector<std::wstring> reads = SettingsReadOrder;
    reads.insert(reads.end(), BarReads.begin(), BarReads.end());
    return reads;
}

using FrameLifecycleTest = PluginHostTest;

// QueryStatus answers TRUE exactly when the window has a frame.
bool HasFrame(devhost::Host& host, HWND main) {
    // The checked state is passed because the export takes a pointer to it; the answer here rests
    // on the return value alone.
    BOOL checked = 2;
    return host.QueryStatus(main, &checked) != FALSE;
}

// Version 5000 is paired with 4999 in the next test, so the two together pin the boundary. At 5000
// loading asks for the version once and reads no settings; the nine reads wait for the creation
// event of the first main window.
TEST_F(FrameLifecycleTest, CurrentHostGetsFramesOnlyFromCreationEvents) {
    devhost::HostOptions options;
    options.version = 5000;
    devhost::Host& host = StartHost(options);
    ASSERT_TRUE(LoadPlugin());
    EXPECT_EQ(CountMessages(host.Messages(), GetVersionMessage), 1u);
    EXPECT_TRUE(ProfileReads(host.Messages(), L"Glyphwell").empty()) << "no frame yet";

    HWND main = host.CreateMainWindow();
    EXPECT_TRUE(HasFrame(host, main));
    EXPECT_EQ(ProfileReads(host.Messages(), L"Glyphwell"), FirstFrameReads());
    // The message's target shows which frame did the reading, which the list of value names can't
    // tell.
    for (const auto& entry : host.Messages()) {
        if (entry.message == ReadProfileMessage) {
            EXPECT_EQ(entry.target, main) << "read through the new window's frame";
        }
    }
}

// One below the boundary, the load event itself makes a frame, so the nine reads are in the log
// before the test creates a window.
TEST_F(FrameLifecycleTest, OldHostGetsAFrameForTheLoadingWindowAtOnce) {
    devhost::HostOptions options;
    options.version = 4999;
    devhost::Host& host = StartHost(options);
    ASSERT_TRUE(LoadPlugin());
    EXPECT_EQ(ProfileReads(host.Messages(), L"Glyphwell"), FirstFrameReads());
    ASSERT_FALSE(host.Events().empty());
    // The test did not create the loading window, so its handle comes from the first logged event:
    // the parent of that event's view.
    HWND loadingMain = GetParent(host.Events().front().view);
    for (const auto& entry : host.Messages()) {
        if (entry.message == ReadProfileMessage) {
            EXPECT_EQ(entry.target, loadingMain) << "read through the loading window's frame";
        }
    }

    // Emptying the log leaves just the second window's reads for the comparison below: two bar
    // values instead of nine.
    host.ClearLog();
    HWND main = host.CreateMainWindow();
    EXPECT_TRUE(HasFrame(host, main));
    EXPECT_EQ(ProfileReads(host.Messages(), L"Glyphwell"), BarReads) << "loaded only once";
}

// Destroying the one window with a frame empties the registry while the plug-in stays loaded. The
// next window therefore makes all nine reads again, not just its bar's two.
TEST_F(FrameLifecycleTest, LastWindowGoneAndNewOneLoadsTheSettingsAgain) {
    devhost::Host& host = StartHost();
    ASSERT_TRUE(LoadPlugin());
    HWND first = host.CreateMainWindow();
    host.DestroyMainWindow(first);
    host.ClearLog();
    host.CreateMainWindow();
    EXPECT_EQ(ProfileReads(host.Messages(), L"Glyphwell"), FirstFrameReads())
        << "an empty registry makes the next frame the first one again";
}

TEST_F(FrameLifecycleTest, SettingsRecordsAskForTheRightTypesAndSizes) {
    devhost::Host& host = StartHost();
    ASSERT_TRUE(LoadPlugin());
    host.CreateMainWindow();
    std::vector<std::wstring> details;
    // Reads under other keys are passed over, so the list below holds just the values stored under
    // the plug-in's own key.
    for (const auto& entry : host.Messages()) {
        if (entry.message == ReadProfileMessage &&
            entry.detail.find(L"key=7fffff30") != std::wstring::npos) {
            EXPECT_TRUE(entry.recordValid) << std::string(entry.detail.begin(), entry.detail.end());
            EXPECT_EQ(entry.wParam, 0u);
            // The cut drops the host's remark about a missing value. Where the remark is absent,
            // find gives npos and substr keeps the whole text.
            details.push_back(entry.detail.substr(0, entry.detail.find(L" nothing stored yet")));
        }
    }
    // The vectors are compared element by element, so a changed order fails as surely as a wrong
    // type or size.
    const std::wstring prefix = L"read key=7fffff30 subkey=Glyphwell name=";
    const std::vector<std::wstring> expected = {
        prefix + L"TargetMode type=4 size=4", prefix + L"IvsListArrange type=4 size=4",
        prefix + L"AscendingHasGlyph type=4 size=4", prefix + L"FontImageSize type=4 size=4",
        prefix + L"ImageFontMode type=4 size=4", prefix + L"ImageFontFaceName type=1 size=64",
        // Room for the longest path Windows opens.
        prefix + L"SequencesFilePath type=1 size=65536", prefix + L"OpenStartup type=4 size=4",
        prefix + L"Position type=4 size=4"};
    EXPECT_EQ(details, expected);
}

// With two dots in the name, cutting at the first gives My, while cutting at the last would give
// My.Glyph. The second check shows that the usual name is not built in.
TEST_F(FrameLifecycleTest, SubkeyIsTheFileNameUpToItsFirstDot) {
    devhost::Host& host = StartHost();
    ASSERT_TRUE(LoadPluginAs(L"My.Glyph.dll"));
    host.CreateMainWindow();
    EXPECT_EQ(ProfileReads(host.Messages(), L"My"), FirstFrameReads());
    EXPECT_TRUE(ProfileReads(host.Messages(), L"Glyphwell").empty());
}

TEST_F(FrameLifecycleTest, SecondWindowDoesNotReloadTheSettings) {
    devhost::Host& host = StartHost();
    ASSERT_TRUE(LoadPlugin());
    HWND first = host.CreateMainWindow();
    HWND second = host.CreateMainWindow();
    // Two windows make 7 + 2 + 2 = 11 reads: one settings load and two bars.
    std::vector<std::wstring> reads = FirstFrameReads();
    reads.insert(reads.end(), BarReads.begin(), BarReads.end());
    EXPECT_EQ(ProfileReads(host.Messages(), L"Glyphwell"), reads) << "one load";
    EXPECT_TRUE(HasFrame(host, first));
    EXPECT_TRUE(HasFrame(host, second));
}

// The same 11 reads are expected as with two windows on one thread, so the first-frame state has
// to be shared by the threads and not kept for each of them.
TEST_F(FrameLifecycleTest, WindowsOnTwoThreadsEachGetAFrameAndOneSettingsLoad) {
    devhost::HostOptions options;
    options.threadPerWindow = true;
    devhost::Host& host = StartHost(options);
    ASSERT_TRUE(LoadPlugin());
    HWND first = host.CreateMainWindow();
    HWND second = host.CreateMainWindow();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Confirms the premise: without two different threads the checks below would only repeat the
    // single-thread test.
    EXPECT_NE(GetWindowThreadProcessId(first, nullptr), GetWindowThreadProcessId(second, nullptr));
    std::vector<std::wstring> reads = FirstFrameReads();
    reads.insert(reads.end(), BarReads.begin(), BarReads.end());
    EXPECT_EQ(ProfileReads(host.Messages(), L"Glyphwell"), reads);
    EXPECT_TRUE(HasFrame(host, first));
    EXPECT_TRUE(HasFrame(host, second));
    // The first window's frame goes away on its own thread, and the second window's must stay.
    host.DestroyMainWindow(first);
    EXPECT_TRUE(HasFrame(host, second));
}

TEST_F(FrameLifecycleTest, CreationEventWithOtherBitsTakesTheCreationPath) {
    devhost::Host& host = StartHost();
    ASSERT_TRUE(LoadPlugin());
    // This window keeps one frame registered. Without it, removing the other frame would empty the
    // registry, and the creation event below would cause nine reads instead of two.
    HWND keeper = host.CreateMainWindow();
    HWND main = host.CreateMainWindow();
    // The event is sent while the window itself stays alive, so the same window can receive a
    // creation event again.
    host.SendEvent(main, 0x20000);
    ASSERT_FALSE(HasFrame(host, main)) << "the destroy event removed the frame";
    host.ClearLog();
    // The bits combine to 0x10210, so a plug-in that compared the whole value with 0x10000 would
    // miss the creation.
    host.SendEvent(main, 0x10000 | 0x10 | 0x200);
    EXPECT_TRUE(HasFrame(host, main));
    EXPECT_TRUE(HasFrame(host, keeper));
    EXPECT_EQ(ProfileReads(host.Messages(), L"Glyphwell"), BarReads)
        << "another frame is registered, so no settings load";
}

TEST_F(FrameLifecycleTest, UnloadEventDestroysEveryFrame) {
    devhost::Host& host = StartHost();
    ASSERT_TRUE(LoadPlugin());
    HWND first = host.CreateMainWindow();
    HWND second = host.CreateMainWindow();
    // The event goes through the first window's view alone, yet the second window must lose its
    // frame too.
    host.SendEvent(first, 0x800);
    EXPECT_FALSE(HasFrame(host, first));
    EXPECT_FALSE(HasFrame(host, second));
    // The second window still exists, so the 0 comes from the missing frame and not from a dead
    // window.
    EXPECT_EQ(host.PlugInProc(second, 0x900, 0, 0), 0) << "frame codes find no frame";
    EXPECT_EQ(host.PlugInProc(second, 0x903, 0, 0), 10) << "frame-independent codes still answer";

    // Without the map, a creation event makes no frame.
    host.ClearLog();
    // The window is real and its creation event arrives, but after the unload event there is no
    // map to put a frame in.
    HWND third = host.CreateMainWindow();
    EXPECT_FALSE(HasFrame(host, third));
    EXPECT_TRUE(ProfileReads(host.Messages(), L"Glyphwell").empty());
}

TEST_F(FrameLifecycleTest, EventsForAWindowWithoutAFrameAreDropped) {
    devhost::Host& host = StartHost();
    ASSERT_TRUE(LoadPlugin());
    // Keeps the map and the registry from being empty, so the events below are dropped because
    // their own window has no frame, not because no frame exists at all.
    HWND keeper = host.CreateMainWindow();
    HWND main = host.CreateMainWindow();
    host.SendEvent(main, 0x20000);
    host.ClearLog();
    // The log was emptied just before, so a message sent by any of these three calls would show.
    // They cover combined event bits, a second destroy event and a command.
    host.SendEvent(main, 0x10 | 0x20 | 0x200);
    host.SendEvent(main, 0x20000);
    host.OnCommand(main);
    EXPECT_TRUE(host.Messages().empty()) << "nothing was sent to the host";
    EXPECT_FALSE(HasFrame(host, main));
    EXPECT_TRUE(HasFrame(host, keeper));
}

// The exports called directly with the views of host main windows, as the host would call them,
// so that a test can watch a main window before the plug-in's first event for it.
class DirectPluginTest : public PluginHostTest {
protected:
    using OnEventsFn = void(WINAPI*)(HWND, UINT, LPARAM);

    // The order matters. The unload event needs the DLL and a live host window, so it comes before
    // FreeLibrary; the window procedures are restored next, and the base fixture comes last
    // because the first step uses m_host. After UnloadDirect both pointers are null and the first
    // block is skipped.
    void TearDown() override {
        if (m_module != nullptr) {
            if (m_onEvents != nullptr && !m_host->MainWindows().empty()) {
                m_onEvents(m_host->ViewOf(m_host->MainWindows().front()), 0x800, 0);
            }
            FreeLibrary(m_module);
        }
        for (HWND window : m_windows) {
            RemoveSubclass(window);
        }
        m_windows.clear();
        PluginHostTest::TearDown();
    }

    // Loads a copy from a folder named after the process id, so test programs running at the same
    // time don't share a file. A folder that already exists does no harm, and the copy overwrites
    // an older one, which Windows refuses while that DLL is still loaded. Call UnloadDirect before
    // loading again.
    bool LoadDirect() {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        m_folder =
            std::wstring(temp) + L"glyphwell-direct-" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(m_folder.c_str(), nullptr);
        m_pluginPath = m_folder + L"\\Glyphwell.dll";
        if (!CopyFileW((ProgramFolder() + L"Glyphwell.dll").c_str(), m_pluginPath.c_str(), FALSE)) {
            return false;
        }
        m_module = LoadLibraryW(m_pluginPath.c_str());
        // Ends up null both when the DLL does not load and when the export is missing, so one
        // check below covers both.
        m_onEvents = m_module != nullptr ? reinterpret_cast<OnEventsFn>(reinterpret_cast<void*>(
                                               GetProcAddress(m_module, "OnEvents")))
                                         : nullptr;
        return m_onEvents != nullptr;
    }

    // A host main window; no event is sent for it, since the host has no plug-in loaded.
    HWND NewWindow() { return m_host->CreateMainWindow(); }

    // Calls action, once, when the plug-in first asks main for a settings value: a call back
    // into the exports while the plug-in holds its locks.
    void OnFirstProfileRead(HWND main, std::function<void()> action) {
        // The action is static because a window procedure has no object to reach it through. One
        // action can wait at a time, and a second call replaces it.
        s_onProfileRead = std::move(action);
        Subclass(main, WatchingMain);
        m_windows.push_back(main);
    }

    // A host answering version, a window to load through and a main window, the DLL loaded and
    // the log empty; no event sent yet.
    [[nodiscard]] bool StartWithTwoWindows(UINT version, HWND* loading, HWND* main) {
        devhost::HostOptions options;
        options.version = version;
        StartHost(options);
        *loading = NewWindow();
        *main = NewWindow();
        // The windows come before the DLL, so the plug-in can't see them being created. On false
        // the caller must stop, since Event calls through m_onEvents.
        if (*loading == nullptr || *main == nullptr || !LoadDirect()) {
            return false;
        }
        m_host->ClearLog();
        return true;
    }

    // The plug-in receives the view, not the main window, as it would from the host. Needs a
    // successful LoadDirect.
    void Event(HWND main, UINT event) { m_onEvents(m_host->ViewOf(main), event, 0); }

    // OnEvents with a window that is not a host's view.
    void OnEventsOf(HWND view, UINT event) { m_onEvents(view, event, 0); }

    // Event 0x800 through the first main window, then the DLL is freed.
    void UnloadDirect() {
        if (m_onEvents != nullptr && !m_host->MainWindows().empty()) {
            m_onEvents(m_host->ViewOf(m_host->MainWindows().front()), 0x800, 0);
        }
        if (m_module != nullptr) {
            FreeLibrary(m_module);
        }
        // Clearing both pointers keeps TearDown from sending the unload event through freed code
        // and from freeing the DLL a second time.
        m_module = nullptr;
        m_onEvents = nullptr;
    }

    // Asks the loaded DLL, so it must not be called before LoadDirect or after UnloadDirect: the
    // looked-up address is called without a null check.
    bool HasFrame(HWND main) {
        using QueryStatusFn = BOOL(WINAPI*)(HWND, BOOL*);
        auto query = reinterpret_cast<QueryStatusFn>(
            reinterpret_cast<void*>(GetProcAddress(m_module, "QueryStatus")));
        BOOL checked = 0;
        return query(m_host->ViewOf(main), &checked) != FALSE;
    }

    LRESULT PlugInProc(HWND main, UINT code) {
        using PlugInProcFn = LRESULT(WINAPI*)(HWND, UINT, WPARAM, LPARAM);
        auto proc = reinterpret_cast<PlugInProcFn>(
            reinterpret_cast<void*>(GetProcAddress(m_module, "PlugInProc")));
        return proc(m_host->ViewOf(main), code, 0, 0);
    }

private:
    // Call this once for a window. A second call would store the watching procedure as its own
    // predecessor, and it would then call itself without end.
    static void Subclass(HWND window, WNDPROC procedure) {
        auto previous = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure)));
        SetPropW(window, L"GlyphwellTestPrevious", reinterpret_cast<HANDLE>(previous));
    }
    static LRESULT CALLBACK WatchingMain(HWND main, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == ReadProfileMessage && s_onProfileRead) {
            // The action is taken out before it runs, so settings reads that it causes itself
            // don't start it again. It runs before the message is passed on, while the plug-in
            // still waits for its first value.
            std::exchange(s_onProfileRead, nullptr)();
        }
        auto previous = reinterpret_cast<WNDPROC>(GetPropW(main, L"GlyphwellTestPrevious"));
        return CallWindowProcW(previous, main, message, wParam, lParam);
    }
    static void RemoveSubclass(HWND view) {
        // A window may have been destroyed before teardown, and then there is no procedure left to
        // restore.
        if (IsWindow(view)) {
            auto previous = reinterpret_cast<WNDPROC>(GetPropW(view, L"GlyphwellTestPrevious"));
            SetWindowLongPtrW(view, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
            RemovePropW(view, L"GlyphwellTestPrevious");
        }
    }

    static inline std::function<void()> s_onProfileRead;

    HMODULE m_module = nullptr;
    OnEventsFn m_onEvents = nullptr;
    std::vector<HWND> m_windows; // subclassed main windows
};

// The settings load runs under FrameMapLock, FrameRegistryLock and SettingsLock. A host that
// calls back into the exports meanwhile re-enters only FrameMapLock, which its holder may.
TEST_F(DirectPluginTest, ExportsCalledBackDuringTheFirstSettingsLoad) {
    HWND loading = nullptr;
    HWND main = nullptr;
    ASSERT_TRUE(StartWithTwoWindows(11000, &loading, &main));
    // The load event creates the map. At version 11000 it makes no frame, so the creation event
    // below makes the first one.
    Event(loading, 0x400);
    // Starts at a value that neither outcome gives, 1 with a frame or 0 without, so an action that
    // never ran fails the check.
    LRESULT answer = -1;
    bool framed = false;
    OnFirstProfileRead(main, [&] {
        answer = PlugInProc(main, 0x900);
        framed = HasFrame(main);
    });
    // The event is handled before this call returns, and the action runs inside it, so the local
    // variables it captured by reference are still alive.
    Event(main, 0x10000);
    EXPECT_EQ(answer, 1) << "the frame is in the map while it loads the settings";
    EXPECT_TRUE(framed);
    // Nine reads and no more: the calls back into the exports must not start a second load.
    EXPECT_EQ(ProfileReads(m_host->Messages(), L"Glyphwell"), FirstFrameReads());
}

// A view without a parent names no main window. A frame for it would use up the first-frame
// notice, which stops at its window check, and the settings would never load this session.
TEST_F(DirectPluginTest, ViewWithoutAMainWindowMakesNoFrameAndTheNextWindowLoadsTheSettings) {
    const struct {
        const char* name;
        UINT version;
        UINT event; // sent with the parentless view
    } cases[] = {
        {"creation event", 11000, 0x10000},
        {"an old host's load event", 4999, 0x400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND loading = nullptr;
        HWND main = nullptr;
        ASSERT_TRUE(StartWithTwoWindows(c.version, &loading, &main));
        HWND orphan = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                                      nullptr, nullptr, nullptr);
        ASSERT_NE(orphan, nullptr);
        // The creation case needs a map first, so a proper window sends the load event. In the
        // old-host case the parentless view itself carries the load event, and sending it here as
        // well would hide what is tested.
        if (c.event != 0x400) {
            Event(loading, 0x400);
        }
        OnEventsOf(orphan, c.event);
        // Drops what the parentless view caused, so the nine reads can come only from the real
        // window's creation event.
        m_host->ClearLog();
        Event(main, 0x10000);
        EXPECT_TRUE(HasFrame(main));
        EXPECT_EQ(ProfileReads(m_host->Messages(), L"Glyphwell"), FirstFrameReads())
            << "the first real window loads the settings";
        DestroyWindow(orphan);
        // Frees the DLL so that the next case can overwrite the copy and starts with fresh plug-in
        // state.
        UnloadDirect();
    }
}

// Exports before the load event: the DLL is loaded directly, without a host.
TEST(ExportsBeforeLoadTest, DoNothingBeforeTheLoadEvent) {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder =
        std::wstring(temp) + L"glyphwell-before-load-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring path = folder + L"\\Glyphwell.dll";
    ASSERT_TRUE(CopyFileW((ProgramFolder() + L"Glyphwell.dll").c_str(), path.c_str(), FALSE));
    HMODULE module = LoadLibraryW(path.c_str());
    ASSERT_NE(module, nullptr);
    using QueryStatusFn = BOOL(WINAPI*)(HWND, BOOL*);
    using PlugInProcFn = LRESULT(WINAPI*)(HWND, UINT, WPARAM, LPARAM);
    using OnEventsFn = void(WINAPI*)(HWND, UINT, LPARAM);
    auto address = [module](const char* name) {
        return reinterpret_cast<void*>(GetProcAddress(module, name));
    };
    auto queryStatus = reinterpret_cast<QueryStatusFn>(address("QueryStatus"));
    auto plugInProc = reinterpret_cast<PlugInProcFn>(address("PlugInProc"));
    auto onEvents = reinterpret_cast<OnEventsFn>(address("OnEvents"));
    ASSERT_TRUE(queryStatus && plugInProc && onEvents);

    // The view gets a real parent, so a missing frame below is due to the missing map and not to a
    // view without a main window.
    HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                  nullptr, nullptr);
    HWND view =
        CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 5, 5, parent, nullptr, nullptr, nullptr);
    onEvents(view, 0x10000, 0); // no map yet: no frame
    // The 7 is neither TRUE nor FALSE, so a write of either one would show.
    BOOL checked = 7;
    EXPECT_EQ(queryStatus(view, &checked), FALSE);
    EXPECT_EQ(checked, 7) << "nothing is written without a frame";
    // These three codes answer 0 without a frame, while the two after them must answer even before
    // the load event.
    EXPECT_EQ(plugInProc(view, 0x900, 0, 0), 0);
    EXPECT_EQ(plugInProc(view, 0x906, 0, 0), 0);
    EXPECT_EQ(plugInProc(view, 0x907, 0, 0), 0);
    EXPECT_EQ(plugInProc(view, 0x908, 0x221, 0), 108);
    // Five characters and the terminator make 6.
    EXPECT_EQ(plugInProc(view, 0x905, 0, 0), 6) << "\"1.2.0\" and its terminator";
    DestroyWindow(parent);
    // The DLL has to be freed first, because Windows won't delete the file of a loaded DLL, and
    // the folder can be removed only once it is empty.
    FreeLibrary(module);
    DeleteFileW(path.c_str());
    RemoveDirectoryW(folder.c_str());
}

} // namespace
} // namespace glyphwell::test
