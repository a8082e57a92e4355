// The general mechanics of a custom bar that the host docks at one side of its main window: the
// modeless dialog, the host's id and container of the open bar, the start-up and side settings.
// T is the frame class; every host message goes through its m_hwndMain.
#pragma once

#include "platform/DialogImpl.h"
#include "host/HostEvents.h"
#include "host/HostMessages.h"
#include "host/PluginModule.h"
#include "host/PluginSettings.h"
#include "host/SettingsStore.h"

#include <windows.h>

#include <memory>
#include <string>
#include <utility>

namespace glyphwell {

template <class T>
class CEditorCustomBar : public platform::CDialogImpl {
public:
    CEditorCustomBar(T* frame, std::wstring title, WORD dialogId)
        : m_title(std::move(title)), m_dialogId(dialogId), m_frame(frame) {}
    // Leaves the dialog window alone: every path that deletes a bar has closed it first.
    ~CEditorCustomBar() override = default;

    // Every message to the bar's dialog holds the frame, and with it this bar, until its handler
    // is done: a click's insertion, the context menu's modal dialog or a posted refresh may make
    // the host destroy the main window, whose frame is then freed when this hold lets go. A
    // frame that no shared owner ever held (a test's own) is kept alive by whoever made it.
    std::shared_ptr<void> HoldForMessage(bool& dying) override {
        const std::weak_ptr<T> owner = m_frame->weak_from_this();
        std::shared_ptr<T> hold = owner.lock();
        const std::weak_ptr<T> none;
        const bool everShared = owner.owner_before(none) || none.owner_before(owner);
        dying = hold == nullptr && everShared;
        return hold;
    }

    // Before the host is asked to dock the dialog; clearing proceed keeps the bar closed.
    virtual void OnBeforeOpen(CustomBarOpenInfo* info, BOOL* proceed) {
        static_cast<void>(info);
        static_cast<void>(proceed);
    }
    // The host has docked the dialog, which is not shown yet.
    virtual void OnDocked(CustomBarOpenInfo* info) { static_cast<void>(info); }
    virtual void OnAfterOpen(CustomBarOpenInfo* info) { static_cast<void>(info); }
    virtual void OnBarNotify(CustomBarNotice* notice) { static_cast<void>(notice); }
    // The host has closed this bar; the dialog still exists.
    virtual void OnBarClosing(CustomBarNotice* notice) { static_cast<void>(notice); }
    // TRUE when the message was consumed.
    virtual BOOL PreTranslateMessage(MSG* message) {
        if (message == nullptr || m_hWnd == nullptr || IsWindow(m_hWnd) == FALSE) {
            return FALSE;
        }
        return IsDialogMessageW(m_hWnd, message);
    }

    // Every event that reaches the frame: the start-up decision, the window going away and the
    // host's notices about this bar. Several steps may apply to one event.
    virtual void OnEvent(UINT event, LPARAM lParam) {
        if ((event & HOST_EVENT_MAIN_CREATED) != 0 && BarSettingsEnabled.load() &&
            !m_startupHandled) {
            m_startupHandled = true;
            LoadBarSettings();
            if (m_openStartup) {
                Open();
            } else {
                Close();
            }
        }
        if ((event & HOST_EVENT_MAIN_CLOSING) != 0) {
            Close();
        }
        auto* notice = reinterpret_cast<CustomBarNotice*>(lParam);
        if ((event & HOST_EVENT_BAR_NOTICE) != 0 && IsNoticeForThisBar(notice)) {
            OnBarNotify(notice);
        }
        if ((event & HOST_EVENT_BAR_CLOSED) != 0 && IsNoticeForThisBar(notice)) {
            // Releasing the hook pumps, and a message dispatched there may make the host destroy
            // the window: the event's route holds the frame, so this bar outlives the handler.
            OnBarClosing(notice);
            DestroyDialog();
            // The host has removed the bar itself: no close message goes back.
            m_barId = 0;
            m_container = nullptr;
            if (BarSettingsEnabled.load()) {
                m_openStartup = (notice->flags & 1) != 0;
                SaveBarSettings();
            }
        }
    }

