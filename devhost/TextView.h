// The "EmEditorView" window: a multi-line EDIT control under the host's class name that keeps
// track of which end of the selection is the caret, reports changes, and turns Delete and
// Backspace into the host's deletion commands. Every function runs on the view's thread.
#pragma once

#include "devhost/TextModel.h"

#include <windows.h>

#include <functional>
#include <string>

namespace devhost {

struct TextViewCallbacks {
    // events: kEventTextChanged, kEventCharTyped, kEventCaretMoved bits of one batch.
    std::function<void(HWND view, UINT events)> changed;
    // Delete and Backspace without Ctrl: commands 4135 and 4186.
    std::function<void(HWND view, UINT command)> command;
    // WM_SETREDRAW reached the view (the plug-in pauses painting around its edits).
    std::function<void(HWND view, BOOL enable)> redraw;
    // Host messages sent to the view are answered as the main window answers them.
    std::function<LRESULT(HWND view, UINT message, WPARAM wParam, LPARAM lParam)> hostMessage;
};

bool RegisterTextViewClass(HINSTANCE instance);
HWND CreateTextView(HWND parent, HINSTANCE instance, TextViewCallbacks* callbacks);

std::wstring ViewDocument(HWND view); // "\n" between lines
// Replaces the text without events; the caret goes to the start.
void ViewSetDocument(HWND view, const std::wstring& document);
TextPosition ViewCaret(HWND view);
TextPosition ViewAnchor(HWND view);
// Document offsets of the selection, begin <= end.
void ViewSelectionRange(HWND view, size_t* begin, size_t* end);
void ViewSetSelection(HWND view, TextPosition anchor, TextPosition caret);
// Replaces the selection (or inserts at the caret) and leaves the caret after the new text.
void ViewReplaceSelection(HWND view, const std::wstring& text);
void ViewDeleteRange(HWND view, size_t begin, size_t end);

} // namespace devhost
