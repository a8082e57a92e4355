// The variant operations against a main window of the test's own that answers host messages as
// each case says, and logs them for the message sequence checks.
#include "devhost/LogSequence.h"
#include "host/HostMessages.h"
#include "host/SettingsStore.h"
#include "variants/VariantBarOperations.h"

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace glyphwell::test {
namespace {

using devhost::ExpectedMessage;

// What the stand-in host answers: the caret at column 1 of line 0, the selection from column 0 to
// column 1, and these text lengths.
struct StandInAnswers {
    LRESULT lineLength = 0;
    LRESULT selectionLength = 0;
};

StandInAnswers g_answers;
std::vector<devhost::LoggedMessage> g_log;

LRESULT CALLBACK StandInHost(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message < HOSTMSG_GET_CARET_POS || message > HOSTMSG_GET_ACCELERATORS) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    LRESULT result = 0;
    switch (message) {
    case HOSTMSG_GET_CARET_POS:
    case HOSTMSG_GET_SEL_END:
        reinterpret_cast<EditorPosition*>(lParam)->column = 1;
        break;
    case HOSTMSG_GET_LINE_TEXT:
        result = g_answers.lineLength;
        break;
    case HOSTMSG_GET_SEL_TEXT:
        result = g_answers.selectionLength;
        break;
    default:
        break;
    }
    g_log.push_back({window, message, wParam, lParam, result, {}, true});
    return result;
}

class HostAnswerTest : public testing::Test {
protected:
    void SetUp() override {
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES};
        InitCommonControlsEx(&controls);
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = StandInHost;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"GlyphwellStandInHost";
        RegisterClassW(&windowClass);
        m_main = CreateWindowExW(0, L"GlyphwellStandInHost", L"host", WS_OVERLAPPEDWINDOW, 0, 0,
                                 200, 200, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(m_main, nullptr);
        m_dialog = CreateWindowExW(0, L"STATIC", L"bar", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(m_dialog, nullptr);
        m_list =
            CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | LVS_ICON, 0, 0, 200, 200, m_dialog,
                            reinterpret_cast<HMENU>(1029), GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(m_list, nullptr);
        g_log.clear();
    }
    void TearDown() override {
        DestroyWindow(m_dialog);
        DestroyWindow(m_main);
    }

    static void UseTargetMode(int32_t mode) {
        const ExclusiveLockGuard hold(SettingsLock);
        PluginSettings.TargetMode = mode;
        PluginSettings.ImageFontMode = 2;
        PluginSettings.ImageFontFaceName = L"HanaMinA";
        PluginSettings.FontImageSize = 32;
    }

    // An item that an earlier refresh left.
    void AddStaleItem() {
        wchar_t text[] = L"U+845B";
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.pszText = text;
        SendMessageW(m_list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        m_base = 0x845B;
    }

    int ItemCount() const { return static_cast<int>(SendMessageW(m_list, LVM_GETITEMCOUNT, 0, 0)); }

    variants::BarFields Bar() { return {m_main, m_dialog, m_list, &m_busy, &m_base}; }

    HWND m_main = nullptr;
    HWND m_dialog = nullptr;
    HWND m_list = nullptr;
    bool m_busy = false;
    uint32_t m_base = 0;
};

// A text length answer that no string can be sized to (a negative answer taken as unsigned) is a
// target not found: the refresh empties the list, lets nothing out, and asks no text.
TEST_F(HostAnswerTest, UnsizableTextLengthEmptiesTheListWithoutAnException) {
    struct Case {
        const char* name;
        int32_t mode;
        StandInAnswers answers;
        std::vector<ExpectedMessage> expected;
    };
    const Case cases[] = {
        {"at the caret",
         0,
         {-1, 0},
         {{HOSTMSG_QUERY_STATE, 0}, {HOSTMSG_GET_CARET_POS, 2}, {HOSTMSG_GET_LINE_TEXT}}},
        {"before the caret, a length below -1",
         1,
         {-2, 0},
         {{HOSTMSG_QUERY_STATE, 0}, {HOSTMSG_GET_CARET_POS, 2}, {HOSTMSG_GET_LINE_TEXT}}},
        {"the selection",
         2,
         {0, -1},
         {{HOSTMSG_GET_SEL_START, 2}, {HOSTMSG_GET_SEL_END, 2}, {HOSTMSG_GET_SEL_TEXT, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseTargetMode(c.mode);
        g_answers = c.answers;
        AddStaleItem();
        g_log.clear();
        EXPECT_NO_THROW(variants::RefreshVariantList(Bar(), true));
        EXPECT_EQ(ItemCount(), 0);
        EXPECT_EQ(m_base, 0u);
        const devhost::SequenceCheck check = devhost::CheckMessages(g_log, c.expected);
        EXPECT_TRUE(check.ok) << check.report;
    }
}

} // namespace
} // namespace glyphwell::test
