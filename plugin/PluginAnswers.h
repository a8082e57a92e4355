// The answers behind the exports QueryStatus and PlugInProc.
#pragma once

#include <windows.h>

namespace glyphwell {

// PlugInProc codes.
inline constexpr UINT PLUGIN_QUERY_HAS_PROPERTIES = 0x900;
inline constexpr UINT PLUGIN_SHOW_PROPERTIES = 0x901;
inline constexpr UINT PLUGIN_GET_NAME_ANSI = 0x902;
inline constexpr UINT PLUGIN_GET_NAME = 0x903;
inline constexpr UINT PLUGIN_GET_VERSION_ANSI = 0x904;
inline constexpr UINT PLUGIN_GET_VERSION = 0x905;
inline constexpr UINT PLUGIN_QUERY_UNINSTALL = 0x906;
inline constexpr UINT PLUGIN_UNINSTALL = 0x907;
inline constexpr UINT PLUGIN_GET_BITMAP = 0x908;
inline constexpr UINT PLUGIN_QUERY_IMAGE_CAPABILITY = 0x909;
inline constexpr UINT PLUGIN_QUERY_CAPABILITY = 0x90A;
inline constexpr UINT PLUGIN_PRE_TRANSLATE_MESSAGE = 0x90B;
inline constexpr UINT PLUGIN_CODE_90C = 0x90C;
inline constexpr UINT PLUGIN_GET_NAME_90D = 0x90D;
inline constexpr UINT PLUGIN_GET_NAME_90E = 0x90E;

// Menu text and status message: the display name.
UINT GetMenuTextAnswer();
// The toolbar image for GetBitmapID.
UINT GetBitmapAnswer();
// QueryStatus: FALSE without a frame, a live main window or a bar; else writes the bar's open
// state.
BOOL AnswerQueryStatus(HWND view, BOOL* isChecked);
LRESULT AnswerPlugInProc(HWND view, UINT code, WPARAM wParam, LPARAM lParam);
// The OnCommand export.
void RunCommand(HWND view);

} // namespace glyphwell
