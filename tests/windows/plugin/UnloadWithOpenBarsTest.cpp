// Unloading the plug-in while main windows have their bars open: each bar is closed through the
// host and its dialog destroyed, on whatever thread its window runs.
#include "PluginHostFixture.h"
#include "platform/ScopeGuards.h"

#include <windows.h>
#include <dwrite.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace glyphwell::test {
namespace {

constexpr UINT CloseBarMessage = 0x084A;

// The references that a COM object has now.
ULONG References(IUnknown* object) {
    object->AddRef();
    return object->Release();
}

class UnloadWithOpenBarsTest : public PluginHostTest, public testing::WithParamInterface<bool> {
protected:
    // A host (with a thread per window or not) and the plug-in, with a small sequence file where
    // the plug-in looks by default, beside the DLL.
    void StartWithSequenceFile(bool threadPerWindow) {
        devhost::HostOptions options;
        options.threadPerWindow = threadPerWindow;
        StartHost(options);
        ASSERT_TRUE(LoadPlugin());
        const std::string lines =
            "845B E0100; Adobe-Japan1; CID+1481\n845B E0101; Adobe-Japan1; CID+7652\n";
        HANDLE file = CreateFileW((m_folder + L"\\IVD_Sequences.txt").c_str(), GENERIC_WRITE, 0,
                                  nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(file, lines.data(), static_cast<DWORD>(lines.size()), &written, nullptr);
        CloseHandle(file);
    }
};

TEST_P(UnloadWithOpenBarsTest, ClosesEveryBarAndDestroysItsDialog) {
    const bool threadPerWindow = GetParam();
    StartWithSequenceFile(threadPerWindow);
    const HWND windows[] = {m_host->CreateMainWindow(), m_host->CreateMainWindow()};
    std::vector<devhost::BarInfo> bars;
    for (HWND main : windows) {
        ASSERT_NE(main, nullptr);
        m_host->OnCommand(main);
        ASSERT_EQ(m_host->Bars(main).size(), 1u) << "the command did not open the bar";
        bars.push_back(m_host->Bars(main).front());
        ASSERT_TRUE(IsWindow(bars.back().dialog));
    }
    if (threadPerWindow) {
        EXPECT_NE(GetWindowThreadProcessId(windows[0], nullptr),
                  GetWindowThreadProcessId(windows[1], nullptr));
        EXPECT_EQ(GetWindowThreadProcessId(bars[0].dialog, nullptr),
                  GetWindowThreadProcessId(windows[0], nullptr));
    }
    m_host->ClearLog();

    m_host->UnloadPlugin();
    EXPECT_FALSE(m_host->PluginLoaded());
    for (size_t i = 0; i < bars.size(); ++i) {
        SCOPED_TRACE("window " + std::to_string(i));
        EXPECT_FALSE(IsWindow(bars[i].dialog)) << "the bar's dialog outlived the plug-in";
        EXPECT_TRUE(m_host->Bars(windows[i]).empty());
        size_t closes = 0;
        for (const auto& entry : m_host->Messages()) {
            if (entry.message == CloseBarMessage && entry.target == windows[i]) {
                EXPECT_EQ(entry.wParam, bars[i].id);
                ++closes;
            }
        }
        EXPECT_EQ(closes, 1u) << "the host was told once that the bar closed";
    }
    EXPECT_FALSE(m_host->LastUnloadLeftModule()) << "something of the plug-in still holds it";
}

// Opening a bar builds the image font's coverage, and the plug-in keeps the system font collection
// (there is one per process) from then on; the unload must let go of it, or it outlives the
// plug-in with its factory.
TEST_P(UnloadWithOpenBarsTest, LetsGoOfTheSystemFontCollection) {
    platform::ComPtr<IDWriteFactory> factory;
    ASSERT_TRUE(SUCCEEDED(DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
                                              reinterpret_cast<IUnknown**>(factory.Put()))));
    platform::ComPtr<IDWriteFontCollection> fonts;
    ASSERT_TRUE(SUCCEEDED(factory->GetSystemFontCollection(fonts.Put(), FALSE)));
    const ULONG before = References(fonts.Get());
    StartWithSequenceFile(GetParam());
    const HWND main = m_host->CreateMainWindow();
    ASSERT_NE(main, nullptr);
    m_host->OnCommand(main);
    ASSERT_EQ(m_host->Bars(main).size(), 1u) << "the command did not open the bar";
    EXPECT_GT(References(fonts.Get()), before) << "the open did not reach DirectWrite";

    m_host->UnloadPlugin();
    EXPECT_EQ(References(fonts.Get()), before);
    EXPECT_FALSE(m_host->LastUnloadLeftModule());
}

INSTANTIATE_TEST_SUITE_P(Threads, UnloadWithOpenBarsTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& threads) {
                             return threads.param ? "ThreadPerWindow" : "OneThread";
                         });

} // namespace
} // namespace glyphwell::test
