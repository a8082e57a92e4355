// The plug-in's settings in the host's settings store: the subkey named after the DLL file, the
// reads and writes of its values through a host main window, the process-wide PluginSettings
// record with its lock, and the loader with every default and clamp.
#pragma once

#include "host/PluginSettings.h"
#include "portable/ReaderWriterLock.h"

#include <windows.h>

#include <atomic>
#include <string>

namespace glyphwell {

// Guards PluginSettings. Lock order: after FrameMapLock and FrameRegistryLock, before the
// sequence table's lock and FontCoverageLock. Never taken twice by one thread.
extern ReaderWriterLock SettingsLock;
extern PluginSettingsRecord PluginSettings;

// While true the custom bar reads and saves OpenStartup and Position; a confirmed uninstall
// clears it for the rest of the process.
extern std::atomic<bool> BarSettingsEnabled;

// The DLL's file name up to its first ".": "Glyphwell.dll" stores under "Glyphwell". False when
// the module's path cannot be had; there is no subkey then.
[[nodiscard]] bool GetSettingsSubkey(std::wstring& subkey);

// Values under the plug-in's subkey, read and written by host messages to main.
DWORD ReadSettingDword(HWND main, const wchar_t* name, DWORD defaultValue);
// Leaves buffer as it was when the value cannot be read.
void ReadSettingString(HWND main, const wchar_t* name, wchar_t* buffer, size_t capacity);
void WriteSettingDword(HWND main, const wchar_t* name, DWORD value);
void WriteSettingString(HWND main, const wchar_t* name, const wchar_t* text);
// Asks the host to delete everything stored under the plug-in's subkey.
void DeleteAllSettings(HWND main);

// Reads every setting through main into record, applying the defaults and clamps. The caller
// holds SettingsLock exclusively.
void LoadPluginSettings(PluginSettingsRecord& record, HWND main);

} // namespace glyphwell
