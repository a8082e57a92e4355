// Text files for the program: UTF-8 (with or without BOM) or UTF-16 LE with BOM in, UTF-8 out.
#pragma once

#include <string>

namespace devhost {

class HostCore;
struct MainWindowState;

bool ReadTextFile(const std::wstring& path, std::wstring* document, std::wstring* error);
bool WriteUtf8File(const std::wstring& path, const std::wstring& document, std::wstring* error);
// Loads the file into the window's view and sends event 0x8000.
bool OpenFileInto(HostCore& core, MainWindowState& state, const std::wstring& path,
                  std::wstring* error);

} // namespace devhost
