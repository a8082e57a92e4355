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

// The image font of settings, a copy that the caller took (CopyPluginSettings). Takes no lock: it
// asks the host for its font block, and no lock may be held across that.
[[nodiscard]] bool ResolveImageFont(HWND hwndMain, const PluginSettingsRecord& settings,
                                    FontKey& key);

} // namespace glyphwell
