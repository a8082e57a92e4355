// Which font draws the list images: the host's display or print font, or a named face.
#pragma once

#include "host/PluginSettings.h"
#include "variants/FontCoverageCache.h"

#include <windows.h>

#include <cstdint>
#include <span>

namespace glyphwell {

// The host's font block ("Cust" of the current configuration) into block; false when the host did
// not answer 0 or read nothing.
[[nodiscard]] bool ReadHostFontBlock(HWND hwndMain,
                                     std::span<std::uint8_t, kHostFontBlockSize> block);

// The image font of settings, which the caller has read under SettingsLock and still holds: this
// function takes no lock, so a refresh that holds SettingsLock shared calls it without taking it a
// second time.
[[nodiscard]] bool ResolveImageFont(HWND hwndMain, const PluginSettingsRecord& settings,
                                    FontKey& key);

} // namespace glyphwell
