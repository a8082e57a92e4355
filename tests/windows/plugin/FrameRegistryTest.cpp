// The frame map and the registry as the hook and the properties dialog will walk them, driven by
// events from a minimal stand-in host: windows that answer the version question and count the
// settings reads, whose values are all missing.
#include "plugin/FrameMap.h"
#include "host/HostMessages.h"
#include "host/PluginModule.h"
#include "host/SettingsStore.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace glyphwell {
namespace {

constexpr wchar_t HostClass[] = L"GlyphwellRegistryTestHost";
UINT HostVersion = 11000;
int SettingsReads = 0;
// Bar closings that the stand-in host answered, and how many of those found no frame or found
// it on another thread than the window's.
std::atomic<int> ClosesAnswered{0};

LRESULT CALLBACK HostProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case 0x0828: // version
        return HostVersion;
    case 0x0856: // settings read: the value is missing
        // Only the plug-in's own values; the image font's look-up reads the host's too.
        if (lParam != 0 &&
            reinterpret_cast<const ProfileReadInfo*>(lParam)->key == PLUGIN_SETTINGS_KEY) {
            ++SettingsReads;
        }
        return ERROR_FILE_NOT_FOUND;
    case 0x084A: // a bar closes: the host looks at the plug-in's status, as a toolbar update does
        static_cast<void>(FindFrame(window));
        ++ClosesAnswered;
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// A bar whose handling of the window-going-away event fails, as a bar's closing may.
class FailingCloseBar : public CMyEditorCustomBar<CMyFrame> {
public:
    explicit FailingCloseBar(CMyFrame* frame) : CMyEditorCustomBar<CMyFrame>(frame, L"", 124) {}
    void OnEvent(UINT event, LPARAM lParam) override {
        if ((event & 0x20000) != 0) {
            throw std::runtime_error("close failed");
        }
        CMyEditorCustomBar<CMyFrame>::OnEvent(event, lParam);
    }
};

// A bar that calls back into the exports with one event while it handles another, as a host may
// when it answers the bar's messages; it tells whether it was freed under its own handler.
class ReenteringBar : public CMyEditorCustomBar<CMyFrame> {
public:
    ReenteringBar(CMyFrame* frame, UINT handledEvent, std::function<void()> reentry,
                  std::shared_ptr<bool> destroyed)
        : CMyEditorCustomBar<CMyFrame>(frame, L"", 124), m_handledEvent(handledEvent),
          m_reentry(std::move(reentry)), m_destroyed(std::move(destroyed)) {}
    ~ReenteringBar() override { *m_destroyed = true; }
    void OnEvent(UINT event, LPARAM lParam) override {
        if ((event & m_handledEvent) != 0 && m_reentry) {
            const std::shared_ptr<bool> destroyed = m_destroyed;
            std::exchange(m_reentry, nullptr)();
            EXPECT_FALSE(*destroyed) << "the bar was freed while its handler ran";
            if (*destroyed) {
                return;
            }
        }
        CMyEditorCustomBar<CMyFrame>::OnEvent(event, lParam);
    }

private:
    UINT m_handledEvent;
    std::function<void()> m_reentry;
    std::shared_ptr<bool> m_destroyed;
};

// A bar whose dialog window belongs to the thread of its main window, as an open bar's does.
// Closing it tells the host (which calls back into the exports) and destroys the dialog, which
// only the dialog's own thread can do.
class ThreadBoundBar : public CMyEditorCustomBar<CMyFrame> {
public:
    struct Closing {
        DWORD windowThread = 0;
        std::atomic<DWORD> closingThread{0};
        std::atomic<bool> hostAnswered{false};
        std::atomic<bool> dialogDestroyed{false};
    };

    ThreadBoundBar(CMyFrame* frame, Closing& closing)
        : CMyEditorCustomBar<CMyFrame>(frame, L"", 124), m_closing(closing) {}

    // On the main window's thread.
    bool CreateDialogWindow() {
        struct alignas(4) {
            DLGTEMPLATE header;
            WORD menu, windowClass, title;
        } dialogTemplate{};
        dialogTemplate.header.style = WS_CHILD;
        dialogTemplate.header.cx = 50;
        dialogTemplate.header.cy = 50;
        m_closing.windowThread = GetCurrentThreadId();
        return CreateIndirect(GetModuleHandleW(nullptr), &dialogTemplate.header,
                              m_frame->m_hwndMain) != nullptr;
    }

