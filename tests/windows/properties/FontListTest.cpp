// The image font combo box with this machine's fonts: the plug-in's code and resources linked into
// this program, the dialog created modeless so that its font list can be looked at directly.
#include "plugin/FrameMap.h"
#include "host/PluginModule.h"
#include "properties/PropDialog.h"
#include "properties/WindowAnchor.h"
#include "variants/CmapCoverage.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace glyphwell {
namespace {

// The tag's first letter sits in the lowest byte: 0x63 'c', 0x6D 'm', 0x61 'a', 0x70 'p'. Written
// as a number it therefore reads backwards.
constexpr DWORD CmapTag = 0x70616D63; // 'cmap' as GetFontData takes it

std::string Narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) {
        out += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return out;
}

// Whether a face's 'cmap', read through GDI rather than DirectWrite, lists an IVS selector.
bool GdiCmapHasIvsSelector(const LOGFONTW& font) {
    // The order of these three matters: they are destroyed in reverse, so the selection ends
    // before the font goes, and the device context goes last. GDI does not properly delete a font
    // that is still selected.
    platform::ScopedGetDC screen(nullptr);
    platform::ScopedFont handle(CreateFontIndirectW(&font));
    platform::ScopedSelectObject selected(screen.Get(), handle.Get());
    // Without a buffer GetFontData returns the table's size in bytes, or GDI_ERROR when the font
    // has no such table. Either that or an empty table counts as "no selector".
    const DWORD size = GetFontData(screen.Get(), CmapTag, 0, nullptr, 0);
    if (size == GDI_ERROR || size == 0) {
        return false;
    }
    std::vector<uint8_t> table(size);
    if (GetFontData(screen.Get(), CmapTag, 0, table.data(), size) != size) {
        return false;
    }
    // The bytes come through GDI, but the verdict on them is the plug-in's own CmapHasIvsSelector.
    // The comparison with the dialog's list thus checks how faces are found and read, not how the
    // table is parsed.
    return CmapHasIvsSelector(opentype::Bytes(table.data(), table.size()));
}

// Every face the system enumerates, under any character set, with the character set it came in.
int CALLBACK CollectAll(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM list) {
    // The font structure belongs to the enumeration and is valid only during the call, so it is
    // copied. Returning 0 here would end the enumeration at the first face.
    reinterpret_cast<std::vector<LOGFONTW>*>(list)->push_back(*font);
    return 1;
}

// The zeroed query leaves the face name empty, which asks for all families in charSet. With
// DEFAULT_CHARSET a face can come back several times, once for each character set it supports.
std::vector<LOGFONTW> EnumerateFaces(BYTE charSet) {
    platform::ScopedGetDC screen(nullptr);
    LOGFONTW query{};
    query.lfCharSet = charSet;
    std::vector<LOGFONTW> fonts;
    EnumFontFamiliesExW(screen.Get(), &query, reinterpret_cast<FONTENUMPROCW>(CollectAll),
                        reinterpret_cast<LPARAM>(&fonts), 0);
    return fonts;
}

// The character sets under which faces containing family enumerate, for failure messages.
std::string CharSetsOf(const wchar_t* family) {
    std::string text;
    for (const LOGFONTW& font : EnumerateFaces(DEFAULT_CHARSET)) {
        if (std::wstring(font.lfFaceName).find(family) != std::wstring::npos) {
            text += " " + Narrow(font.lfFaceName) + ":" + std::to_string(font.lfCharSet);
        }
    }
    return text.empty() ? " nothing" : text;
}

// Gives each test a real dialog whose creation has already filled the combo box and m_fontItems.
// Being modeless, it returns control to the test at once, which can then send messages to the
// controls and read the dialog's members.
class FontListTest : public testing::Test {
protected:
    void SetUp() override {
        // The dialog's resources are linked into this program, so the executable itself stands as
        // the plug-in's module. This comes before the frame and the dialog are created.
        SetPluginModule(GetModuleHandleW(nullptr));
        m_frame = CreateFrame();
        m_dialog = std::make_unique<CPropDialog<CMyFrame>>(m_frame.get());
        ASSERT_NE(m_dialog->Create(GetModuleHandleW(nullptr), IDD_PROPERTIES, nullptr), nullptr);
    }
    void TearDown() override {
        // TearDown also runs when SetUp failed an assertion, so the dialog object or its window
        // may not exist. The window is destroyed first, then the dialog object, and last the frame
        // whose pointer the dialog was given.
        if (m_dialog && m_dialog->m_hWnd != nullptr) {
            m_dialog->DestroyWindow();
        }
        m_dialog.reset();
        m_frame.reset();
    }

