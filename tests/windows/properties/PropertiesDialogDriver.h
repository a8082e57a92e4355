// Drives the plug-in's properties dialog from the modal answerer's thread: reads what its controls
// show, types, moves the focus and presses its buttons, as a person would.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

namespace glyphwell::test {

inline const std::wstring PropertiesCaption = L"Glyphwellのプロパティ";
inline const std::wstring DisplayNameCaption = L"Glyphwell";

inline constexpr int SideCombo = 1020;
inline constexpr int TargetCombo = 1021;
inline constexpr int ArrangeCombo = 1022;
inline constexpr int FontCombo = 1023;
inline constexpr int SizeEdit = 1024;
inline constexpr int SizeSpin = 1025;
inline constexpr int GlyphCheck = 1026;
inline constexpr int PathEdit = 1027;
inline constexpr int BrowseButton = 1028;
inline constexpr int Separator = 1030;

// The control's whole text, however long.
inline std::wstring ControlText(HWND dialog, int id) {
    const int length = GetWindowTextLengthW(GetDlgItem(dialog, id));
    std::wstring text(static_cast<size_t>(std::max(length, 0)) + 1, L'\0');
    const UINT copied = GetDlgItemTextW(dialog, id, text.data(), length + 1);
    text.resize(copied);
    return text;
}

inline std::vector<std::wstring> ComboItems(HWND dialog, int id) {
    std::vector<std::wstring> items;
    const auto count = SendDlgItemMessageW(dialog, id, CB_GETCOUNT, 0, 0);
    for (LRESULT index = 0; index < count; ++index) {
        wchar_t text[256] = {};
        SendDlgItemMessageW(dialog, id, CB_GETLBTEXT, static_cast<WPARAM>(index),
                            reinterpret_cast<LPARAM>(text));
        items.emplace_back(text);
    }
    return items;
}

inline int Selection(HWND dialog, int id) {
    return static_cast<int>(SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0));
}

// Selects as the user does: the selection changes and the dialog hears of it.
inline void Select(HWND dialog, int id, int index) {
    SendDlgItemMessageW(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

inline void SetText(HWND dialog, int id, const std::wstring& text) {
    SetDlgItemTextW(dialog, id, text.c_str());
}

inline void SetChecked(HWND dialog, bool checked) {
    SendDlgItemMessageW(dialog, GlyphCheck, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

// The dialog's own thread moves the focus.
inline void Focus(HWND dialog, int id) {
    SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, id)), TRUE);
}

// A key as the dialog's message loop sees it; IsDialogMessage turns Enter and Tab into the
// dialog's navigation.
inline void PostKey(HWND dialog, int id, WPARAM key) {
    HWND control = GetDlgItem(dialog, id);
    PostMessageW(control, WM_KEYDOWN, key, 1);
    PostMessageW(control, WM_KEYUP, key, 0xC0000001);
}

inline void Press(HWND dialog, int id) {
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// Waits until the control's text satisfies done, up to a second.
template <class Done>
bool WaitForText(HWND dialog, int id, Done done) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (done(ControlText(dialog, id))) {
            return true;
        }
        Sleep(10);
    }
    return false;
}

inline RECT WindowRect(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

} // namespace glyphwell::test
