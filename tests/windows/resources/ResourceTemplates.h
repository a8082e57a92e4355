// Readers for the binary resource formats that the tests check: dialog templates (DLGTEMPLATE and
// DLGTEMPLATEEX), menu templates, string table blocks and bitmaps. They read from the resource's
// bytes with bounds checks and report a template that runs short instead of reading past it.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace glyphwell::test {

// A name-or-ordinal field of a template. Predefined control classes stored as ordinals
// (0x0080 Button .. 0x0085 ComboBox) are turned into their names.
struct NameOrOrdinal {
    std::wstring name;
    std::optional<WORD> ordinal;
    bool operator==(const NameOrOrdinal&) const = default;
};

struct DialogControl {
    DWORD helpId = 0;
    DWORD exStyle = 0;
    DWORD style = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    int32_t id = 0; // a 16-bit id of DLGTEMPLATE is sign-extended, so -1 stays -1
    NameOrOrdinal windowClass;
    NameOrOrdinal text;
    WORD extraBytes = 0;
};

struct DialogTemplate {
    bool extended = false; // DLGTEMPLATEEX
    DWORD helpId = 0;
    DWORD exStyle = 0;
    DWORD style = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    NameOrOrdinal menu;
    NameOrOrdinal windowClass;
    std::wstring title;
    WORD pointSize = 0;
    WORD weight = 0;  // DLGTEMPLATEEX only
    BYTE italic = 0;  // DLGTEMPLATEEX only
    BYTE charset = 0; // DLGTEMPLATEEX only
    std::wstring typeface;
    std::vector<DialogControl> controls;
};

struct MenuItem {
    WORD flags = 0; // MF_POPUP, MF_END, ...
    WORD id = 0;    // 0 for a popup
    std::wstring text;
    std::vector<MenuItem> children;
};

// Parse results are empty when the bytes run short or the header is not the expected one.
std::optional<DialogTemplate> ParseDialogTemplate(std::span<const std::byte> bytes);
std::optional<std::vector<MenuItem>> ParseMenuTemplate(std::span<const std::byte> bytes);
// The 16 strings of one RT_STRING block; an absent string is empty.
std::optional<std::vector<std::wstring>> ParseStringBlock(std::span<const std::byte> bytes);

// The header and pixels of an RT_BITMAP resource (a packed DIB).
struct PackedBitmap {
    BITMAPINFOHEADER header{};
    std::span<const RGBQUAD> palette;
    std::span<const std::byte> bits; // bottom row first when header.biHeight is positive
};
std::optional<PackedBitmap> ParsePackedBitmap(std::span<const std::byte> bytes);

} // namespace glyphwell::test
