// The DLL's own module handle, saved when the process attaches. Strings, dialog templates, the
// main-window hook and the settings subkey all come from it.
#pragma once

#include <windows.h>

#include <string>

namespace glyphwell {

HINSTANCE GetPluginModule() noexcept;
void SetPluginModule(HINSTANCE module) noexcept;

// The full path of module (null: the process's program), however long it is. False when the system
// cannot tell it.
[[nodiscard]] bool GetModulePath(HINSTANCE module, std::wstring& path);

// The same for the plug-in's module; false also when there is no module.
[[nodiscard]] bool GetPluginModulePath(std::wstring& path);

} // namespace glyphwell
