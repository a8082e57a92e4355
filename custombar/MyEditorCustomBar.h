// The custom bar of Glyphwell: the general bar with the variant list. Before opening it checks the
// requirements and loads the sequence file; once open it hooks its window's thread, refreshes the
// list on the host's events, and turns the user's checks and keys into edits and host commands.
#pragma once

#include "custombar/BarDialogParts.h"
#include "custombar/EditorCustomBar.h"
#include "custombar/MainWindowHook.h"
#include "database/IvdInfoRecordsError.h"
#include "database/IvdSequenceTable.h"
#include "database/SequenceText.h"
#include "host/ResourceString.h"
#include "platform/ScopeGuards.h"
#include "resources/ResourceIds.h"
#include "variants/VariantBarOperations.h"

#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace glyphwell {

// Host events after which the list is rebuilt with the coverage prepared first, and those after
// which a refresh without force follows. 0x10000 is in both: the forced one runs first.
inline constexpr UINT BarForcedRefreshEvents = 0x100 | 0x8000 | 0x10000 | 0x40000;
inline constexpr UINT BarRefreshEvents = 0x10 | 0x20 | 0x200 | 0x10000;

template <class T>
class CMyEditorCustomBar : public CEditorCustomBar<T> {
public:
    CMyEditorCustomBar(T* frame, std::wstring title, WORD dialogId)
        : CEditorCustomBar<T>(frame, std::move(title), dialogId) {}

