// The host's font block ("Cust" of a configuration): display and print LOGFONTW entries and the
// byte that says whether printing uses the display font.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace devhost {

// A block with every display entry set to a face with IVS support that Wine finds through
// fontconfig, and every print entry to a second one.
std::vector<uint8_t> DefaultFontBlock();
// Entry `slot` (clamped to the 20 entries) of a 6660-byte block.
LOGFONTW DisplayFontOf(const std::vector<uint8_t>& block, UINT slot);
LOGFONTW PrintFontOf(const std::vector<uint8_t>& block, UINT slot);
void SetDisplayFont(std::vector<uint8_t>* block, UINT slot, const LOGFONTW& font);
void SetPrintFont(std::vector<uint8_t>* block, UINT slot, const LOGFONTW& font);
void SetPrintUsesDisplay(std::vector<uint8_t>* block, bool value);
LOGFONTW MakeLogFont(const std::wstring& face, BYTE charset, LONG height);

} // namespace devhost
