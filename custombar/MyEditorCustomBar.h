// The custom bar of Glyphwell: the general bar with the variant list.
#pragma once

#include "custombar/EditorCustomBar.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <utility>

namespace glyphwell {

template <class T>
class CMyEditorCustomBar : public CEditorCustomBar<T> {
public:
    CMyEditorCustomBar(T* frame, std::wstring title, WORD dialogId)
        : CEditorCustomBar<T>(frame, std::move(title), dialogId) {}

    // The dialog's message map arrives with the bar dialog; until then every message gets the
    // default dialog handling.
    BOOL ProcessWindowMessage(HWND, UINT, WPARAM, LPARAM, LRESULT&, DWORD) override {
        return FALSE;
    }

    // The base's logic; the list refresh triggers arrive with the variant list.
    void OnEvent(UINT event, LPARAM lParam) override {
        CEditorCustomBar<T>::OnEvent(event, lParam);
    }

    HWND m_hwndList = nullptr; // list view 1029, set when the dialog initialises
    bool m_busy = false;       // a refresh or an insertion is changing the list or the document
    uint32_t m_base = 0;       // base code point that the list shows
};

} // namespace glyphwell
