// The properties dialog of the real Glyphwell.dll in a development host of the test's own.
#pragma once

#include "../plugin/PluginHostFixture.h"
#include "PropertiesDialogDriver.h"

#include "devhost/LogSequence.h"

#include <windows.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace glyphwell::test {

inline constexpr UINT ShowPropertiesCode = 0x901;
inline const std::wstring Subkey = L"Glyphwell";

// Plain copies of what the controls show, so that a test can compare them after the dialog is
// gone.
struct DialogState {
    std::wstring caption;
    HWND owner = nullptr;
    RECT window{};
    std::vector<std::wstring> sides, targets, arrangements;
    // CB_GETCURSEL also answers -1 when nothing is selected, so -1 means either no selection or a
    // state that was not read.
    int side = -1, target = -1, arrange = -1, font = -1, fontCount = 0;
    bool checked = false;
    std::wstring size, path;
    int rangeLow = 0, rangeHigh = 0;
    LRESULT sizeLimit = 0;
};

// Call it from RunDialog's action, while the dialog still exists.
inline DialogState ReadState(HWND dialog) {
    DialogState state;
    wchar_t caption[128] = {};
    GetWindowTextW(dialog, caption, 128);
    state.caption = caption;
    state.owner = GetWindow(dialog, GW_OWNER);
    state.window = WindowRect(dialog);
    state.sides = ComboItems(dialog, SideCombo);
    state.targets = ComboItems(dialog, TargetCombo);
    state.arrangements = ComboItems(dialog, ArrangeCombo);
    state.side = Selection(dialog, SideCombo);
    state.target = Selection(dialog, TargetCombo);
    state.arrange = Selection(dialog, ArrangeCombo);
    state.font = Selection(dialog, FontCombo);
    state.fontCount = static_cast<int>(SendDlgItemMessageW(dialog, FontCombo, CB_GETCOUNT, 0, 0));
    state.checked = SendDlgItemMessageW(dialog, GlyphCheck, BM_GETCHECK, 0, 0) == BST_CHECKED;
    state.size = ControlText(dialog, SizeEdit);
    state.path = ControlText(dialog, PathEdit);
    // The spin control writes its limits through these two pointers, which works because the
    // dialog lives in the test's own process.
    SendDlgItemMessageW(dialog, SizeSpin, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&state.rangeLow),
                        reinterpret_cast<LPARAM>(&state.rangeHigh));
    state.sizeLimit = SendDlgItemMessageW(dialog, SizeEdit, EM_GETLIMITTEXT, 0, 0);
    return state;
}

class PropertiesDialogTest : public PluginHostTest {
protected:
    void SetUp() override {
        // The host's window threads have COM; this test thread is one.
        m_comResult = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    }
    // The base class is torn down first, while COM is still available. S_FALSE counts as success
    // and needs its CoUninitialize as well; a failed CoInitializeEx must not be balanced.
    void TearDown() override {
        PluginHostTest::TearDown();
        if (SUCCEEDED(m_comResult)) {
            CoUninitialize();
        }
    }

    // For tests that need no settings in place at load. The others call StartHost, Store and
    // LoadPlugin themselves, in that order.
    void Start(devhost::HostOptions options = {}) {
        StartHost(options);
        ASSERT_TRUE(LoadPlugin());
        m_main = m_host->CreateMainWindow();
        ASSERT_NE(m_main, nullptr);
    }

