// The hooks on a host main window's thread that rebuild the variant list after the host has
// handled a command of the two watched ranges (font entries and configurations), which reach the
// plug-in without an event. Accelerators and toolbars send their commands, which the
// WH_CALLWNDPROCRET hook sees after the window procedure; a menu posts its command to the
// window's queue, which only a WH_GETMESSAGE hook sees, before it is dispatched.
#pragma once

#include "platform/ScopeGuards.h"

#include <windows.h>

namespace glyphwell {

// The command ids after which the list may need rebuilding: WM_COMMAND or HOSTMSG_RUN_COMMAND
// whose low 16 bits of wParam lie in 8704..8724 or 4736..4799.
[[nodiscard]] bool IsWatchedHostCommand(UINT message, WPARAM wParam) noexcept;

// The two hooks of one frame, installed and released together.
struct MainWindowHooks {
    platform::WindowsHookCell sent;   // WH_CALLWNDPROCRET: sent commands
    platform::WindowsHookCell posted; // WH_GETMESSAGE: posted commands
    [[nodiscard]] bool IsSet() const noexcept { return sent.IsSet(); }
    // Unhooks both without posting or pumping (the DLL's detach).
    void ReleaseWithoutPumping() noexcept {
        posted.ReleaseWithoutPumping();
        sent.ReleaseWithoutPumping();
    }
};

// Installs both hooks for the thread of mainWindow, unless they are set already (a failed install
// is not retried until they are released).
void InstallMainWindowHook(HWND mainWindow, MainWindowHooks& hooks);

// Unhooks both, wakes every window, pumps the calling thread's queue and empties the cells. Call
// it on the main window's own thread; it takes no lock.
void ReleaseMainWindowHook(MainWindowHooks& hooks) noexcept;

// After a watched command handled by an "EmEditorMainFrame3" window whose bar is open: the
// coverage and a forced refresh of that bar (RefreshOpenBarOf).
LRESULT CALLBACK MainWindowHookProc(int code, WPARAM wParam, LPARAM lParam);

// A watched command taken from the queue of an "EmEditorMainFrame3" window is still to be
// handled: a message of the plug-in's own is posted behind it to the same window, and when that
// one is taken from the queue, the command has been dispatched; the refresh runs then, and the
// message becomes WM_NULL, so that the host never sees it.
LRESULT CALLBACK PostedCommandHookProc(int code, WPARAM wParam, LPARAM lParam);

} // namespace glyphwell
