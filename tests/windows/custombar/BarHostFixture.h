// The development host with the real Glyphwell.dll, the real sequence file and IPAmj Mincho as the
// image font, and the person's side of the panel: its list, its check boxes and keys.
#pragma once

#include "devhost/HostProtocol.h"
#include "devhost/LogSequence.h"
#include "tests/windows/plugin/PluginHostFixture.h"

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace glyphwell::test {

#define EXPECT_SEQUENCE(check)                                                                     \
    do {                                                                                           \
        const ::devhost::SequenceCheck sequenceCheck_ = (check);                                   \
        EXPECT_TRUE(sequenceCheck_.ok) << sequenceCheck_.report;                                   \
    } while (false)

inline const std::wstring Subkey = L"Glyphwell";
inline const std::wstring Kuzu = L"\u845B"; // 葛

// The real sequence file as Wine sees it; empty when it is absent.
inline std::wstring RealSequenceFile() {
    const std::string unixPath = std::string(GLYPHWELL_SHARED_DIR) + "/data/IVD_Sequences.txt";
    const std::wstring wide(unixPath.begin(), unixPath.end());
    std::wstring path = L"Z:" + wide;
    for (wchar_t& c : path) {
        c = c == L'/' ? L'\\' : c;
    }
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES ? path : std::wstring();
}

#define SKIP_WITHOUT_SEQUENCE_FILE()                                                               \
    do {                                                                                           \
        if (RealSequenceFile().empty()) {                                                          \
            GTEST_SKIP() << "no sequence file at " GLYPHWELL_SHARED_DIR "/data/IVD_Sequences.txt"; \
        }                                                                                          \
    } while (false)

// Events and messages whose order matters in the expected sequences below.
using devhost::ExpectedMessage;
using devhost::SequenceMode;

class BarHostTest : public PluginHostTest {
protected:
    void TearDown() override {
        BYTE keys[256] = {};
        SetKeyboardState(keys);
        PluginHostTest::TearDown();
    }

    // A host whose store names the sequence file (the real one unless given) and IPAmj Mincho,
    // with the plug-in loaded; no window yet.
    devhost::Host& StartWithSettings(devhost::HostOptions options = {},
                                     std::wstring sequenceFile = RealSequenceFile()) {
        devhost::Host& host = StartHost(options);
        host.StoreWriteString(PluginKey, Subkey, L"SequencesFilePath", sequenceFile);
        host.StoreWriteDword(PluginKey, Subkey, L"ImageFontMode", 2);
        host.StoreWriteString(PluginKey, Subkey, L"ImageFontFaceName", L"IPAmjMincho");
        EXPECT_TRUE(LoadPlugin());
        return host;
    }

    // A main window holding text, the caret at its start.
    HWND NewWindow(const std::wstring& text = Kuzu) {
        HWND main = m_host->CreateMainWindow();
        m_host->SetText(main, text);
        m_host->Pump();
        return main;
    }

    bool IsChecked(HWND main) {
        BOOL checked = FALSE;
        return m_host->QueryStatus(main, &checked) != FALSE && checked != FALSE;
    }

    // The plug-in's command, as the host's menu runs it; true when the bar is open afterwards.
    bool Toggle(HWND main) {
        m_host->OnCommand(main);
        m_host->Pump();
        return IsChecked(main);
    }

    HWND Dialog(HWND main) const {
        const auto bars = m_host->Bars(main);
        return bars.empty() ? nullptr : bars.front().dialog;
    }

    HWND List(HWND main) const { return GetDlgItem(Dialog(main), 1029); }

    static int ItemCount(HWND list) {
        return static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    }
    static uint32_t Selector(HWND list, int item) {
        LVITEMW read{};
        read.mask = LVIF_PARAM;
        read.iItem = item;
        SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&read));
        return static_cast<uint32_t>(read.lParam);
    }
    static int ItemOf(HWND list, uint32_t selector) {
        for (int i = 0; i < ItemCount(list); ++i) {
            if (Selector(list, i) == selector) {
                return i;
            }
        }
        return -1;
    }
    // The selectors of the checked items, in item order.
    static std::vector<uint32_t> CheckedSelectors(HWND list) {
        std::vector<uint32_t> checked;
        for (int i = 0; i < ItemCount(list); ++i) {
            const auto state = static_cast<UINT>(
                SendMessageW(list, LVM_GETITEMSTATE, static_cast<WPARAM>(i), LVIS_STATEIMAGEMASK));
            if (state == 0x2000) {
                checked.push_back(Selector(list, i));
            }
        }
        return checked;
    }

    // A click on the item's check box, as the mouse gives it to the list.
    void ClickCheckBox(HWND list, int item) {
        FocusOn(list);
        RECT bounds{};
        bounds.left = LVIR_BOUNDS;
        SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(item),
                     reinterpret_cast<LPARAM>(&bounds));
        for (LONG y = bounds.top; y < bounds.bottom; ++y) {
            for (LONG x = bounds.left - 20; x < bounds.right; ++x) {
                LVHITTESTINFO hit{};
                hit.pt = POINT{x, y};
                if (SendMessageW(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)) == item &&
                    (hit.flags & LVHT_ONITEMSTATEICON) != 0) {
                    const LPARAM at = MAKELPARAM(x, y);
                    PostMessageW(list, WM_LBUTTONUP, 0, at);
                    SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
                    m_host->Pump();
                    return;
                }
            }
        }
        ADD_FAILURE() << "item " << item << " shows no check box";
    }

    // Gives `control` the keyboard focus and waits, at most five seconds, until it has it. Each
    // test program runs on a desktop of its own (own_desktop_run), so no other program takes the
    // foreground; but a window of this program that was shown or closed before may still have
    // activation messages pending that move the focus. So: handle what is pending, bring the
    // window to the front, focus the control, and look again after the messages that this caused.
    void FocusOn(HWND control) {
        HWND top = GetAncestor(control, GA_ROOT);
        for (int attempt = 0; attempt < 250; ++attempt) {
            m_host->Pump();
            if (GetFocus() == control && GetForegroundWindow() == top) {
                return;
            }
            SetForegroundWindow(top);
            SetFocus(control);
            Sleep(attempt == 0 ? 0 : 20);
        }
        ADD_FAILURE() << "the control did not get the keyboard focus";
    }

    // A key pressed in the list with the given modifiers held, through the host's message loop.
    void PressKey(HWND list, WPARAM key, std::initializer_list<int> held = {}) {
        FocusOn(list);
        BYTE keys[256] = {};
        for (const int modifier : held) {
            keys[modifier] = 0x80;
        }
        SetKeyboardState(keys);
        PostMessageW(list, WM_KEYDOWN, key, 1);
        m_host->Pump();
        BYTE none[256] = {};
        SetKeyboardState(none);
    }

    std::vector<devhost::LoggedMessage> MessagesTo(HWND main) const {
        std::vector<devhost::LoggedMessage> to;
        for (const auto& entry : m_host->Messages()) {
            if (entry.target == main) {
                to.push_back(entry);
            }
        }
        return to;
    }
};

} // namespace glyphwell::test