    void OnEvent(UINT event, LPARAM lParam) override {
        if ((event & 0x20000) != 0 && m_hWnd != nullptr) {
            m_closing.closingThread = GetCurrentThreadId();
            DWORD_PTR answer = 0;
            m_closing.hostAnswered = SendMessageTimeoutW(m_frame->m_hwndMain, 0x084A, 1, 0,
                                                         SMTO_NORMAL, 5000, &answer) != 0;
            m_closing.dialogDestroyed = ::DestroyWindow(m_hWnd) != FALSE;
        }
        CMyEditorCustomBar<CMyFrame>::OnEvent(event, lParam);
    }

private:
    Closing& m_closing;
};

struct HostWindow {
    HWND main = nullptr;
    HWND view = nullptr;
};

class FrameRegistryTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = HostProcedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = HostClass;
        RegisterClassW(&windowClass);
        SetPluginModule(GetModuleHandleW(nullptr));
    }
    void SetUp() override {
        HostVersion = 11000;
        SettingsReads = 0;
    }
    void TearDown() override {
        if (!m_windows.empty()) {
            DispatchHostEvent(m_windows.front().view, 0x800, 0);
        }
        for (const auto& window : m_windows) {
            DestroyWindow(window.main);
        }
    }

    HostWindow NewWindow() {
        HostWindow window;
        window.main = CreateWindowExW(0, HostClass, L"", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                                      nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        window.view = CreateWindowExW(0, HostClass, L"", WS_CHILD, 0, 0, 50, 50, window.main,
                                      nullptr, GetModuleHandleW(nullptr), nullptr);
        EXPECT_NE(window.view, nullptr) << "the stand-in host's window did not appear";
        m_windows.push_back(window);
        return window;
    }

    static std::vector<HWND> Registered() {
        SharedLockGuard guard(FrameRegistryLock);
        std::vector<HWND> windows;
        for (const auto& [main, frame] : FrameRegistry) {
            EXPECT_EQ(frame->m_hwndMain, main);
            windows.push_back(main);
        }
        return windows;
    }

    static CMyFrame* Mapped(HWND main) {
        platform::CriticalSectionGuard guard(FrameMapLock);
        if (!FrameMap) {
            return nullptr;
        }
        auto found = FrameMap->find(main);
        return found != FrameMap->end() ? found->second.frame.get() : nullptr;
    }

    std::vector<HostWindow> m_windows;
    std::vector<std::shared_ptr<bool>> m_destroyed;
};

TEST_F(FrameRegistryTest, MapAndRegistryHoldTheSameFrames) {
    HostWindow loading = NewWindow();
    HostWindow first = NewWindow();
    HostWindow second = NewWindow();
    DispatchHostEvent(loading.view, 0x400, 0);
    EXPECT_TRUE(Registered().empty());
    DispatchHostEvent(first.view, 0x10000, 0);
    DispatchHostEvent(second.view, 0x10000, 0);

    ASSERT_NE(Mapped(first.main), nullptr);
    ASSERT_NE(Mapped(second.main), nullptr);
    std::vector<HWND> expected = {first.main, second.main};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Registered(), expected);
    {
        SharedLockGuard guard(FrameRegistryLock);
        EXPECT_EQ(FrameRegistry.at(first.main), Mapped(first.main));
        EXPECT_EQ(FrameRegistry.at(second.main), Mapped(second.main));
    }

    DispatchHostEvent(first.view, 0x20000, 0);
    EXPECT_EQ(Mapped(first.main), nullptr);
    EXPECT_EQ(Registered(), std::vector<HWND>{second.main});
}

TEST_F(FrameRegistryTest, FirstFrameLoadsTheDefaultsWhenNothingIsStored) {
    {
        ExclusiveLockGuard guard(SettingsLock);
        PluginSettings = PluginSettingsRecord{};
    }
    HostWindow loading = NewWindow();
    HostWindow main = NewWindow();
    DispatchHostEvent(loading.view, 0x400, 0);
    DispatchHostEvent(main.view, 0x10000, 0);
    EXPECT_EQ(SettingsReads, 7 + 2) << "the settings, then the bar's two values";
    SharedLockGuard guard(SettingsLock);
    EXPECT_EQ(PluginSettings.IvsListArrange, 1);
    EXPECT_TRUE(PluginSettings.AscendingHasGlyph);
    EXPECT_EQ(PluginSettings.FontImageSize, 32);
    EXPECT_FALSE(PluginSettings.SequencesFilePath.empty());
}