    // Starts at index 2 to skip the two fixed entries, and keeps the order of the list, which the
    // sorting test relies on. With two entries or fewer the result is empty.
    std::vector<std::wstring> InstalledFaces() const {
        std::vector<std::wstring> faces;
        for (size_t index = 2; index < m_dialog->m_fontItems.size(); ++index) {
            faces.push_back(m_dialog->m_fontItems[index]->text);
        }
        return faces;
    }

    // Declared before m_dialog, so that even without TearDown the frame would be destroyed after
    // the dialog that was given its pointer.
    std::unique_ptr<CMyFrame> m_frame;
    std::unique_ptr<CPropDialog<CMyFrame>> m_dialog;
};

TEST_F(FontListTest, FixedEntriesComeFirstInTheDialogsFace) {
    const FontItemList& items = m_dialog->m_fontItems;
    // An assertion rather than an expectation, because the loop below indexes entries 0 and 1.
    ASSERT_GE(items.size(), 2u);
    HWND combo = GetDlgItem(m_dialog->m_hWnd, IDC_IMAGE_FONT);
    EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), static_cast<LRESULT>(items.size()))
        << "one combo box item per entry";
    LOGFONTW dialogFont{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(combo, WM_GETFONT, 0, 0)), sizeof(dialogFont),
               &dialogFont);
    const wchar_t* texts[] = {L"表示フォント", L"印刷フォント"};
    platform::ScopedGetDC dc(combo);
    for (size_t index = 0; index < 2; ++index) {
        EXPECT_EQ(items[index]->text, texts[index]);
        // Kind 0 marks a fixed entry; the installed faces carry kind 2. Sorting uses this to keep
        // the fixed ones in front.
        EXPECT_EQ(items[index]->entryKind, 0);
        EXPECT_STREQ(items[index]->logFont.lfFaceName, dialogFont.lfFaceName);
        EXPECT_EQ(items[index]->logFont.lfCharSet, SHIFTJIS_CHARSET);
        EXPECT_EQ(items[index]->logFont.lfHeight, font_combo::FontHeight18(dc.Get()));
        EXPECT_GT(items[index]->textWidth, 0);
    }
}

// Builds the expected names from a separate GDI enumeration and compares them as sets, then
// compares the counts. The second check is needed because a list holding one face twice still
// gives an equal set.
TEST_F(FontListTest, ListsExactlyTheJapaneseFacesWhoseCmapHasIvsSelectors) {
    std::set<std::wstring> expected;
    for (const LOGFONTW& font : EnumerateFaces(SHIFTJIS_CHARSET)) {
        // A leading '@' marks the variant of a face for vertical writing, which Windows enumerates
        // beside the normal one. Without this condition such names would be expected in the list
        // too.
        if (font.lfCharSet == SHIFTJIS_CHARSET && font.lfFaceName[0] != L'@' &&
            GdiCmapHasIvsSelector(font)) {
            expected.insert(font.lfFaceName);
        }
    }
    const std::vector<std::wstring> listed = InstalledFaces();
    std::string shown;
    for (const auto& face : listed) {
        shown += " [" + Narrow(face) + "]";
    }
    EXPECT_EQ(std::set<std::wstring>(listed.begin(), listed.end()), expected) << "listed:" << shown;
    EXPECT_EQ(listed.size(), expected.size()) << "no face twice";
    // IVS fonts that the machine's set-up installs. Debian's HanaMinB has no format 14 subtable,
    // so the check above leaves it out as its own 'cmap' says.
    for (const wchar_t* family : {L"IPAmj", L"HanaMinA", L"Noto Serif CJK JP"}) {
        EXPECT_TRUE(std::any_of(
            listed.begin(), listed.end(),
            [family](const std::wstring& face) { return face.find(family) != std::wstring::npos; }))
            << Narrow(family) << " is missing; listed:" << shown << "; enumerated as"
            << CharSetsOf(family);
    }
    for (size_t index = 2; index < m_dialog->m_fontItems.size(); ++index) {
        const auto& item = *m_dialog->m_fontItems[index];
        EXPECT_NE(item.text[0], L'@');
        EXPECT_EQ(item.entryKind, 2);
        // Width 0 lets GDI choose the width that suits the height. An enumerated font brings its
        // own width, which would distort the text once the height is changed.
        EXPECT_EQ(item.logFont.lfWidth, 0);
        EXPECT_STREQ(item.logFont.lfFaceName, item.text.c_str());
    }
}

