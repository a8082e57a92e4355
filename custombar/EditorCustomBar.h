// The general mechanics of a custom bar that the host docks at one side of its main window: the
// modeless dialog, the host's id and container of the open bar, the start-up and side settings.
// T is the frame class; every host message goes through its m_hwndMain.
#pragma once

#include "platform/DialogImpl.h"

#include <windows.h>

#include <string>
#include <utility>

namespace glyphwell {

template <class T>
class CEditorCustomBar : public platform::CDialogImpl {
public:
    CEditorCustomBar(T* frame, std::wstring title, WORD dialogId)
        : m_title(std::move(title)), m_dialogId(dialogId), m_frame(frame) {}

    // Every event that reaches the frame. Opening, closing and the bar settings on the host's
    // events arrive with the bar's lifecycle; until then no event changes the bar.
    virtual void OnEvent(UINT event, LPARAM lParam) {
        static_cast<void>(event);
        static_cast<void>(lParam);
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
};

} // namespace glyphwell
