// A window, as it is on the screen, saved as a PNG file through WIC.
#pragma once

#include <windows.h>

#include <string>

namespace devhost {

[[nodiscard]] bool SaveWindowPng(HWND window, const std::wstring& path, std::wstring* error);

} // namespace devhost
