/*
 * Reads and writes fonts inside a raw byte block that holds two arrays of LOGFONTW, one for
 * display and one for print, and a flag byte. The public accessors differ only in the base offset
 * they pass to EntryOffset; EntryAt and PutEntry then do the bounds check and the copy.
 * DefaultFontBlock fills both arrays through the same setters.
 */
#include "devhost/FontBlock.h"

#include "devhost/HostProtocol.h"

#include <algorithm>
#include <cstring>

namespace devhost {
namespace {

// With 20 entries, slot 25 gives the offset of slot 19.
size_t EntryOffset(size_t base, UINT slot) {
    return base + std::min<size_t>(slot, kFontEntries - 1) * sizeof(LOGFONTW);
}

LOGFONTW EntryAt(const std::vector<uint8_t>& block, size_t offset) {
    LOGFONTW font{};
    // A block too short for the entry yields an all-zero font. Copying the bytes avoids relying on
    // the offset's alignment.
    if (block.size() >= offset + sizeof font) {
        std::memcpy(&font, block.data() + offset, sizeof font);
    }
    return font;
}

void PutEntry(std::vector<uint8_t>* block, size_t offset, const LOGFONTW& font) {
    // A block too short is left unchanged, without any report to the caller.
    if (block->size() >= offset + sizeof font) {
        std::memcpy(block->data() + offset, &font, sizeof font);
    }
}

} // namespace

LOGFONTW MakeLogFont(const std::wstring& face, BYTE charset, LONG height) {
    LOGFONTW font{};
    font.lfHeight = height;
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = charset;
    font.lfQuality = DEFAULT_QUALITY;
    font.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    // Copies at most 31 characters and adds no terminator; the zeroed structure supplies it.
    face.copy(font.lfFaceName, LF_FACESIZE - 1);
    return font;
}

std::vector<uint8_t> DefaultFontBlock() {
    std::vector<uint8_t> block(kFontBlockSize, 0);
    const LOGFONTW display = MakeLogFont(L"IPAmjMincho", SHIFTJIS_CHARSET, -20);
    const LOGFONTW print = MakeLogFont(L"HanaMinA", SHIFTJIS_CHARSET, -20);
    for (UINT slot = 0; slot < kFontEntries; ++slot) {
        SetDisplayFont(&block, slot, display);
        SetPrintFont(&block, slot, print);
    }
    return block;
}

LOGFONTW DisplayFontOf(const std::vector<uint8_t>& block, UINT slot) {
    return EntryAt(block, EntryOffset(kDisplayFontsOffset, slot));
}

LOGFONTW PrintFontOf(const std::vector<uint8_t>& block, UINT slot) {
    return EntryAt(block, EntryOffset(kPrintFontsOffset, slot));
}

void SetDisplayFont(std::vector<uint8_t>* block, UINT slot, const LOGFONTW& font) {
    PutEntry(block, EntryOffset(kDisplayFontsOffset, slot), font);
}

void SetPrintFont(std::vector<uint8_t>* block, UINT slot, const LOGFONTW& font) {
    PutEntry(block, EntryOffset(kPrintFontsOffset, slot), font);
}

void SetPrintUsesDisplay(std::vector<uint8_t>* block, bool value) {
    if (block->size() > kPrintUsesDisplayOffset) {
        (*block)[kPrintUsesDisplayOffset] = value ? 1 : 0;
    }
}

} // namespace devhost
