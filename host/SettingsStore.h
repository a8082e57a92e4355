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
//
// It is held only to copy the record in or out (CopyPluginSettings, StorePluginSettings), never
// across a host message, a cross-thread SendMessage or a modal loop: every host message may call
// back into the plug-in on this thread (an event inside an insertion), and a thread that took the
// lock again there, or waited for another thread's answer under it, would hang.
extern ReaderWriterLock SettingsLock;
extern PluginSettingsRecord PluginSettings;

// A copy of PluginSettings, taken under SettingsLock held shared for the copy alone.
[[nodiscard]] PluginSettingsRecord CopyPluginSettings();
// Replaces PluginSettings under SettingsLock held exclusively for the assignment alone.
void StorePluginSettings(const PluginSettingsRecord& record);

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

// Reads every setting through main into record, applying the defaults and clamps. The reads are
// host messages: the caller holds no lock, and fills a record of its own that it stores after.
void LoadPluginSettings(PluginSettingsRecord& record, HWND main);

} // namespace glyphwell