TEST_F(FrameRegistryTest, UnloadEmptiesBothMaps) {
    HostWindow loading = NewWindow();
    HostWindow first = NewWindow();
    HostWindow second = NewWindow();
    DispatchHostEvent(loading.view, 0x400, 0);
    DispatchHostEvent(first.view, 0x10000, 0);
    DispatchHostEvent(second.view, 0x10000, 0);
    DispatchHostEvent(loading.view, 0x800, 0);
    EXPECT_TRUE(Registered().empty());
    platform::CriticalSectionGuard guard(FrameMapLock);
    EXPECT_FALSE(FrameMap) << "the map is gone after the unload event";
}

TEST_F(FrameRegistryTest, OldHostRegistersTheLoadingWindow) {
    HostVersion = 4999;
    HostWindow loading = NewWindow();
    DispatchHostEvent(loading.view, 0x400, 0);
    EXPECT_NE(Mapped(loading.main), nullptr);
    EXPECT_EQ(Registered(), std::vector<HWND>{loading.main});
    EXPECT_EQ(SettingsReads, 7 + 2) << "the settings, then the bar's two values";
}

TEST_F(FrameRegistryTest, DuplicateCreationEventKeepsTheRegistryOnTheMappedFrame) {
    HostWindow loading = NewWindow();
    HostWindow main = NewWindow();
    DispatchHostEvent(loading.view, 0x400, 0);
    DispatchHostEvent(main.view, 0x10000, 0);
    CMyFrame* frame = Mapped(main.main);
    DispatchHostEvent(main.view, 0x10000, 0);
    EXPECT_EQ(Mapped(main.main), frame);
    SharedLockGuard guard(FrameRegistryLock);
    EXPECT_EQ(FrameRegistry.at(main.main), frame) << "the registry must not point elsewhere";
}

TEST_F(FrameRegistryTest, EventsForAClosedWindowReachNoFrame) {
    HostWindow loading = NewWindow();
    HostWindow main = NewWindow();
    DispatchHostEvent(loading.view, 0x400, 0);
    DispatchHostEvent(main.view, 0x10000, 0);
    CMyFrame* frame = Mapped(main.main);
    ASSERT_NE(frame, nullptr);
    // A frame whose window has gone ignores what still reaches it.
    DestroyWindow(main.view);
    DestroyWindow(main.main);
    frame->OnFrameEvent(0x400, 0);
    EXPECT_EQ(SettingsReads, 7 + 2) << "no second load through a dead window";
}

TEST_F(FrameRegistryTest, FrameWhoseClosingFailsIsUnregisteredAndFreed) {
    const struct {
        const char* name;
        UINT event;
    } cases[] = {{"window going away", 0x20000}, {"unload", 0x800}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HostWindow loading = NewWindow();
        HostWindow first = NewWindow();
        HostWindow second = NewWindow();
        DispatchHostEvent(loading.view, 0x400, 0);
        DispatchHostEvent(first.view, 0x10000, 0);
        DispatchHostEvent(second.view, 0x10000, 0);
        // The frame that the unload walk reaches first fails to close its bar.
        const HostWindow& failingWindow = first.main < second.main ? first : second;
        CMyFrame* failing = Mapped(failingWindow.main);
        ASSERT_NE(failing, nullptr);
        failing->m_bar = std::make_unique<FailingCloseBar>(failing);

        try {
            DispatchHostEvent(failingWindow.view, c.event, 0);
        } catch (...) {
        }
        EXPECT_EQ(Mapped(failingWindow.main), nullptr) << "the frame outlived its window";
        {
            // Only keys are read: an entry left behind would point at a freed frame.
            SharedLockGuard guard(FrameRegistryLock);
            EXPECT_EQ(FrameRegistry.count(failingWindow.main), 0u);
        }
        DispatchHostEvent(loading.view, 0x800, 0);
        SharedLockGuard guard(FrameRegistryLock);
        EXPECT_TRUE(FrameRegistry.empty()) << FrameRegistry.size() << " entries left behind";
    }
}