// Neighbours are compared with lstrcmpiW, the case-blind comparison of the user's locale. Equal
// names are allowed, hence "at most 0" rather than "below 0".
TEST_F(FontListTest, InstalledFacesAreSortedWithoutRegardToCase) {
    const std::vector<std::wstring> listed = InstalledFaces();
    for (size_t index = 1; index < listed.size(); ++index) {
        EXPECT_LE(lstrcmpiW(listed[index - 1].c_str(), listed[index].c_str()), 0)
            << Narrow(listed[index - 1]) << " before " << Narrow(listed[index]);
    }
}

TEST_F(FontListTest, SortPutsFixedEntriesFirstAndIgnoresCase) {
    const auto entry = [](const wchar_t* face, int kind) {
        auto item = std::make_shared<FontComboBoxItemData>();
        lstrcpynW(item->logFont.lfFaceName, face, LF_FACESIZE);
        item->text = face;
        item->entryKind = kind;
        return item;
    };
    // By name alone "fixed" would come last, after "beta", so only its kind can bring it to the
    // front. A case-sensitive sort would put "ALPHB" before "Alpha"; the expected order is fixed,
    // the two spellings of alpha, ALPHB, beta.
    FontItemList items = {entry(L"beta", 2), entry(L"Alpha", 2), entry(L"fixed", 0),
                          entry(L"ALPHB", 2), entry(L"alphA", 2)};
    font_combo::SortFontItems(items);
    std::vector<std::wstring> order;
    for (const auto& item : items) {
        order.push_back(item->text);
    }
    EXPECT_EQ(order[0], L"fixed");
    EXPECT_EQ(order[3], L"ALPHB");
    EXPECT_EQ(order[4], L"beta");
    // The two spellings compare as equal, so either may come first. Positions 1 and 2 are
    // therefore checked as a set.
    EXPECT_EQ(std::set<std::wstring>(order.begin() + 1, order.begin() + 3),
              (std::set<std::wstring>{L"Alpha", L"alphA"}))
        << "equal but for case: next to each other";
}

TEST_F(FontListTest, ItemsAndSelectionFieldShareTheTallestEntrysHeight) {
    HWND combo = GetDlgItem(m_dialog->m_hWnd, IDC_IMAGE_FONT);
    // LONG, the type of SIZE's cy, because std::max needs both arguments to have the same type.
    LONG tallest = 0;
    for (const auto& item : m_dialog->m_fontItems) {
        tallest = std::max(tallest, item->textSize.cy);
    }
    const auto count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT index = 0; index < count; ++index) {
        EXPECT_EQ(SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(index), 0), tallest);
    }
    // Wine answers for the selection field with its 2-pixel border counted in.
    const auto field = SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
    // With a tallest entry of 24 pixels, both 24 and 26 pass.
    EXPECT_TRUE(field == tallest || field == tallest + 2) << field << " for " << tallest;
}

// Calls the enumeration callback directly with made-up fonts. A face is kept when its character
// set is Shift-JIS and its name does not begin with '@'; an '@' further in, as in "A@B", does no
// harm.
TEST_F(FontListTest, CollectFontProcKeepsOnlyShiftJisFacesWithoutTheAtSign) {
    struct Case {
        BYTE charSet;
        const wchar_t* face;
        bool kept;
    } cases[] = {
        {SHIFTJIS_CHARSET, L"IPAmj明朝", true}, {SHIFTJIS_CHARSET, L"@IPAmj明朝", false},
        {ANSI_CHARSET, L"IPAmj明朝", false},    {DEFAULT_CHARSET, L"HanaMinA", false},
        {SHIFTJIS_CHARSET, L"A@B", true},
    };
    for (const auto& c : cases) {
        std::vector<LOGFONTW> list;
        LOGFONTW font{};
        font.lfCharSet = c.charSet;
        lstrcpynW(font.lfFaceName, c.face, LF_FACESIZE);
        // The result must be 1 for a rejected face as well, since 0 would stop the enumeration and
        // lose the faces after it.
        EXPECT_EQ(
            CollectFontProc(&font, nullptr, TRUETYPE_FONTTYPE, reinterpret_cast<LPARAM>(&list)), 1);
        EXPECT_EQ(list.size(), c.kept ? 1u : 0u) << Narrow(c.face);
    }
}

