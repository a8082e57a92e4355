// String resources of the DLL, read whole.
#pragma once

#include <windows.h>

#include <string>

namespace glyphwell {

// Fills text with string id of module; false with text empty when the string is missing or empty.
[[nodiscard]] bool LoadResourceString(HINSTANCE module, UINT id, std::wstring& text);

} // namespace glyphwell
