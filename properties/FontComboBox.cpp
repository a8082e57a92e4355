/*
 * Fills, measures and draws the combo box of image fonts. BuildFontList collects the installed
 * fonts, sorts them, puts two fixed entries in front and then fits row height and dialog width to
 * the measurements. The combo box rows carry no text of their own: DrawFontItem looks up the row's
 * index in the item list, so rows and items must stay equal in number and order. What is learned
 * of each font is kept in a shared cache for the next opening.
 */
#include "properties/FontComboBox.h"

#include "platform/ScopeGuards.h"
#include "properties/FontListCache.h"
#include "properties/WindowAnchor.h"
#include "resources/ResourceIds.h"
#include "variants/FontTableAccess.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

namespace glyphwell {

namespace font_combo {

namespace {

// Measures item's text in the font selected into dc and sets its width, extent and offset.
void Measure(HDC dc, FontComboBoxItemData& item) {
    // A negative A width means that the first glyph reaches left of the starting point. The offset
    // moves the text right by that much when drawn: -3.6 is cut to -3 and gives 3. A failed
    // measurement, width -1, gets no offset.
    ABCFLOAT firstAbc{};
    item.textWidth = MeasureItemText(dc, item.text.c_str(), &item.textSize, &firstAbc);
    const auto a = static_cast<int32_t>(firstAbc.abcfA);
    item.textOffset = item.textWidth != -1 && a < 0 ? -a : 0;
}

// A fixed entry, drawn and measured in the combo box's own face.
std::shared_ptr<FontComboBoxItemData> FixedEntry(const std::wstring& text,
                                                 const LOGFONTW& dialogFont, LONG height) {
    auto item = std::make_shared<FontComboBoxItemData>();
    item->text = text;
    item->entryKind = EntryKindFixed;
    item->logFont.lfHeight = height;
    item->logFont.lfCharSet = SHIFTJIS_CHARSET;
    std::memcpy(item->logFont.lfFaceName, dialogFont.lfFaceName, sizeof(dialogFont.lfFaceName));
    item->logFont.lfFaceName[LF_FACESIZE - 1] = L'\0';
    return item;
}

// Measures the entry of font in its own face at the height of dc's entries.
void MeasureInstalled(HDC dc, FontComboBoxItemData& item) {
    // Declared before the selection guard and therefore destroyed after it, since GDI does not
    // delete a font properly while it is selected into a device context.
    platform::ScopedFont itemFont(CreateFontIndirectW(&item.logFont));
    platform::ScopedSelectObject selected(dc, itemFont.Get());
    Measure(dc, item);
}

// What is known of font: the last opening's answer while its file is unchanged (the same write
// time, size and id), else what DirectWrite tells now. A font whose file DirectWrite cannot tell
// (it matches none) keeps the last answer only while the fonts enumerated are the same as then.
LearnedFont LearnFont(const DirectWriteSession& session, const LOGFONTW& font,
                      const LearnedFont* earlier, bool sameFonts, FolderFileStamps& stamps) {
    if (earlier != nullptr) {
        FileStamp stamp;
        // An empty path marks a font whose file could not be told, so there is no stamp to compare
        // and the unchanged set of fonts has to vouch for the answer.
        if (earlier->file.path.empty()
                ? sameFonts
                : stamps.Find(earlier->file.path, stamp) && stamp == earlier->file.stamp) {
            return *earlier;
        }
    }
    LearnedFont learned;
    if (IdentifyFontFile(session, font, learned.file) &&
        stamps.Find(learned.file.path, learned.file.stamp)) {
        if (earlier != nullptr && earlier->file == learned.file) {
            return *earlier;
        }
    } else {
        // Drops a half-filled record: a path without a valid stamp must not be remembered, because
        // the next opening takes an empty path as the sign that the file is unknown.
        learned.file = {};
    }
    learned.listsSelector = FontListsIvsSelector(session, font);
    return learned;
}

LearnedFontKey KeyOf(const LOGFONTW& font) {
    // The length is bounded by the array, so a face name without a terminator is not read past its
    // end.
    return {std::wstring(font.lfFaceName, wcsnlen(font.lfFaceName, LF_FACESIZE - 1)),
            font.lfCharSet, font.lfWeight, font.lfItalic};
}

// Whether fonts are, face name and charset, the fonts that learned was learned from.
bool SameFonts(const std::vector<LOGFONTW>& fonts, const LearnedFontMap& learned) {
    if (learned.empty()) {
        return false;
    }
    // Sorted and without duplicates, the keys can be compared one by one with the map's entries:
    // 120 fonts with two repeated keys must match 118 entries. Weight and italic are part of the
    // key and so of the comparison.
    std::vector<LearnedFontKey> keys;
    keys.reserve(fonts.size());
    for (const LOGFONTW& font : fonts) {
        keys.push_back(KeyOf(font));
    }
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys.size() == learned.size() &&
           std::equal(
               keys.begin(), keys.end(), learned.begin(),
               [](const LearnedFontKey& key, const auto& entry) { return key == entry.first; });
}

// The installed fonts that list an IVS selector, in enumeration order, each measured. What the
// last opening learned of a font stands while its file is the same and unchanged: the font is
// then neither opened through DirectWrite nor measured again. The cache is copied first and
// replaced at the end, its lock held for neither the fonts nor the measurements.
void AddInstalledFonts(HWND comboBox, HDC dc, LONG height, FontItemList& items) {
    const std::vector<LOGFONTW> enumerated = EnumerateJapaneseFonts(dc);
    const DirectWriteSession session;
    // Returns before the cache is touched, so what earlier openings learned is kept; the combo box
    // then gets just the fixed entries.
    if (!session.Started()) {
        return;
    }
    LearnedFontMap earlier;
    {
        const SharedLockGuard hold(FontListCacheLock);
        earlier = FontListCache;
    }
    const bool sameFonts = SameFonts(enumerated, earlier);
    // Built afresh from the fonts enumerated now, so removed fonts drop out of the cache. Fonts
    // without a selector are recorded too, which spares the next opening from examining them
    // again.
    LearnedFontMap learnedNow;
    FolderFileStamps stamps;
    for (const LOGFONTW& font : enumerated) {
        LearnedFontKey key = KeyOf(font);
        const auto known = earlier.find(key);
        LearnedFont learned = LearnFont(
            session, font, known != earlier.end() ? &known->second : nullptr, sameFonts, stamps);
        if (learned.listsSelector) {
            auto item = std::make_shared<FontComboBoxItemData>();
            item->entryKind = EntryKindInstalled;
            item->logFont = font;
            // A zero width lets GDI choose the one that suits the new height; the enumerated width
            // belongs to another size.
            item->logFont.lfWidth = 0;
            item->logFont.lfHeight = height;
            item->logFont.lfFaceName[LF_FACESIZE - 1] = L'\0';
            item->text = item->logFont.lfFaceName;
            // Measurements hold for one height only. At 96 dpi the height is -24, at 144 dpi -36,
            // so a change of resolution has the font measured again while the answer about its
            // selector stands.
            if (learned.measuredHeight == height) {
                item->textSize = learned.textSize;
                item->textOffset = learned.textOffset;
                item->textWidth = learned.textWidth;
            } else {
                MeasureInstalled(dc, *item);
                learned.measuredHeight = height;
                learned.textSize = item->textSize;
                learned.textOffset = item->textOffset;
                learned.textWidth = item->textWidth;
            }
            items.push_back(std::move(item));
            // One row for each item, without text. As the rows are all alike, the items can be
            // sorted later without touching the combo box.
            SendMessageW(comboBox, CB_ADDSTRING, 0, 0);
        }
        learnedNow.insert_or_assign(std::move(key), std::move(learned));
    }
    // Held just for the replacement. If two openings overlap, the one that finishes last leaves
    // its result in the cache.
    const ExclusiveLockGuard hold(FontListCacheLock);
    FontListCache = std::move(learnedNow);
}

void AddFixedEntries(HWND comboBox, HDC dc, LONG height, const FixedEntryTexts& texts,
                     FontItemList& items) {
    LOGFONTW dialogFont{};
    const auto comboFont = reinterpret_cast<HFONT>(SendMessageW(comboBox, WM_GETFONT, 0, 0));
    if (comboFont == nullptr || GetObjectW(comboFont, sizeof(dialogFont), &dialogFont) == 0) {
        // Without a font to copy, an empty face name leaves the choice of face to GDI.
        dialogFont = LOGFONTW{};
    }
    dialogFont.lfHeight = height;
    platform::ScopedFont measuringFont(CreateFontIndirectW(&dialogFont));
    platform::ScopedSelectObject selected(dc, measuringFont.Get());
    const std::wstring* fixedTexts[] = {&texts.display, &texts.print};
    for (size_t index = 0; index < 2; ++index) {
        auto item = FixedEntry(*fixedTexts[index], dialogFont, height);
        Measure(dc, *item);
        // The row and the item go in at the same index, 0 for the display text and 1 for the print
        // text. This has to follow the sort, which would otherwise be free to move them.
        SendMessageW(comboBox, CB_INSERTSTRING, index, 0);
        items.insert(items.begin() + static_cast<std::ptrdiff_t>(index), std::move(item));
    }
}

void SetHeightsAndWidth(HWND dialog, HWND comboBox, const FontItemList& items) {
    // Starting from zero keeps the width -1 of a failed measurement out of the maximum.
    int maxWidth = 0;
    LONG maxHeight = 0;
    for (const auto& item : items) {
        maxWidth = std::max(maxWidth, item->textWidth);
        maxHeight = std::max(maxHeight, item->textSize.cy);
    }
    // The list is CBS_OWNERDRAWFIXED: one height serves every item, set through index 0.
    const auto height = static_cast<LPARAM>(static_cast<WORD>(maxHeight));
    SendMessageW(comboBox, CB_SETITEMHEIGHT, 0, height);
    // Index -1 stands for the selection field, so the closed box is as high as the rows in the
    // list.
    SendMessageW(comboBox, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), height);
    RECT client{};
    GetClientRect(comboBox, &client);
    // What is left for text beside a margin of one base character width and the scroll bar. With a
    // client width of 200, a base width of 8 and a scroll bar of 17, 175 remain; a widest item of
    // 230 then widens the dialog by 55.
    const int available = client.right - static_cast<int>(LOWORD(GetDialogBaseUnits())) -
                          GetSystemMetrics(SM_CXVSCROLL);
    WidenDialog(dialog, maxWidth - available);
}

} // namespace

std::vector<LOGFONTW> EnumerateJapaneseFonts(HDC dc) {
    LOGFONTW query{};
    // With the face name left empty, the query covers every family that has this character set.
    query.lfCharSet = SHIFTJIS_CHARSET;
    std::vector<LOGFONTW> fonts;
    EnumFontFamiliesExW(dc, &query, reinterpret_cast<FONTENUMPROCW>(CollectFontProc),
                        reinterpret_cast<LPARAM>(&fonts), 0);
    return fonts;
}

LONG FontHeight18(HDC dc) {
    // Eighteen points in device pixels: 18 * 96 / 72 = 24 at 96 dpi. The minus sign asks GDI for
    // the character height without internal leading, not the cell height.
    return -MulDiv(18, GetDeviceCaps(dc, LOGPIXELSY), 72);
}

size_t ItemOfFace(const FontItemList& items, const std::wstring& faceName) {
    // Skips the two fixed entries, whose texts are labels and could be mistaken for face names.
    constexpr size_t kFirstInstalled = 2;
    for (size_t index = kFirstInstalled; index < items.size(); ++index) {
        if (lstrcmpW(items[index]->text.c_str(), faceName.c_str()) == 0) {
            return index;
        }
    }
    // Second attempt, made only if no item has the exact name: the same family may be listed under
    // its name in another language. If this fails as well, index 0, the first fixed entry, is the
    // answer.
    std::vector<LocalizedFamilyName> names;
    if (items.size() > kFirstInstalled &&
        FamilyNamesOfImageFont({faceName, SHIFTJIS_CHARSET}, names)) {
        for (size_t index = kFirstInstalled; index < items.size(); ++index) {
            if (IsFamilyNameOf(items[index]->text, names)) {
                return index;
            }
        }
    }
    return 0;
}

void SortFontItems(FontItemList& items) {
    std::sort(items.begin(), items.end(), [](const auto& left, const auto& right) {
        // The kind decides before the name; names compare without regard to case. Equal items must
        // yield false in both directions, as std::sort requires.
        if (left->entryKind != right->entryKind) {
            return left->entryKind < right->entryKind;
        }
        return lstrcmpiW(left->logFont.lfFaceName, right->logFont.lfFaceName) < 0;
    });
}

void WidenDialog(HWND dialog, int delta) {
    if (delta <= 0) {
        return;
    }
    CWindowAnchor root(dialog);
    // The flag tells AddChild whether the control stretches with the dialog.
    const std::pair<int, bool> children[] = {
        {IDC_IMAGE_FONT, true}, {IDC_SEPARATOR, true}, {IDC_SEQUENCES_PATH, true},
        {IDC_BROWSE, false},    {IDOK, false},         {IDCANCEL, false},
    };
    // The children are registered before the dialog is resized and laid out after it, because an
    // anchored placement needs the parent's rectangle from before the change as well as the new
    // one. Controls the dialog lacks are skipped.
    for (const auto& [id, stretches] : children) {
        if (HWND child = GetDlgItem(dialog, id)) {
            root.AddChild(child, stretches);
        }
    }
    RECT rect{};
    if (GetWindowRect(dialog, &rect) == FALSE) {
        return;
    }
    // The left edge stays where it is, so the dialog grows to the right.
    MoveWindow(dialog, rect.left, rect.top, rect.right - rect.left + delta, rect.bottom - rect.top,
               FALSE);
    static_cast<void>(root.LayoutTree());
}

void BuildFontList(HWND dialog, HWND comboBox, const FixedEntryTexts& fixedTexts,
                   FontItemList& items) {
    // Empties the items but not the combo box, which must therefore arrive without rows for the
    // indexes to agree.
    items.clear();
    {
        // Unpainted while it fills: otherwise the list works out its scroll bar again for every
        // item added.
        const platform::ScopedWindowRedraw paused(comboBox);
        platform::ScopedGetDC dc(comboBox);
        platform::ScopedSaveDC state(dc.Get());
        if (dc.Get() != nullptr && state.Saved()) {
            const LONG height = FontHeight18(dc.Get());
            AddInstalledFonts(comboBox, dc.Get(), height, items);
            SortFontItems(items);
            AddFixedEntries(comboBox, dc.Get(), height, fixedTexts, items);
        }
    }
    // Runs after the device context and the redraw pause have ended, and needs the complete list,
    // fixed entries included, to find the largest width and height.
    SetHeightsAndWidth(dialog, comboBox, items);
    InvalidateRect(comboBox, nullptr, TRUE);
}

void DrawFontItem(const FontItemList& items, UINT controlId, const DRAWITEMSTRUCT& item) {
    // An item index of -1 is how Windows asks for an empty combo box to be drawn; the bounds check
    // keeps a row without an item from reading past the list.
    if (item.CtlType != ODT_COMBOBOX || controlId != IDC_IMAGE_FONT ||
        item.itemID == static_cast<UINT>(-1) || item.itemID >= items.size()) {
        return;
    }
    HDC dc = item.hDC;
    platform::ScopedSaveDC state(dc);
    if (!state.Saved()) {
        return;
    }
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    platform::ScopedGdiObject<HBRUSH> brush(
        CreateSolidBrush(selected ? GetSysColor(COLOR_HIGHLIGHT) : GetBkColor(dc)));
    if (selected) {
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    }
    // Otherwise DrawTextW would paint its own background over the fill.
    SetBkMode(dc, TRANSPARENT);
    FillRect(dc, &item.rcItem, brush.Get());
    const FontComboBoxItemData& entry = *items[item.itemID];
    platform::ScopedFont font(CreateFontIndirectW(&entry.logFont));
    platform::ScopedSelectObject selectedFont(dc, font.Get());
    RECT textRect = item.rcItem;
    // A quarter of the base character width as margin, plus the overhang found by Measure: with a
    // base width of 8 and an offset of 3, the text starts 5 pixels in.
    textRect.left += static_cast<LONG>(LOWORD(GetDialogBaseUnits()) / 4u) + entry.textOffset;
    DrawTextW(dc, entry.text.c_str(), -1, &textRect, DT_SINGLELINE | DT_VCENTER);
    if ((item.itemState & ODS_FOCUS) != 0) {
        DrawFocusRect(dc, &item.rcItem);
    }
}

} // namespace font_combo