    // The message map of dialog 124; everything else gets the default dialog handling.
    BOOL ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                              LRESULT& result, DWORD mapId) override {
        static_cast<void>(hwnd);
        static_cast<void>(mapId);
        result = 0;
        switch (message) {
        case WM_INITDIALOG:
            result = OnInitDialog();
            return TRUE;
        case WM_DESTROY:
            // A pause that a refused opening left ends while the list still exists; the default
            // handling follows.
            m_openingPause.reset();
            return FALSE;
        case WM_SIZE:
            LayoutVariantList(this->m_hWnd, m_hwndList, static_cast<short>(LOWORD(lParam)),
                              static_cast<short>(HIWORD(lParam)));
            return TRUE;
        case WM_CONTEXTMENU:
            OnListContextMenu(
                POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
            return TRUE;
        case WM_NOTIFY:
            return wParam == IDC_VARIANT_LIST && lParam != 0
                       ? OnListNotify(*reinterpret_cast<NMHDR*>(lParam))
                       : FALSE;
        case WM_DPICHANGED_AFTERPARENT:
            // The bar moved to a monitor of another DPI: the images are drawn again at its size.
            RefreshVariantList(true);
            return TRUE;
        default:
            if (message >= 0xC000 && message == ApplyStoredSettingsMessage()) {
                ApplyStoredSettings();
                return TRUE;
            }
            if (message >= 0xC000 && message == CloseRequestMessage()) {
                this->Close();
                return TRUE;
            }
            return FALSE;
        }
    }

    // The stored settings, as another thread's properties dialog left them, taken by this bar on
    // its own thread: the poster holds no lock and waits for nothing.
    void PostApplyStoredSettings() {
        if (HWND dialog = this->m_hWnd; dialog != nullptr) {
            PostMessageW(dialog, ApplyStoredSettingsMessage(), 0, 0);
        }
    }
    // Closes the bar on its own thread when that thread next pumps, for an unload that could not
    // wait for it.
    void PostCloseRequest() {
        if (HWND dialog = this->m_hWnd; dialog != nullptr) {
            PostMessageW(dialog, CloseRequestMessage(), 0, 0);
        }
    }

    // The stored settings in an open bar: its list arrangement, its coverage and a forced
    // refresh. On the bar's own thread. A bar still opening (its dialog made, the host not yet
    // done docking it: a host may run the thread's queued messages meanwhile) takes them once it
    // is open, since what it read for its first list may be older.
    void ApplyStoredSettings() {
        if (!this->IsOpen()) {
            m_storedSettingsPending = this->m_hWnd != nullptr && IsWindow(this->m_hWnd) != FALSE;
            return;
        }
        ApplyListArrangement();
        PrepareFontCoverage();
        RefreshVariantList(true);
    }

    // The base's logic, then the refresh triggers.
    void OnEvent(UINT event, LPARAM lParam) override {
        CEditorCustomBar<T>::OnEvent(event, lParam);
        if ((event & BarForcedRefreshEvents) != 0) {
            PrepareFontCoverage();
            RefreshVariantList(true);
        }
        if ((event & BarRefreshEvents) != 0) {
            RefreshVariantList(false);
        }
    }

    // Requirements, the sequence file when no table is loaded yet, and a first list, filled
    // before the host shows the bar.
    void OnBeforeOpen(CustomBarOpenInfo* info, BOOL* proceed) override {
        static_cast<void>(info);
        m_storedSettingsPending = false;
        if (!this->m_frame->CheckRequirements()) {
            *proceed = FALSE;
            return;
        }
        std::optional<WideString> loadError;
        {
            // The table's lock alone, around the file's reading; it is released before the
            // warning box, whose modal loop may run anything.
            const std::wstring path = CopyPluginSettings().SequencesFilePath;
            IvdSequenceTable& table = ProcessSequenceTable();
            ExclusiveLockGuard tableGuard(table.Lock());
            if (!table.IsLoaded()) {
                try {
                    table.Load(path);
                } catch (const IvdInfoRecordsError& error) {
                    loadError = error.MessageText();
                }
            }
        }
        if (loadError) {
            *proceed = FALSE;
            std::wstring caption;
            static_cast<void>(LoadResourceString(GetPluginModule(), IDS_DISPLAY_NAME, caption));
            MessageBoxW(this->m_frame->m_hwndMain, loadError->c_str(), caption.c_str(),
                        MB_ICONWARNING);
            return;
        }
        PrepareFontCoverage();
        // The list's painting stays paused until the host has docked the bar: the list lays
        // itself out, with its scroll bars, once at its docked size instead of first at the
        // template's and again when the host resizes it.
        m_openingPause.emplace(m_hwndList);
        RefreshVariantList(true);
    }

    // Before the dialog is shown, so that the list lays itself out while it is still hidden.
    void OnDocked(CustomBarOpenInfo* info) override {
        static_cast<void>(info);
        ResumeListPainting();
    }

    void OnAfterOpen(CustomBarOpenInfo* info) override {
        static_cast<void>(info);
        InstallMainWindowHook(this->m_frame->m_hwndMain, this->m_frame->m_hook);
        if (std::exchange(m_storedSettingsPending, false)) {
            ApplyStoredSettings();
        }
    }

    void OnBarClosing(CustomBarNotice* notice) override {
        static_cast<void>(notice);
        ReleaseMainWindowHook(this->m_frame->m_hook);
    }

    // Enter checks the selected item, Escape and two of the host's accelerators go to the host;
    // then the dialog's own keyboard navigation.
    BOOL PreTranslateMessage(MSG* message) override {
        if (message == nullptr) {
            return FALSE;
        }
        // The host hands over every message of its loop: the message is looked at before the
        // focus, which is a round trip to the window server under Wine.
        HWND list = m_hwndList;
        if (message->message == WM_KEYDOWN && list != nullptr && GetFocus() == list &&
            IsChild(this->m_hWnd, list) != FALSE) {
            const bool alt = GetKeyState(VK_MENU) < 0;
            const bool control = GetKeyState(VK_CONTROL) < 0;
            const bool shift = GetKeyState(VK_SHIFT) < 0;
            switch (message->wParam) {
            case VK_RETURN: {
                const auto selected = static_cast<int>(
                    SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
                if (selected >= 0) {
                    // The item-changed notice that follows writes the sequence.
                    SetItemStateImage(list, selected, ListChecked);
                }
                return TRUE;
            }
            case VK_ESCAPE:
                SendMessageW(this->m_frame->m_hwndMain, HOSTMSG_RUN_COMMAND, HostCommandEscape, 0);
                return TRUE;
            default: {
                const UINT command =
                    MatchHostAccelerator(this->m_hWnd, message->wParam, alt, control, shift);
                if (command == HostCommandAcceleratorA || command == HostCommandAcceleratorB) {
                    SendMessageW(this->m_frame->m_hwndMain, HOSTMSG_RUN_COMMAND, command, 0);
                    return TRUE;
                }
                break;
            }
            }
        }
        if (this->m_hWnd == nullptr) {
            return FALSE;
        }
        return IsDialogMessageW(this->m_hWnd, message);
    }

    // Moves the open bar to another side: the host docks it anew first, and only then is the old
    // bar closed, so that the host's notice for the old id no longer matches this bar.
    void SetPosition(int position) {
        if (position == this->m_position || !this->IsOpen()) {
            return;
        }
        RECT oldContainer{};
        RECT dialog{};
        if (GetClientRect(this->m_container, &oldContainer) == FALSE ||
            GetWindowRect(this->m_hWnd, &dialog) == FALSE) {
            return;
        }
        POINT topLeft{dialog.left, dialog.top};
        POINT bottomRight{dialog.right, dialog.bottom};
        if (ScreenToClient(this->m_container, &topLeft) == FALSE ||
            ScreenToClient(this->m_container, &bottomRight) == FALSE) {
            return;
        }
        dialog = RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
        CustomBarOpenInfo info{};
        info.dialog = this->m_hWnd;
        info.title = this->m_title.c_str();
        info.side = position;
        const auto id =
            static_cast<UINT>(SendMessageW(this->m_frame->m_hwndMain, HOSTMSG_OPEN_CUSTOM_BAR, 0,
                                           reinterpret_cast<LPARAM>(&info)));
        if (id == 0) {
            return;
        }
        const UINT oldId = this->m_barId;
        this->m_barId = id;
        this->m_container = info.container;
        this->m_position = position;
        SendMessageW(this->m_frame->m_hwndMain, HOSTMSG_CLOSE_CUSTOM_BAR, oldId, 0);
        RECT newContainer{};
        if (GetClientRect(this->m_container, &newContainer) == FALSE) {
            return;
        }
        const LONG width = (newContainer.right - newContainer.left) +
                           (oldContainer.right - oldContainer.left) - dialog.left - dialog.right;
        const LONG height = (newContainer.bottom - newContainer.top) +
                            (oldContainer.bottom - oldContainer.top) - dialog.top - dialog.bottom;
        SetWindowPos(this->m_hWnd, nullptr, dialog.left, dialog.top, width, height, SWP_NOZORDER);
    }

    // The stored list arrangement: icons from the left, or from the top. A style that is already
    // the stored one is not written again (a new bar from the top, as its template has it): the
    // write would cost a round trip to the window server for no change.
    void ApplyListArrangement() {
        if (IsWindow(m_hwndList) == FALSE) {
            return;
        }
        const int arrange = CopyPluginSettings().IvsListArrange;
        const auto style = static_cast<DWORD>(GetWindowLongPtrW(m_hwndList, GWL_STYLE));
        DWORD arranged = style;
        if (arrange == 0) {
            arranged = style | LVS_ALIGNLEFT;
        } else if (arrange == 1) {
            arranged = style & ~DWORD{LVS_ALIGNLEFT};
        }
        if (arranged != style) {
            SetWindowLongPtrW(m_hwndList, GWL_STYLE, static_cast<LONG_PTR>(arranged));
        }
    }

    // The variant list's operations over this bar's fields.
    void RefreshVariantList(bool force) { variants::RefreshVariantList(Fields(), force); }
    void PrepareFontCoverage() { variants::PrepareFontCoverage(Fields()); }
    void InsertSequence(uint32_t base, uint32_t selector) {
        variants::InsertSequence(Fields(), base, selector);
    }

    // The context menu at a screen point; choosing its item opens the properties.
    void OnListContextMenu(POINT point) {
        platform::ScopedMenu menu(
            LoadMenuW(GetPluginModule(), MAKEINTRESOURCEW(IDR_BAR_CONTEXT_MENU)));
        HMENU popup = menu.Get() != nullptr ? GetSubMenu(menu.Get(), 0) : nullptr;
        if (popup == nullptr || IsMenu(popup) == FALSE) {
            return;
        }
        point = PullOntoMonitor(point);
        const auto command = static_cast<UINT>(TrackPopupMenu(
            popup, TPM_RETURNCMD | TPM_RIGHTBUTTON, point.x, point.y, 0, m_hwndList, nullptr));
        if (command == ID_BAR_PROPERTIES) {
            this->m_frame->ShowProperties();
        }
        // The menu's scope guard destroys it together with its popup.
    }

    // The check boxes work as radio buttons: checking an item unchecks the others and writes its
    // sequence; unchecking the checked item is undone.
    void OnListItemChanged(const NMLISTVIEW& change) {
        thread_local bool inHandler = false;
        // The focus is asked last: the question is a round trip to the window server, and the
        // refresh's own changes, with busy set, need no answer.
        if (change.hdr.hwndFrom != m_hwndList || m_busy || inHandler || GetFocus() != m_hwndList) {
            return;
        }
        struct Reentry {
            bool& flag;
            explicit Reentry(bool& f) : flag(f) { flag = true; }
            ~Reentry() { flag = false; }
            Reentry(const Reentry&) = delete;
            Reentry& operator=(const Reentry&) = delete;
        } reentry(inHandler);
        const bool oldChecked = (change.uOldState & ListStateImageMask) == ListChecked;
        const bool newChecked = (change.uNewState & ListStateImageMask) == ListChecked;
        if (oldChecked && !newChecked) {
            SetItemStateImage(m_hwndList, change.iItem, ListChecked);
        } else if (!oldChecked && newChecked) {
            const auto count = static_cast<int>(SendMessageW(m_hwndList, LVM_GETITEMCOUNT, 0, 0));
            for (int i = 0; i < count; ++i) {
                if (i != change.iItem) {
                    m_busy = true;
                    SetItemStateImage(m_hwndList, i, ListUnchecked);
                    m_busy = false;
                }
            }
            const std::optional<uint32_t> selector = ItemSelector(m_hwndList, change.iItem);
            if (selector && !m_busy) {
                InsertSequence(m_base, *selector);
            }
        }
    }

    HWND m_hwndList = nullptr; // list view 1029, set when the dialog initialises
    bool m_busy = false;       // a refresh or an insertion is changing the list or the document
    uint32_t m_base = 0;       // base code point that the list shows

private:
    variants::ListSource m_listSource; // what the list's items were built from
    // The list's painting, paused from the first list's rebuild until the host has docked the bar.
    std::optional<platform::ScopedWindowRedraw> m_openingPause;
    // The stored settings changed while the bar was opening: they are applied once it is open.
    bool m_storedSettingsPending = false;
    // Registered, so that no dialog's own message can mean them.
    static UINT ApplyStoredSettingsMessage() {
        return RegisterWindowMessageW(L"Glyphwell.ApplyStoredSettings");
    }
    static UINT CloseRequestMessage() { return RegisterWindowMessageW(L"Glyphwell.CloseBar"); }

    variants::BarFields Fields() {
        return variants::BarFields{
            this->m_frame->m_hwndMain, this->m_hWnd, m_hwndList, &m_busy, &m_base, &m_listSource,
            m_openingPause.has_value()};
    }

    // Ends the pause of the list's painting that the opening holds, and reveals the checked item
    // at the list's docked size. The items are arranged at that size while the painting is still
    // paused: the list view placed them at the template's width as they were inserted, and
    // arranging them while painting would invalidate every item it moves, each one on its own,
    // just before the resumption invalidates the whole list anyway. The resumption's own
    // arrangement then finds every item in place.
    void ResumeListPainting() {
        if (!m_openingPause) {
            return;
        }
        SendMessageW(m_hwndList, LVM_ARRANGE, LVA_DEFAULT, 0);
        m_openingPause.reset();
        const auto mark = static_cast<int>(SendMessageW(m_hwndList, LVM_GETSELECTIONMARK, 0, 0));
        if (mark >= 0) {
            SendMessageW(m_hwndList, LVM_ENSUREVISIBLE, static_cast<WPARAM>(mark), TRUE);
        }
    }

    LRESULT OnInitDialog() {
        m_hwndList = GetDlgItem(this->m_hWnd, IDC_VARIANT_LIST);
        PrepareVariantList(m_hwndList);
        // A new bar shows the stored arrangement, not the template's.
        ApplyListArrangement();
        // FALSE: the system sets no default focus.
        return FALSE;
    }

    BOOL OnListNotify(NMHDR& header) {
        switch (header.code) {
        case LVN_ITEMACTIVATE:
            // Item -1 would address every item at once.
            if (const auto& activate = reinterpret_cast<const NMITEMACTIVATE&>(header);
                header.hwndFrom == m_hwndList && activate.iItem >= 0) {
                SetItemStateImage(m_hwndList, activate.iItem, ListChecked);
            }
            return TRUE;
        case LVN_ITEMCHANGED:
            OnListItemChanged(reinterpret_cast<const NMLISTVIEW&>(header));
            return TRUE;
        case LVN_GETINFOTIPW:
            if (header.hwndFrom == m_hwndList) {
                auto& tip = reinterpret_cast<NMLVGETINFOTIPW&>(header);
                if (const std::optional<uint32_t> selector = ItemSelector(m_hwndList, tip.iItem)) {
                    CopyTruncated(FormatSequenceDescription(IvdSequenceKey{m_base, *selector}),
                                  tip.pszText, tip.cchTextMax);
                }
            }
            return TRUE;
        default:
            return FALSE;
        }
    }
};

} // namespace glyphwell
