// The frame map and the registry as the hook and the properties dialog will walk them, driven by
// events from a minimal stand-in host: windows that answer the version question and count the
// settings reads, whose values are all missing.
#include "plugin/FrameMap.h"
#include "plugin/HostMessages.h"
#include "plugin/PluginModule.h"
#include "plugin/SettingsStore.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

namespace glyphwell {
namespace {

constexpr wchar_t HostClass[] = L"GlyphwellRegistryTestHost";
UINT HostVersion = 11000;
int SettingsReads = 0;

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
        return found != FrameMap->end() ? found->second.get() : nullptr;
    }

    std::vector<HostWindow> m_windows;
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

} // namespace
} // namespace glyphwell
