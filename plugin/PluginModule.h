// The DLL's own module handle, saved when the process attaches. Strings, dialog templates, the
// main-window hook and the settings subkey all come from it.
#pragma once

#include <windows.h>

namespace glyphwell {

HINSTANCE GetPluginModule() noexcept;
void SetPluginModule(HINSTANCE module) noexcept;

} // namespace glyphwell
