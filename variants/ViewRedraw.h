// Pausing and resuming the painting of the host's text view around an edit.
#pragma once

#include <windows.h>

namespace glyphwell {

// Sends WM_SETREDRAW with enable to the first "EmEditorView" child of anyWindow's root owner;
// with enable TRUE it also repaints the view at once. Does nothing when the view is not found.
void SetViewRedraw(HWND anyWindow, BOOL enable) noexcept;

} // namespace glyphwell
