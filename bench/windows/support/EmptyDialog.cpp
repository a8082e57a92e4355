/*
 * Creates a dialog from its template with a procedure that handles nothing.
 */
#include "bench/windows/support/EmptyDialog.h"

namespace glyphwell::bench {
namespace {

INT_PTR CALLBACK EmptyDialogProc(HWND, UINT, WPARAM, LPARAM) {
    // FALSE leaves each message to the dialog manager's default handling.
    return FALSE;
}

} // namespace

HWND CreateEmptyDialog(HMODULE module, WORD id, HWND parent) {
    return CreateDialogParamW(module, MAKEINTRESOURCEW(id), parent, EmptyDialogProc, 0);
}

void CreateAndDestroyEmptyDialog(HMODULE module, WORD id) {
    if (HWND dialog = CreateEmptyDialog(module, id)) {
        DestroyWindow(dialog);
    }
}

} // namespace glyphwell::bench
