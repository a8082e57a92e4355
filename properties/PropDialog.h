// The modal properties dialog (template 125): every setting of the plug-in, written to the host's
// store on OK and applied at once to every open custom bar. T is the frame class.
#pragma once

#include "database/IvdInfoRecordsError.h"
#include "database/IvdSequenceTable.h"
#include "platform/DialogImpl.h"
#include "custombar/OpenBars.h"
#include "host/PluginModule.h"
#include "host/ResourceString.h"
#include "host/SettingsStore.h"
#include "properties/DialogRules.h"
#include "properties/FontComboBox.h"
#include "properties/SequencesFileChooser.h"
#include "resources/ResourceIds.h"

#include <windows.h>
#include <commctrl.h>

#include <optional>
#include <string>

namespace glyphwell {

template <class T>
class CPropDialog : public platform::CDialogImpl {
public:
    explicit CPropDialog(T* frame, WORD dialogId = IDD_PROPERTIES)
        : m_frame(frame), m_dialogId(dialogId) {}

    BOOL ProcessWindowMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                              DWORD) override {
        switch (message) {
        case WM_INITDIALOG:
            result = OnInitDialog();
            return TRUE;
        case WM_DRAWITEM:
            DrawFontItem(static_cast<UINT>(wParam),
                         *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            result = TRUE;
            return TRUE;
        case WM_DESTROY:
            OnDestroy();
            result = 0;
            return TRUE;
        case WM_COMMAND:
            return OnCommand(LOWORD(wParam), HIWORD(wParam), result);
        default:
            return FALSE;
        }
    }

    LRESULT OnInitDialog() {
        std::wstring caption;
        static_cast<void>(LoadResourceString(GetPluginModule(), IDS_DISPLAY_NAME, caption));
        caption += L"のプロパティ";
        SetWindowTextW(m_hWnd, caption.c_str());

        // A copy: no lock is held while the font list is read and the controls are filled.
        const PluginSettingsRecord settings = CopyPluginSettings();
        HWND fontCombo = GetDlgItem(m_hWnd, IDC_IMAGE_FONT);
        BuildFontList(fontCombo);
        SendMessageW(fontCombo, CB_SETMINVISIBLE, 10, 0);

        const int side = m_frame->m_bar ? m_frame->m_bar->m_position : -1;
        FillCombo(IDC_BAR_POSITION, IDS_SIDE_LEFT, IDS_SIDE_BOTTOM, side);
        FillCombo(IDC_TARGET_MODE, IDS_TARGET_AT_CARET, IDS_TARGET_SELECTED, settings.TargetMode);
        FillCombo(IDC_LIST_ARRANGE, IDS_ARRANGE_FROM_LEFT, IDS_ARRANGE_FROM_TOP,
                  settings.IvsListArrange);
        SendMessageW(fontCombo, CB_SETCURSEL, static_cast<WPARAM>(FontSelection(settings)), 0);

        SendDlgItemMessageW(m_hWnd, IDC_ASCENDING_HAS_GLYPH, BM_SETCHECK,
                            settings.AscendingHasGlyph ? BST_CHECKED : BST_UNCHECKED, 0);
        SendDlgItemMessageW(m_hWnd, IDC_FONT_SIZE_SPIN, UDM_SETRANGE32,
                            properties::MinFontSizeInEdit, properties::MaxFontSizeInEdit);
        SetDlgItemInt(m_hWnd, IDC_FONT_SIZE, static_cast<UINT>(settings.FontImageSize), FALSE);
        SendDlgItemMessageW(m_hWnd, IDC_FONT_SIZE, EM_LIMITTEXT, 3, 0);
        // No more than the stored path holds, and OK stores all of it.
        SendDlgItemMessageW(m_hWnd, IDC_SEQUENCES_PATH, EM_LIMITTEXT,
                            settings_rules::PathCapacity - 1, 0);
        SetDlgItemTextW(m_hWnd, IDC_SEQUENCES_PATH, settings.SequencesFilePath.c_str());
        m_opened = ReadControls();
        CenterOnOwner();
        return TRUE;
    }

    void OnFontSizeKillFocus() {
        BOOL translated = FALSE;
        const UINT value = GetDlgItemInt(m_hWnd, IDC_FONT_SIZE, &translated, FALSE);
        if (const auto corrected = properties::FontSizeOnLeavingEdit(translated != FALSE, value)) {
            SetDlgItemInt(m_hWnd, IDC_FONT_SIZE, *corrected, FALSE);
        }
    }

    // Writes only the settings whose controls were changed in this dialog: another window's
    // dialog may have stored new values since this one opened, and what this one merely showed
    // must not overwrite them. The reload then brings every value in from the store.
    void OnOK() {
        const Controls chosen = ReadControls();
        // Moving the bar, the writes and the reload are host messages, and a host may call back
        // into the plug-in inside any of them: they work on a copy of the settings, and
        // SettingsLock is taken only to store the reloaded record.
        if (chosen.side != m_opened.side && m_frame->m_bar && chosen.side >= 0 &&
            chosen.side <= 3) {
            m_frame->m_bar->SetPosition(chosen.side);
        }
        PluginSettingsRecord settings = CopyPluginSettings();
        const Changes changes = ApplyChanges(chosen, settings);
        WriteSettings(settings, changes);
        LoadPluginSettings(settings, m_frame->m_hwndMain);
        StorePluginSettings(settings);
        EndDialog(IDOK);
        ApplyToOpenBars(settings.SequencesFilePath);
    }

    void OnCancel() { EndDialog(IDCANCEL); }

    void OnDestroy() { m_fontItems.clear(); }

    void OnBrowse() {
        ShellSequencesFileSource source;
        BrowseForSequencesFile(m_hWnd, IDC_SEQUENCES_PATH, GetPluginModule(), source);
    }

    void BuildFontList(HWND comboBox) {
        font_combo::FixedEntryTexts texts;
        static_cast<void>(LoadResourceString(GetPluginModule(), IDS_FONT_DISPLAY, texts.display));
        static_cast<void>(LoadResourceString(GetPluginModule(), IDS_FONT_PRINT, texts.print));
        font_combo::BuildFontList(m_hWnd, comboBox, texts, m_fontItems);
    }

    void DrawFontItem(UINT controlId, const DRAWITEMSTRUCT& item) {
        font_combo::DrawFontItem(m_fontItems, controlId, item);
    }

    T* m_frame;
    WORD m_dialogId;
    FontItemList m_fontItems;

private:
    // What the controls show, read alike when the dialog opens and on OK.
    struct Controls {
        int side = -1;
        int targetMode = -1;
        int listArrange = -1;
        bool glyphsFirst = false;
        bool sizeIsNumber = false;
        UINT size = 0;
        int fontItem = -1;
        std::wstring path;
    };

    // The settings whose controls differ from what they showed at the opening.
    struct Changes {
        bool targetMode = false;
        bool listArrange = false;
        bool fontImageSize = false;
        bool ascendingHasGlyph = false;
        bool imageFontMode = false;
        bool imageFontFaceName = false;
        bool sequencesFilePath = false;
    };

    BOOL OnCommand(WORD id, WORD code, LRESULT& result) {
        result = 0;
        switch (id) {
        case IDOK:
            OnOK();
            return TRUE;
        case IDCANCEL:
            OnCancel();
            return TRUE;
        case IDC_FONT_SIZE:
            if (code != EN_KILLFOCUS) {
                return FALSE;
            }
            OnFontSizeKillFocus();
            return TRUE;
        case IDC_BROWSE:
            OnBrowse();
            return TRUE;
        default:
            return FALSE;
        }
    }

    // Adds the strings firstId..lastId and selects the item at index selected.
    void FillCombo(int controlId, UINT firstId, UINT lastId, int selected) {
        HWND combo = GetDlgItem(m_hWnd, controlId);
        for (UINT id = firstId; id <= lastId; ++id) {
            std::wstring text;
            static_cast<void>(LoadResourceString(GetPluginModule(), id, text));
            SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        }
        SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
    }

    // The whole text of a control, however long.
    std::wstring ControlText(int controlId) const {
        HWND control = GetDlgItem(m_hWnd, controlId);
        const int length = GetWindowTextLengthW(control);
        if (length <= 0) {
            return {};
        }
        std::wstring text(static_cast<size_t>(length) + 1, L'\0');
        const int copied = GetWindowTextW(control, text.data(), length + 1);
        text.resize(static_cast<size_t>(copied > 0 ? copied : 0));
        return text;
    }

    int ComboSelection(int controlId) const {
        return static_cast<int>(SendDlgItemMessageW(m_hWnd, controlId, CB_GETCURSEL, 0, 0));
    }

    // The image font item that the settings name: the fixed entries by mode, a named face among
    // the installed fonts under any of its names, and the display font when the face is not
    // listed.
    size_t FontSelection(const PluginSettingsRecord& settings) const {
        if (settings.ImageFontMode == 0 || settings.ImageFontMode == 1) {
            return static_cast<size_t>(settings.ImageFontMode);
        }
        return font_combo::ItemOfFace(m_fontItems, settings.ImageFontFaceName);
    }

    Controls ReadControls() const {
        Controls controls;
        controls.side = ComboSelection(IDC_BAR_POSITION);
        controls.targetMode = ComboSelection(IDC_TARGET_MODE);
        controls.listArrange = ComboSelection(IDC_LIST_ARRANGE);
        controls.glyphsFirst =
            SendDlgItemMessageW(m_hWnd, IDC_ASCENDING_HAS_GLYPH, BM_GETCHECK, 0, 0) != 0;
        BOOL translated = FALSE;
        controls.size = GetDlgItemInt(m_hWnd, IDC_FONT_SIZE, &translated, FALSE);
        controls.sizeIsNumber = translated != FALSE;
        controls.fontItem = ComboSelection(IDC_IMAGE_FONT);
        controls.path = ControlText(IDC_SEQUENCES_PATH);
        return controls;
    }

    // Puts the changed controls' values into settings and says which they were.
    Changes ApplyChanges(const Controls& chosen, PluginSettingsRecord& settings) const {
        Changes changes;
        if (chosen.targetMode != m_opened.targetMode) {
            changes.targetMode = true;
            settings.TargetMode = chosen.targetMode;
        }
        if (chosen.listArrange != m_opened.listArrange) {
            changes.listArrange = true;
            settings.IvsListArrange = chosen.listArrange;
        }
        if (chosen.sizeIsNumber != m_opened.sizeIsNumber ||
            (chosen.sizeIsNumber && chosen.size != m_opened.size)) {
            changes.fontImageSize = true;
            // Not range-checked here: the reload brings it into range.
            settings.FontImageSize = chosen.sizeIsNumber
                                         ? static_cast<int32_t>(chosen.size)
                                         : static_cast<int32_t>(properties::MinFontSizeInEdit);
        }
        if (chosen.glyphsFirst != m_opened.glyphsFirst) {
            changes.ascendingHasGlyph = true;
            settings.AscendingHasGlyph = chosen.glyphsFirst;
        }
        // Without a selection (the list could not be built) the image font stays as it was.
        const int font = chosen.fontItem;
        if (font != m_opened.fontItem) {
            if (font == 0 || font == 1) {
                changes.imageFontMode = true;
                settings.ImageFontMode = font;
            } else if (font >= 2 && static_cast<size_t>(font) < m_fontItems.size()) {
                changes.imageFontMode = true;
                changes.imageFontFaceName = true;
                settings.ImageFontMode = settings_rules::ImageFontModeNamedFace;
                settings.ImageFontFaceName = m_fontItems[static_cast<size_t>(font)]->text;
            }
        }
        if (chosen.path != m_opened.path) {
            changes.sequencesFilePath = true;
            settings.SequencesFilePath = chosen.path;
        }
        return changes;
    }

    void WriteSettings(const PluginSettingsRecord& settings, const Changes& changes) const {
        const auto dword = [this](bool changed, const wchar_t* name, DWORD value) {
            if (changed) {
                m_frame->WriteSettingDword(name, value);
            }
        };
        dword(changes.targetMode, L"TargetMode", static_cast<DWORD>(settings.TargetMode));
        dword(changes.listArrange, L"IvsListArrange", static_cast<DWORD>(settings.IvsListArrange));
        dword(changes.fontImageSize, L"FontImageSize", static_cast<DWORD>(settings.FontImageSize));
        dword(changes.ascendingHasGlyph, L"AscendingHasGlyph", settings.AscendingHasGlyph ? 1 : 0);
        dword(changes.imageFontMode, L"ImageFontMode", static_cast<DWORD>(settings.ImageFontMode));
        if (changes.imageFontFaceName) {
            m_frame->WriteSettingString(L"ImageFontFaceName", settings.ImageFontFaceName.c_str());
        }
        if (changes.sequencesFilePath) {
            m_frame->WriteSettingString(L"SequencesFilePath", settings.SequencesFilePath.c_str());
        }
    }

    // Rereads the sequence file once when any bar is open, and applies the settings to every open
    // bar. A file that cannot be read is reported over this dialog, which EndDialog has hidden by
    // now; no list is rebuilt then.
    void ApplyToOpenBars(const std::wstring& sequencesPath) {
        std::optional<std::wstring> loadError;
        if (AnyBarIsOpen()) {
            try {
                IvdSequenceTable& table = ProcessSequenceTable();
                ExclusiveLockGuard tableGuard(table.Lock());
                table.Load(sequencesPath);
            } catch (const IvdInfoRecordsError& error) {
                loadError = error.MessageText();
            }
        }
        if (loadError) {
            std::wstring caption;
            static_cast<void>(LoadResourceString(GetPluginModule(), IDS_DISPLAY_NAME, caption));
            MessageBoxW(m_hWnd, loadError->c_str(), caption.c_str(), MB_ICONWARNING);
            return;
        }
        ApplySettingsToOpenBars();
    }

    // Centres the dialog on its owner as a centred non-child window is: on the owner's window
    // rectangle when the owner is visible and not minimised, else on the work area of the nearest
    // monitor, and kept inside that work area. Without monitor information it stays put.
    void CenterOnOwner() {
        HWND owner = GetWindow(m_hWnd, GW_OWNER);
        HWND reference =
            owner != nullptr && IsWindowVisible(owner) != FALSE && IsIconic(owner) == FALSE
                ? owner
                : nullptr;
        HMONITOR monitor =
            MonitorFromWindow(reference != nullptr ? reference : m_hWnd, MONITOR_DEFAULTTONEAREST);
        MONITORINFO info{};
        info.cbSize = sizeof(info);
        if (monitor == nullptr || GetMonitorInfoW(monitor, &info) == FALSE) {
            return;
        }
        RECT referenceRect = info.rcWork;
        if (reference != nullptr && GetWindowRect(reference, &referenceRect) == FALSE) {
            referenceRect = info.rcWork;
        }
        RECT dialogRect{};
        if (GetWindowRect(m_hWnd, &dialogRect) == FALSE) {
            return;
        }
        const properties::DialogOrigin origin = properties::CenteredOrigin(
            {referenceRect.left, referenceRect.top, referenceRect.right, referenceRect.bottom},
            {info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom},
            dialogRect.right - dialogRect.left, dialogRect.bottom - dialogRect.top);
        SetWindowPos(m_hWnd, nullptr, origin.x, origin.y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    Controls m_opened; // what the controls showed when the dialog opened
};

} // namespace glyphwell
