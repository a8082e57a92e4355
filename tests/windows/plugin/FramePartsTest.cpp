// The frame's parts that need no host: string resources and the new frame with its bar. This
// program carries the DLL's resource script, so its own module serves the strings.
#include "plugin/FrameMap.h"
#include "host/PluginModule.h"
#include "host/ResourceString.h"
#include "resources/ResourceIds.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace glyphwell {
namespace {

// Windows stores strings in blocks of 16: the block is id / 16 + 1 and the entry is id % 16. Entry
// 13 of block 7 is therefore 6 * 16 + 13 = 109, and entry 0 of block 8 is 112, so the cases cross
// a block boundary.
TEST(LoadResourceStringTest, ReadsWholeEntriesAcrossBlocks) {
    HINSTANCE module = GetModuleHandleW(nullptr);
    const struct {
        UINT id;
        const wchar_t* text;
    } cases[] = {
        {IDS_VERSION, L"1.2.0"}, // entry 13 of block 7
        {IDS_REQUIREMENTS, L"Windows 7 以上、EmEditor Version 11 以上が必要です。"},
        {IDS_UNINSTALL_CONFIRM, L"アンインストールを実行します。よろしいですか?"},
        {IDS_DISPLAY_NAME, L"Glyphwell"}, // entry 0 of block 8
        {IDS_SIDE_LEFT, L"左"},
        {IDS_SIDE_BOTTOM, L"下"},
    };
    for (const auto& c : cases) {
        // Text left from before must be replaced, not added to.
        std::wstring text = L"stale";
        EXPECT_TRUE(LoadResourceString(module, c.id, text)) << "string " << c.id;
        EXPECT_EQ(text, c.text) << "string " << c.id;
    }
}

TEST(LoadResourceStringTest, MissingStringGivesFalseAndEmptyText) {
    HINSTANCE module = GetModuleHandleW(nullptr);
    // Some of these ids fall in blocks that do exist: 108 is entry 12 of block 7, and 124 and 127
    // are entries 12 and 15 of block 8. An unused entry there must count as missing, just like an
    // id far outside, such as 4000 in block 251.
    for (UINT id : {0u, 108u, 124u, 127u, 4000u, 65535u}) {
        std::wstring text = L"stale";
        EXPECT_FALSE(LoadResourceString(module, id, text)) << "string " << id;
        EXPECT_TRUE(text.empty()) << "string " << id;
    }
    std::wstring text = L"stale";
    // The id exists in this program, and the Windows resource functions take a null module to mean
    // the program itself. The loader therefore has to refuse null on its own.
    EXPECT_FALSE(LoadResourceString(nullptr, IDS_DISPLAY_NAME, text));
    EXPECT_TRUE(text.empty());
}

TEST(CreateFrameTest, NewFrameOwnsAClosedBarTitledWithTheDisplayName) {
    // The module must be set before the frame is created, because the bar's title is read from its
    // string resources.
    SetPluginModule(GetModuleHandleW(nullptr));
    auto frame = CreateFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->m_hwndMain, nullptr);
    EXPECT_FALSE(frame->m_hook.IsSet());
    ASSERT_TRUE(frame->m_bar);
    const auto& bar = *frame->m_bar;
    // The bar points back at the frame that owns it.
    EXPECT_EQ(bar.m_frame, frame.get());
    EXPECT_EQ(bar.m_title, L"Glyphwell");
    EXPECT_EQ(bar.m_dialogId, IDD_CUSTOM_BAR);
    EXPECT_EQ(std::wstring(bar.m_openStartupName), L"OpenStartup");
    EXPECT_EQ(std::wstring(bar.m_positionName), L"Position");
    EXPECT_FALSE(bar.m_startupHandled);
    EXPECT_FALSE(bar.m_openStartup);
    EXPECT_EQ(bar.m_position, 2);
    EXPECT_EQ(bar.m_container, nullptr);
    EXPECT_EQ(bar.m_barId, 0u);
    EXPECT_EQ(bar.m_hWnd, nullptr);
    EXPECT_EQ(bar.m_hwndList, nullptr);
    EXPECT_FALSE(bar.m_busy);
    EXPECT_FALSE(bar.IsOpen());
}

TEST(CreateFrameTest, BarCountsAsOpenOnlyWithIdContainerAndLiveWindow) {
    SetPluginModule(GetModuleHandleW(nullptr));
    auto frame = CreateFrame();
    auto& bar = *frame->m_bar;
    // One plain window plays both the dialog and the container. From an open state, each check
    // below takes away one condition and then restores it.
    HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    bar.m_hWnd = window;
    bar.m_container = window;
    bar.m_barId = 3;
    EXPECT_TRUE(bar.IsOpen());
    bar.m_barId = 0;
    EXPECT_FALSE(bar.IsOpen()) << "no id";
    bar.m_barId = 3;
    bar.m_container = nullptr;
    EXPECT_FALSE(bar.IsOpen()) << "no container";
    bar.m_container = window;
    // The handles in the bar stay non-null after this, so IsOpen has to ask whether the window
    // still lives.
    DestroyWindow(window);
    EXPECT_FALSE(bar.IsOpen()) << "the dialog is gone";
    // Leaves no handle of a destroyed window in the bar when the frame frees it.
    bar.m_hWnd = nullptr;
}

} // namespace
} // namespace glyphwell
