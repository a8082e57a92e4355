// The plug-in's settings in the host's settings store: the subkey named after the DLL file, the
// process-wide PluginSettings record with its lock, and the loader with every default and clamp.
#pragma once

#include "plugin/PluginSettings.h"
#include "portable/ReaderWriterLock.h"

#include <windows.h>

#include <atomic>
#include <string>

namespace glyphwell {

class CMyFrame;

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

// Reads every setting through frame into record, applying the defaults and clamps. The caller
// holds SettingsLock exclusively.
void LoadPluginSettings(PluginSettingsRecord& record, const CMyFrame& frame);

} // namespace glyphwell
