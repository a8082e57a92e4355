/*
 * Switches the host view's painting through its root owner, found afresh on each call; no state is
 * kept, so nested pauses are not counted.
 */
#include "variants/ViewRedraw.h"

namespace glyphwell {

void SetViewRedraw(HWND anyWindow, BOOL enable) noexcept {
    HWND root = GetAncestor(anyWindow, GA_ROOTOWNER);
    HWND view = FindWindowExW(root, nullptr, L"EmEditorView", nullptr);
    if (!IsWindow(view)) {
        return;
    }
    SendMessageW(view, WM_SETREDRAW, static_cast<WPARAM>(enable), 0);
    if (enable) {
        // Turning painting back on does not itself redraw what changed meanwhile, so the view, its
        // frame and children are repainted before returning.
        RedrawWindow(view, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_INTERNALPAINT | RDW_ERASE | RDW_ALLCHILDREN |
                         RDW_UPDATENOW | RDW_ERASENOW | RDW_FRAME);
    }
}

} // namespace glyphwell