    virtual void LoadBarSettings() {
        using namespace settings_rules;
        m_openStartup =
            OpenStartupFromStored(m_frame->ReadSettingDword(m_openStartupName, DefaultOpenStartup));
        m_position = PositionFromStored(m_frame->ReadSettingDword(m_positionName, DefaultPosition));
    }

    virtual void SaveBarSettings() {
        m_frame->WriteSettingDword(m_openStartupName, m_openStartup ? 1 : 0);
        m_frame->WriteSettingDword(m_positionName, static_cast<DWORD>(m_position));
    }

    // Creates the dialog, lets OnBeforeOpen agree, and asks the host to dock it. A refused or
    // failed open leaves no dialog behind.
    void Open() {
        if (m_barId != 0 && IsWindow(m_hWnd) != FALSE) {
            return;
        }
        m_barId = 0;
        DestroyDialog();
        if (this->Create(GetPluginModule(), m_dialogId, m_frame->m_hwndMain, 0) == nullptr) {
            m_hWnd = nullptr;
            return;
        }
        try {
            CustomBarOpenInfo info{};
            info.dialog = m_hWnd;
            info.title = m_title.c_str();
            info.side = m_position;
            BOOL proceed = TRUE;
            OnBeforeOpen(&info, &proceed);
            if (proceed != FALSE && IsWindow(m_hWnd) != FALSE) {
                const auto id =
                    static_cast<UINT>(SendMessageW(m_frame->m_hwndMain, HOSTMSG_OPEN_CUSTOM_BAR, 0,
                                                   reinterpret_cast<LPARAM>(&info)));
                if (id != 0) {
                    m_barId = id;
                    m_container = info.container;
                    OnDocked(&info);
                    ShowWindow(m_hWnd, SW_SHOW);
                    OnAfterOpen(&info);
                }
            }
        } catch (...) {
            if (m_barId == 0) {
                DestroyDialog();
                m_container = nullptr;
            }
            throw;
        }
        if (m_barId == 0) {
            DestroyDialog();
            m_container = nullptr;
        }
    }

    // Tells the host (when the bar has an id) and destroys the dialog. Runs on the thread of the
    // frame's main window, which owns the dialog.
    void Close() {
        if (m_barId != 0) {
            SendMessageW(m_frame->m_hwndMain, HOSTMSG_CLOSE_CUSTOM_BAR, m_barId, 0);
        }
        DestroyDialog();
        m_barId = 0;
        m_container = nullptr;
    }

    // Open: the host gave an id and a container, and the dialog is still a window.
    bool IsOpen() const {
        return m_barId != 0 && this->m_hWnd != nullptr && m_container != nullptr &&
               IsWindow(this->m_hWnd) != FALSE;
    }

    const wchar_t* m_openStartupName = L"OpenStartup";
    const wchar_t* m_positionName = L"Position";
    bool m_startupHandled = false;
    bool m_openStartup = false;
    int m_position = 2; // 0 left, 1 top, 2 right, 3 bottom
    std::wstring m_title;
    WORD m_dialogId;
    T* m_frame;
    HWND m_container = nullptr;
    UINT m_barId = 0; // 0 while closed

protected:
    // A closed bar has no id, so no notice is its own, not even one carrying 0.
    bool IsNoticeForThisBar(const CustomBarNotice* notice) const {
        return notice != nullptr && m_barId != 0 && notice->barId == m_barId;
    }

    void DestroyDialog() {
        if (m_hWnd != nullptr) {
            if (IsWindow(m_hWnd) != FALSE) {
                this->DestroyWindow();
            }
            m_hWnd = nullptr;
        }
    }
};

} // namespace glyphwell