TEST_F(FontListTest, MeasureItemTextFailsWithoutWritingAnything) {
    // The sevens are markers: if they are still there after a failed call, nothing was written to
    // the outputs.
    SIZE size{7, 7};
    ABCFLOAT abc{7, 7, 7};
    EXPECT_EQ(MeasureItemText(nullptr, L"abc", &size, &abc), -1) << "no device context";
    EXPECT_EQ(size.cx, 7);
    EXPECT_EQ(abc.abcfA, 7.0f);
    platform::ScopedGetDC dc(nullptr);
    EXPECT_EQ(MeasureItemText(dc.Get(), L"", &size, &abc), -1) << "empty text";
    EXPECT_EQ(size.cy, 7);
    // The ABC widths are optional, so a null pointer is passed here. The returned width may exceed
    // size.cx when glyphs reach beyond their advance.
    const int width = MeasureItemText(dc.Get(), L"Wi", &size, nullptr);
    EXPECT_GE(width, size.cx) << "overhangs only widen";
    EXPECT_GT(size.cx, 0);
}

// Widening, with fixed entries too long for the combo box.
TEST_F(FontListTest, DialogWidensByExactlyTheOverflowAndItsRightHandControlsFollow) {
    HWND dialog = m_dialog->m_hWnd;
    HWND combo = GetDlgItem(dialog, IDC_IMAGE_FONT);
    const int ids[] = {IDC_IMAGE_FONT, IDC_SEPARATOR, IDC_SEQUENCES_PATH, IDC_BROWSE,
                       IDOK,           IDCANCEL,      IDC_TARGET_MODE,    IDC_FONT_SIZE};
    std::vector<RECT> before;
    for (int id : ids) {
        before.push_back(CWindowAnchor::ReadWindowRect(GetDlgItem(dialog, id)));
    }
    const RECT dialogBefore = CWindowAnchor::ReadWindowRect(dialog);
    RECT client{};
    GetClientRect(combo, &client);
    // The room for text is the client width less one average character and the scroll bar. With
    // made-up sizes, 300 - 8 - 17 leaves 275, and a widest entry of 400 would give a delta of 125.
    const int available =
        client.right - LOWORD(GetDialogBaseUnits()) - GetSystemMetrics(SM_CXVSCROLL);

    // The box still holds the entries from the dialog's creation. It is emptied so that the second
    // list starts from nothing.
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    FontItemList items;
    const font_combo::FixedEntryTexts texts{
        L"とても長い名前の表示フォントの項目はここまで長くなることがあります", L"短い"};
    font_combo::BuildFontList(dialog, combo, texts, items);
    // The widest of all entries counts, installed faces included, so the expected delta does not
    // assume that the long fixed entry is the widest.
    int widest = 0;
    for (const auto& item : items) {
        widest = std::max(widest, item->textWidth);
    }
    const int delta = widest - available;
    ASSERT_GT(delta, 0) << "the long entry overflows";

    const RECT dialogAfter = CWindowAnchor::ReadWindowRect(dialog);
    EXPECT_EQ(dialogAfter.left, dialogBefore.left);
    EXPECT_EQ(dialogAfter.right - dialogBefore.right, delta);
    EXPECT_EQ(dialogAfter.bottom - dialogAfter.top, dialogBefore.bottom - dialogBefore.top);
    for (size_t index = 0; index < std::size(ids); ++index) {
        const RECT after = CWindowAnchor::ReadWindowRect(GetDlgItem(dialog, ids[index]));
        // The position in ids decides what is expected, so keep their order. The first three keep
        // their left edge and grow to the right, the next three move as a whole, and the last two
        // stay where they are.
        const bool stretches = index < 3;
        const bool moves = index >= 3 && index < 6;
        EXPECT_EQ(after.left - before[index].left, moves ? delta : 0) << "control " << ids[index];
        EXPECT_EQ(after.right - before[index].right, stretches || moves ? delta : 0)
            << "control " << ids[index];
        EXPECT_EQ(after.top, before[index].top) << "control " << ids[index];
        EXPECT_EQ(after.bottom, before[index].bottom) << "control " << ids[index];
    }
}