int MeasureItemText(HDC dc, const wchar_t* text, SIZE* size, ABCFLOAT* firstAbc) {
    // An empty text has no first or last character to measure, and the index length - 1 below
    // would be out of range.
    if (text == nullptr || text[0] == L'\0') {
        return -1;
    }
    const int length = lstrlenW(text);
    SIZE extent{};
    ABCFLOAT first{};
    ABCFLOAT last{};
    const UINT firstChar = static_cast<UINT>(text[0]);
    const UINT lastChar = static_cast<UINT>(text[length - 1]);
    // The caller's size and widths are written after all three calls have succeeded, so a failure
    // leaves them as they were.
    if (GetTextExtentPoint32W(dc, text, length, &extent) == FALSE ||
        GetCharABCWidthsFloatW(dc, firstChar, firstChar, &first) == FALSE ||
        GetCharABCWidthsFloatW(dc, lastChar, lastChar, &last) == FALSE) {
        return -1;
    }
    if (size != nullptr) {
        *size = extent;
    }
    if (firstAbc != nullptr) {
        *firstAbc = first;
    }
    const int a = static_cast<int>(first.abcfA);
    const int c = static_cast<int>(last.abcfC);
    // Only negative side bearings count, as ink that sticks out beyond the extent: 100 with A = -3
    // and C = -2 gives 105, while positive ones leave 100.
    return extent.cx - std::min(c, 0) - std::min(a, 0);
}

int CALLBACK CollectFontProc(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD fontType,
                             LPARAM list) {
    static_cast<void>(metrics);
    static_cast<void>(fontType);
    if (font == nullptr || list == 0) {
        return 1;
    }
    // Faces that start with @ are the rotated variants for vertical text and would list the same
    // font twice. Returning 1 in each case keeps the enumeration going.
    if (font->lfCharSet == SHIFTJIS_CHARSET && font->lfFaceName[0] != L'@') {
        reinterpret_cast<std::vector<LOGFONTW>*>(list)->push_back(*font);
    }
    return 1;
}

} // namespace glyphwell
