// The wall at a window procedure of the host: no exception leaves it into Win32, which cannot
// carry one; a message whose handling threw ends with 0.
#pragma once

#include <windows.h>

#include <exception>

namespace devhost {

using PlainWindowProcedure = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

template <PlainWindowProcedure Procedure>
LRESULT CALLBACK ProcedureWall(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    try {
        return Procedure(window, message, wParam, lParam);
    } catch (const std::exception&) {
        return 0;
    }
}

} // namespace devhost
