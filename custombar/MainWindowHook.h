// The hook on a host main window's thread that rebuilds the variant list after the host has
// handled a command of the two watched ranges (font entries and configurations), which reach the
// plug-in without an event.
#pragma once

#include "platform/ScopeGuards.h"

#include <windows.h>

namespace glyphwell {

// The command ids after which the list may need rebuilding: WM_COMMAND or HOSTMSG_RUN_COMMAND
// whose low 16 bits of wParam lie in 8704..8724 or 4736..4799.
[[nodiscard]] bool IsWatchedHostCommand(UINT message, WPARAM wParam) noexcept;

// Installs a WH_CALLWNDPROCRET hook for the thread of mainWindow into cell, unless the cell is set
// already (a failed install is not retried until the cell is released).
void InstallMainWindowHook(HWND mainWindow, platform::WindowsHookCell& cell);

// Unhooks, wakes every window, pumps the calling thread's queue and empties the cell. Call it on
// the main window's own thread; it takes no lock.
void ReleaseMainWindowHook(platform::WindowsHookCell& cell) noexcept;

// After a watched command handled by an "EmEditorMainFrame3" window whose bar is open: the
// coverage and a forced refresh of that bar (RefreshOpenBarOf).
LRESULT CALLBACK MainWindowHookProc(int code, WPARAM wParam, LPARAM lParam);

} // namespace glyphwell