    // Opens the dialog with the properties code; action runs on the answerer's thread with the
    // dialog and must end it. Returns the modals seen, the dialog first.
    // A box captioned with the display name goes to boxAction when given, else gets OK.
    std::vector<devhost::SeenModal> RunDialog(const std::function<void(HWND)>& action,
                                              bool clearLog = true,
                                              const std::function<void(HWND)>& boxAction = {},
                                              HWND main = nullptr) {
        // Set up before PlugInProc, which does not return while the modal dialog is open.
        devhost::ModalAnswerer answerer;
        answerer.Handle(PropertiesCaption, action);
        if (boxAction) {
            answerer.Handle(DisplayNameCaption, boxAction);
        } else {
            answerer.Answer(DisplayNameCaption, L"", IDOK);
        }
        if (clearLog) {
            // Messages counted afterwards then belong to this dialog and not to earlier steps such
            // as opening a bar.
            m_host->ClearLog();
        }
        EXPECT_EQ(m_host->PlugInProc(main != nullptr ? main : m_main, ShowPropertiesCode, 0, 0), 1);
        m_host->Pump();
        return answerer.Seen();
    }

    // The dialog's state as it opens, closed again with Cancel.
    DialogState OpenAndRead() {
        // Keeps its defaults if the dialog does not appear.
        DialogState state;
        // This run clears the log too, so check the messages of an earlier dialog before calling
        // OpenAndRead.
        RunDialog([&state](HWND dialog) {
            state = ReadState(dialog);
            Press(dialog, IDCANCEL);
        });
        return state;
    }

    // Writes straight to the host's store; the plug-in sees the value when it next reads its
    // settings. A literal 0 picks this overload, not the string one.
    void Store(const wchar_t* name, DWORD value) {
        m_host->StoreWriteDword(PluginKey, Subkey, name, value);
    }
    void Store(const wchar_t* name, const std::wstring& value) {
        m_host->StoreWriteString(PluginKey, Subkey, name, value);
    }
    DWORD StoredDword(const wchar_t* name) {
        DWORD value = 0xDEADBEEF;
        EXPECT_TRUE(m_host->StoreReadDword(PluginKey, Subkey, name, &value)) << "no value " << name;
        return value;
    }
    std::wstring StoredString(const wchar_t* name) {
        // Differs from an empty string, which is a valid stored path.
        std::wstring value = L"(none)";
        EXPECT_TRUE(m_host->StoreReadString(PluginKey, Subkey, name, &value))
            << "no value " << devhost::Narrow(name);
        return value;
    }
    // A sequence file in the plug-in's folder, one data line per entry.
    std::wstring WriteSequenceFile(const std::wstring& name,
                                   const std::vector<std::string>& lines) {
        const std::wstring path = PluginFolderFile(name);
        // Binary mode keeps the line ends as written. An existing file of that name is replaced,
        // and the stream closes on return, so the plug-in finds the file complete.
        std::ofstream file(std::filesystem::path(path), std::ios::binary);
        // Adds no item to the list: one data line still gives a count of 2.
        file << "# test sequences\n";
        for (const auto& line : lines) {
            file << line << "\n";
        }
        return path;
    }
    // Opens the window's bar with the plug-in's command; its dialog, or null.
    HWND OpenBar(HWND main) {
        m_host->OnCommand(main);
        m_host->Pump();
        const auto bars = m_host->Bars(main);
        return bars.empty() ? nullptr : bars.front().dialog;
    }
    // Counts the base character's item as well, so it is one more than the variants shown.
    static LRESULT ListCount(HWND barDialog) {
        return SendDlgItemMessageW(barDialog, 1029, LVM_GETITEMCOUNT, 0, 0);
    }
    static bool AlignsLeft(HWND barDialog) {
        // LVS_ALIGNTOP is zero, so a clear bit means arranged from the top.
        return (GetWindowLongPtrW(GetDlgItem(barDialog, 1029), GWL_STYLE) & LVS_ALIGNLEFT) != 0;
    }
    // Builds the path without creating or checking the file, so it also serves for files that must
    // be missing.
    std::wstring PluginFolderFile(const std::wstring& name) const {
        return m_folder + L"\\" + name;
    }

    // A failure to begin with, so TearDown leaves COM alone unless SetUp initialized it.
    HRESULT m_comResult = E_FAIL;
    // The window RunDialog uses when given none; tests that don't call Start set it themselves.
    HWND m_main = nullptr;
};

} // namespace glyphwell::test
