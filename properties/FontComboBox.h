// The image font combo box of the properties dialog: "表示フォント", "印刷フォント" and every
// installed Japanese font that lists ideographic variation selectors, each entry drawn in its own
// face at 18 points. Item i of the combo box is element i of the item list.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace glyphwell {

struct FontComboBoxItemData {
    std::wstring text;      // face name, or the text of a fixed entry
    int32_t entryKind = 2;  // 2 an installed font, 0 a fixed entry; first key of the order
    LOGFONTW logFont{};     // the font that draws the entry
    SIZE textSize{};        // extent of text in the measuring font
    int32_t textOffset = 0; // the first character's left overhang, drawn right of the margin
    int32_t textWidth = 0;  // ink width from MeasureItemText; -1 when measuring failed
};

using FontItemList = std::vector<std::shared_ptr<FontComboBoxItemData>>;

namespace font_combo {

inline constexpr int EntryKindFixed = 0;
inline constexpr int EntryKindInstalled = 2;

// The texts of the two fixed entries.
struct FixedEntryTexts {
    std::wstring display;
    std::wstring print;
};

// Fills the combo box and items and widens dialog when the widest entry does not fit.
void BuildFontList(HWND dialog, HWND comboBox, const FixedEntryTexts& fixedTexts,
                   FontItemList& items);

// Draws one item of the image font combo box (controlId 1023); anything else draws nothing.
void DrawFontItem(const FontItemList& items, UINT controlId, const DRAWITEMSTRUCT& item);

// The fonts GDI lists for the Shift-JIS character set on dc, as CollectFontProc keeps them: the
// faces the font list is made from (ivdlookup's fonts --system lists them too).
[[nodiscard]] std::vector<LOGFONTW> EnumerateJapaneseFonts(HDC dc);

// The index of the installed font of items that faceName names: the entry whose text is
// faceName, else the entry whose text is another family name of the face that faceName names (a
// name stored under another locale, which GDI draws the same face under); 0, the display font,
// when none is.
[[nodiscard]] size_t ItemOfFace(const FontItemList& items, const std::wstring& faceName);

// Installed fonts in their order: by kind, then by face name without regard to case.
void SortFontItems(FontItemList& items);

// The character height of 18 points on dc, negative.
[[nodiscard]] LONG FontHeight18(HDC dc);

// Widens dialog by delta pixels: the combo box, separator and path edit stretch, the browse, OK
// and Cancel buttons move along, in one batch. Nothing happens for a delta of 0 or less.
void WidenDialog(HWND dialog, int delta);

} // namespace font_combo

// The ink width of a non-empty text in the font selected into dc: the extent widened by the left
// overhang of the first character and the right overhang of the last; -1 when a measurement fails
// (nothing is written then). size and firstAbc may be null.
int MeasureItemText(HDC dc, const wchar_t* text, SIZE* size, ABCFLOAT* firstAbc);

// EnumFontFamiliesExW callback: appends the LOGFONTW of every Shift-JIS face whose name does not
// begin with '@' to the std::vector<LOGFONTW> behind list. Always goes on.
int CALLBACK CollectFontProc(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD fontType,
                             LPARAM list);

} // namespace glyphwell