// A delta of 0 or -5 must change nothing: widening never shrinks the dialog. A delta of 1 shows
// that a single pixel is not lost to rounding. The positions are read anew in each round, so the
// rounds do not depend on each other.
TEST_F(FontListTest, WideningByOnePixelAndByNothing) {
    HWND dialog = m_dialog->m_hWnd;
    for (const int delta : {0, -5, 1}) {
        const RECT dialogBefore = CWindowAnchor::ReadWindowRect(dialog);
        const RECT pathBefore =
            CWindowAnchor::ReadWindowRect(GetDlgItem(dialog, IDC_SEQUENCES_PATH));
        const RECT okBefore = CWindowAnchor::ReadWindowRect(GetDlgItem(dialog, IDOK));
        font_combo::WidenDialog(dialog, delta);
        const int grown = delta > 0 ? delta : 0;
        const RECT dialogAfter = CWindowAnchor::ReadWindowRect(dialog);
        const RECT pathAfter =
            CWindowAnchor::ReadWindowRect(GetDlgItem(dialog, IDC_SEQUENCES_PATH));
        const RECT okAfter = CWindowAnchor::ReadWindowRect(GetDlgItem(dialog, IDOK));
        EXPECT_EQ(dialogAfter.right - dialogBefore.right, grown) << "delta " << delta;
        EXPECT_EQ(pathAfter.right - pathBefore.right, grown) << "delta " << delta;
        EXPECT_EQ(pathAfter.left, pathBefore.left) << "delta " << delta;
        EXPECT_EQ(okAfter.left - okBefore.left, grown) << "delta " << delta;
        EXPECT_EQ(okAfter.right - okBefore.right, grown) << "delta " << delta;
    }
}

// Pairs an item state with the two effects looked for. Highlight and focus frame are independent,
// so the cases cover all four combinations.
struct DrawCase {
    UINT state;
    bool highlighted;
    bool focusFrame;
};

TEST_F(FontListTest, DrawsSelectedItemsInHighlightColoursAndTheFocusRectangle) {
    const DrawCase cases[] = {
        {0, false, false},
        {ODS_SELECTED, true, false},
        {ODS_FOCUS, false, true},
        {ODS_SELECTED | ODS_FOCUS, true, true},
    };
    platform::ScopedGetDC screen(nullptr);
    platform::ScopedMemoryDC memory(screen.Get());
    // Made from the screen's device context because a new memory context holds a monochrome
    // bitmap, and one compatible with that would have no colours to check.
    platform::ScopedBitmap bitmap(CreateCompatibleBitmap(screen.Get(), 200, 40));
    platform::ScopedSelectObject selected(memory.Get(), bitmap.Get());
    // Differs from the white fill, so an unselected item shows whether its background was really
    // painted in the context's colour.
    const COLORREF background = RGB(10, 200, 30);
    for (const auto& c : cases) {
        // Set again for each case, as drawing a selected item may leave another background colour
        // in the context.
        SetBkColor(memory.Get(), background);
        RECT all{0, 0, 200, 40};
        platform::ScopedGdiObject<HBRUSH> white(CreateSolidBrush(RGB(255, 255, 255)));
        // Wipes the previous case. Focus rectangles are drawn by XOR, so leftovers could also
        // cancel a new frame.
        FillRect(memory.Get(), &all, white.Get());
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_COMBOBOX;
        item.CtlID = IDC_IMAGE_FONT;
        item.itemID = 0;
        item.itemState = c.state;
        item.hDC = memory.Get();
        item.rcItem = {0, 0, 200, 40};
        m_dialog->DrawFontItem(IDC_IMAGE_FONT, item);
        // A pixel inside, away from the text and from the focus frame, shows the background.
        const COLORREF inside = GetPixel(memory.Get(), 195, 20);
        EXPECT_EQ(inside, c.highlighted ? GetSysColor(COLOR_HIGHLIGHT) : background)
            << "state " << c.state;
        // The dotted focus frame changes every other pixel of the item's top edge.
        bool framed = false;
        // Four neighbouring pixels include both dots and gaps, so the check does not depend on
        // which of them the frame starts with.
        for (int x = 0; x < 4; ++x) {
            framed = framed || GetPixel(memory.Get(), x, 0) != inside;
        }
        EXPECT_EQ(framed, c.focusFrame) << "state " << c.state;
    }
    // Another control, or no item, draws nothing.
    DRAWITEMSTRUCT other{};
    other.CtlType = ODT_COMBOBOX;
    // An item ID of -1 is how Windows asks an owner-drawn combo box to draw when it has no item to
    // show.
    other.itemID = static_cast<UINT>(-1);
    other.hDC = memory.Get();
    other.rcItem = {0, 0, 200, 40};
    platform::ScopedGdiObject<HBRUSH> white(CreateSolidBrush(RGB(255, 255, 255)));
    FillRect(memory.Get(), &other.rcItem, white.Get());
    m_dialog->DrawFontItem(IDC_IMAGE_FONT, other);
    m_dialog->DrawFontItem(1022, other);
    EXPECT_EQ(GetPixel(memory.Get(), 195, 20), RGB(255, 255, 255));
}

} // namespace
} // namespace glyphwell
