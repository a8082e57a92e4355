// The DLL's own module handle, saved when the process attaches. Strings, dialog templates, the
// main-window hook and the settings subkey all come from it.
#pragma once

#include <windows.h>

#include <string>

namespace glyphwell {

HINSTANCE GetPluginModule() noexcept;
void SetPluginModule(HINSTANCE module) noexcept;

// The module's full path, however long it is. False when there is no module or the system cannot
// tell its path.
[[nodiscard]] bool GetPluginModulePath(std::wstring& path);

} // namespace glyphwell