// A call back into the exports that unloads the plug-in while an event is routed to a frame: the
// frame under the route must outlive it, and the route must not use a map that is gone.
TEST_F(FrameRegistryTest, UnloadCalledBackDuringARouteFreesNothingUnderIt) {
    const struct {
        const char* name;
        UINT event;
    } cases[] = {{"window going away", 0x20000}, {"caret moved", 0x10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HostWindow loading = NewWindow();
        HostWindow first = NewWindow();
        HostWindow second = NewWindow();
        DispatchHostEvent(loading.view, 0x400, 0);
        DispatchHostEvent(first.view, 0x10000, 0);
        DispatchHostEvent(second.view, 0x10000, 0);
        for (const HostWindow& window : {first, second}) {
            CMyFrame* frame = Mapped(window.main);
            ASSERT_NE(frame, nullptr);
            auto destroyed = std::make_shared<bool>(false);
            frame->m_bar = std::make_unique<ReenteringBar>(
                frame, c.event, [view = window.view] { DispatchHostEvent(view, 0x800, 0); },
                destroyed);
            m_destroyed.push_back(destroyed);
        }

        DispatchHostEvent(first.view, c.event, 0);
        EXPECT_EQ(Mapped(first.main), nullptr);
        EXPECT_EQ(Mapped(second.main), nullptr);
        EXPECT_TRUE(Registered().empty());
        for (const auto& destroyed : m_destroyed) {
            EXPECT_TRUE(*destroyed) << "a frame was not freed after all";
        }
        m_destroyed.clear();
    }
}

// Main windows on threads of their own, each with a bar whose dialog lives on that thread, and
// the unload event from yet another thread: each bar closes on its own thread, where its dialog
// can be destroyed and the host's answer may call back into the exports without waiting on a
// lock that the unload holds.
TEST_F(FrameRegistryTest, UnloadClosesEachBarOnItsWindowsThread) {
    HostWindow loading = NewWindow();
    DispatchHostEvent(loading.view, 0x400, 0);
    ClosesAnswered = 0;

    constexpr int kThreads = 2;
    ThreadBoundBar::Closing closings[kThreads];
    std::atomic<int> ready{0};
    std::atomic<bool> dialogsCreated{true};
    DWORD threadIds[kThreads] = {};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            threadIds[i] = GetCurrentThreadId();
            HWND main = CreateWindowExW(0, HostClass, L"", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                                        nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
            HWND view = CreateWindowExW(0, HostClass, L"", WS_CHILD, 0, 0, 50, 50, main, nullptr,
                                        GetModuleHandleW(nullptr), nullptr);
            DispatchHostEvent(view, 0x10000, 0);
            CMyFrame* frame = Mapped(main);
            if (frame != nullptr) {
                auto bar = std::make_unique<ThreadBoundBar>(frame, closings[i]);
                if (!bar->CreateDialogWindow()) {
                    dialogsCreated = false;
                }
                frame->m_bar = std::move(bar);
            } else {
                dialogsCreated = false;
            }
            ++ready;
            MSG message;
            while (GetMessageW(&message, nullptr, 0, 0) > 0) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
            DestroyWindow(main);
        });
    }
    while (ready.load() < kThreads) {
        Sleep(1);
    }
    EXPECT_TRUE(dialogsCreated.load());

    DispatchHostEvent(loading.view, 0x800, 0);
    for (int i = 0; i < kThreads; ++i) {
        PostThreadMessageW(threadIds[i], WM_QUIT, 0, 0);
    }
    for (auto& thread : threads) {
        thread.join();
    }

    for (const auto& closing : closings) {
        EXPECT_EQ(closing.closingThread.load(), closing.windowThread)
            << "the bar closed on another thread than its window's";
        EXPECT_TRUE(closing.hostAnswered.load()) << "the host's answer waited on the plug-in";
        EXPECT_TRUE(closing.dialogDestroyed.load());
    }
    EXPECT_EQ(ClosesAnswered.load(), kThreads);
    EXPECT_TRUE(Registered().empty());
}

} // namespace
} // namespace glyphwell
