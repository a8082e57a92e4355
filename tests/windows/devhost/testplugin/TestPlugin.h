// The probes of the host's test plug-in, resolved by the tests with GetProcAddress. The plug-in
// plays the host's counterpart the way the real one does: a bar with a dialog, a hook on the
// main window's thread, PreTranslateMessage, properties and uninstall.
#pragma once

#include <windows.h>

#include <cstdint>

// PlugInProc code of the test plug-in's edit: host command wParam (a deletion), then
// HOSTMSG_INSERT_TEXT with the text at lParam, as the real plug-in replaces a target.
inline constexpr UINT kProcTestEdit = 0x7E01;

extern "C" {
// Events the plug-in's OnEvents received, in order (up to capacity); returns the count.
using TestPluginEventsFn = size_t(WINAPI*)(UINT* events, HWND* views, size_t capacity);
// Side of the next bar it opens.
using TestPluginSetSideFn = void(WINAPI*)(int side);
// Opens a new bar at side for the open dialog, then closes the old one, as a move does.
using TestPluginMoveBarFn = UINT(WINAPI*)(HWND main, int side);
using TestPluginBarIdFn = UINT(WINAPI*)(HWND main);
using TestPluginBarDialogFn = HWND(WINAPI*)(HWND main);
// Watched command ids (WM_COMMAND or 0x0816) that its WH_CALLWNDPROCRET hook saw.
using TestPluginWatchedFn = size_t(WINAPI*)(UINT* messages, UINT* ids, size_t capacity);
using TestPluginCountFn = size_t(WINAPI*)();
// QueryStatus sleeps this long from its next call on (TestPlugin_QueryStatusCalls counts them),
// so that a test can hold a window's thread inside the plug-in.
using TestPluginSetQueryStatusDelayFn = void(WINAPI*)(DWORD milliseconds);
// Event 0x800 lingers this long after closing the bars; TestPlugin_CallsDuringUnload counts the
// calls that other threads made into the plug-in meanwhile.
using TestPluginSetUnloadDelayFn = void(WINAPI*)(DWORD milliseconds);
// The plug-in's side of the two-call protocols.
using TestPluginLineTextFn = int64_t(WINAPI*)(HWND main, int64_t line, wchar_t* text,
                                              size_t capacity);
using TestPluginSelTextFn = int64_t(WINAPI*)(HWND main, wchar_t* text, size_t capacity);
using TestPluginAcceleratorsFn = int(WINAPI*)(HWND dialog, ACCEL* table, int capacity);
}
