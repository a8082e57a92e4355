// The text view draws a base followed by an IVS selector by the glyph its font gives the
// sequence, so that its window and its screenshots show the document's true glyphs even where
// the system's text drawing ignores selectors (Wine's shows the base and a box).
#include "devhost/ShownLayout.h"
#include "devhost/TextModel.h"
#include "tests/windows/devhost/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace devhost::test {
namespace {

// --- Where the sequences are -----------------------------------------------------------------

TEST(VariationSequencesIn, FindsEachBaseWithItsSelector) {
    struct Row {
        const wchar_t* name;
        std::wstring text;
        size_t begin;
        size_t end;
        std::vector<SequenceSpan> spans;
    };
    const Row rows[] = {
        {L"one sequence", L"a\u845B\U000E0104b", 0, 99, {{1, 3, 0x845B, 0xE0104}}},
        {L"supplementary base", L"\U0002000B\U000E0101", 0, 99, {{0, 4, 0x2000B, 0xE0101}}},
        {L"two in a row",
         L"\u845B\U000E0100\u908A\U000E01EF",
         0,
         99,
         {{0, 3, 0x845B, 0xE0100}, {3, 3, 0x908A, 0xE01EF}}},
        {L"a selector after a selector is not a base",
         L"\u845B\U000E0100\U000E0101",
         0,
         99,
         {{0, 3, 0x845B, 0xE0100}}},
        {L"a line break is not a base", L"\r\n\U000E0100x", 0, 99, {}},
        {L"a lone surrogate is not a base", L"\xD800\U000E0100", 0, 99, {}},
        {L"U+FE00 is no IVS selector", L"\u845B\uFE00", 0, 99, {}},
        {L"a broken selector pair", L"\u845B\xDB40", 0, 99, {}},
        {L"only bases from begin",
         L"\u845B\U000E0100\u908A\U000E0101",
         3,
         99,
         {{3, 3, 0x908A, 0xE0101}}},
        {L"a base before end takes its selector past it",
         L"\u845B\U000E0100",
         0,
         1,
         {{0, 3, 0x845B, 0xE0100}}},
        {L"end past the text", L"\u845B", 0, 99, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(Narrow(row.name));
        EXPECT_EQ(VariationSequencesIn(row.text, row.begin, row.end), row.spans);
    }
}

// --- Where the view shows a line's characters ------------------------------------------------

// The edit control's boundaries of "a葛<selector>b": a at 0..10, the base 10..26, the selector's
// pair 26..42 (its blank advance), b 42..50.
const std::vector<int> kEditX = {0, 10, 26, 34, 42, 50};
const SequenceSpan kSequence{1, 3, 0x845B, 0xE0104};

TEST(ShownBoundaries, MoveWhatFollowsACollapsedSelectorBackByItsAdvance) {
    struct Row {
        const char* name;
        std::vector<int> editX;
        std::vector<SequenceSpan> collapsed;
        std::vector<int> shown;
    };
    const Row rows[] = {
        {"nothing collapsed", kEditX, {}, kEditX},
        {"one sequence: the selector takes no room", kEditX, {kSequence}, {0, 10, 26, 26, 26, 34}},
        {"two sequences: their advances add up",
         {0, 16, 32, 40, 56, 72, 80, 88},
         {{0, 3, 0x845B, 0xE0100}, {3, 3, 0x845B, 0xE0101}},
         {0, 16, 16, 16, 32, 32, 32, 40}},
        {"a sequence at the end of the line",
         {0, 16, 32, 40},
         {{0, 3, 0x845B, 0xE0100}},
         {0, 16, 16, 16}},
        {"a span past the line's boundaries is left alone",
         {0, 16},
         {{0, 3, 0x845B, 0xE0100}},
         {0, 16}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ShownBoundaries(row.editX, row.collapsed), row.shown);
    }
}

TEST(NearestShownBoundary, FindsThePlaceAClickMeansAndNeverSplitsASequence) {
    const std::wstring line = L"a\u845B\U000E0104b";
    const std::vector<int> shown = ShownBoundaries(kEditX, {kSequence});
    struct Row {
        int x;
        size_t boundary;
    };
    const Row rows[] = {
        {-5, 0}, {4, 0},   {6, 1},  {17, 1}, // the left half of the glyph: before the sequence
        {19, 4}, {26, 4},  {29, 4},          // its right half: after the selector, not between
        {31, 5}, {400, 5},                   // the right half of b and past the end
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.x);
        EXPECT_EQ(NearestShownBoundary(line, shown, {kSequence}, row.x), row.boundary);
    }
    // Without the sequence collapsed, the boundaries inside it are places of their own, but
    // never the middle of the selector's surrogate pair.
    EXPECT_EQ(NearestShownBoundary(line, kEditX, {}, 27), 2u);
    EXPECT_EQ(NearestShownBoundary(line, kEditX, {}, 35), 4u);
}

// --- What the view shows ---------------------------------------------------------------------

// A 32-bit top-down picture of width × height, white until drawn on.
class Picture {
public:
    Picture(int width, int height) : m_width(width), m_height(height) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        m_dc = CreateCompatibleDC(nullptr);
        m_bitmap = CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, &m_bits, nullptr, 0);
        m_old = SelectObject(m_dc, m_bitmap);
    }
    ~Picture() {
        SelectObject(m_dc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    HDC Dc() const { return m_dc; }
    DWORD At(int x, int y) const {
        GdiFlush();
        return static_cast<const DWORD*>(m_bits)[y * m_width + x] & 0xFFFFFF;
    }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

private:
    int m_width;
    int m_height;
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
    void* m_bits = nullptr;
};

// The glyph ids HarfBuzz gives these sequences in Debian 12's IPAmj Mincho, the view's font.
struct KnownGlyph {
    const wchar_t* text;
    uint16_t glyph;
};
constexpr KnownGlyph kIpamjGlyphs[] = {
    {L"\u845B\U000E0104", 23482},     // 葛 with a glyph of its own
    {L"\u845B\U000E0103", 23478},     // 葛's own glyph
    {L"\u908A\U000E0109", 60572},     // 邊
    {L"\U0002000B\U000E0101", 31154}, // a supplementary base
};

class ViewGlyphs : public HostTest {
protected:
    // The view's pixels as the screen shows them.
    // With whole, the view is painted whole first; otherwise only what it invalidated itself.
    std::unique_ptr<Picture> Capture(bool whole = true) {
        SetWindowPos(main, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
        RedrawWindow(view, nullptr, nullptr,
                     (whole ? RDW_INVALIDATE | RDW_ERASE : 0) | RDW_UPDATENOW);
        host->Pump();
        RECT client{};
        GetClientRect(view, &client);
        auto picture = std::make_unique<Picture>(client.right, client.bottom);
        const HDC screen = GetDC(view);
        BitBlt(picture->Dc(), 0, 0, client.right, client.bottom, screen, 0, 0, SRCCOPY);
        ReleaseDC(view, screen);
        return picture;
    }

    // Where the view put the character at offset of its text.
    POINT PositionOf(size_t offset) const {
        const LRESULT position = SendMessageW(view, EM_POSFROMCHAR, offset, 0);
        return {static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position))};
    }

    // Whether the view shows glyph at the sequence at offset (units long): its pixels from the
    // sequence's place on, as wide as the glyph's advance and as high as the font's cell, equal
    // the glyph drawn alone by id in the view's font and the given colours.
    testing::AssertionResult ShowsGlyph(const Picture& shown, size_t offset, size_t units,
                                        uint16_t glyph, COLORREF text, COLORREF back) {
        const auto font = reinterpret_cast<HFONT>(SendMessageW(view, WM_GETFONT, 0, 0));
        const POINT at = PositionOf(offset);
        const POINT next = PositionOf(offset + units);
        Picture alone(200, 100);
        const HGDIOBJ old = SelectObject(alone.Dc(), font);
        TEXTMETRICW metrics{};
        GetTextMetricsW(alone.Dc(), &metrics);
        SIZE advance{};
        GetTextExtentPointI(alone.Dc(), &glyph, 1, &advance);
        SetTextColor(alone.Dc(), text);
        SetBkColor(alone.Dc(), back);
        const RECT cell{0, 0, 200, 100};
        ExtTextOutW(alone.Dc(), 0, 0, ETO_GLYPH_INDEX | ETO_OPAQUE, &cell,
                    reinterpret_cast<LPCWSTR>(&glyph), 1, nullptr);
        SelectObject(alone.Dc(), old);
        const int width = std::min<int>(advance.cx, next.y == at.y ? next.x - at.x : advance.cx);
        if (width <= 0 || at.x + width > shown.Width() ||
            at.y + metrics.tmHeight > shown.Height()) {
            return testing::AssertionFailure()
                   << "no room for the glyph at " << at.x << "," << at.y;
        }
        int ink = 0;
        for (int y = 0; y < metrics.tmHeight; ++y) {
            for (int x = 0; x < width; ++x) {
                const DWORD expected = alone.At(x, y);
                const DWORD pixel = shown.At(at.x + x, at.y + y);
                if (expected != pixel) {
                    return testing::AssertionFailure()
                           << "pixel " << x << "," << y << " is " << std::hex << pixel
                           << " where the glyph alone has " << expected;
                }
                ink += expected != (back & 0xFFFFFF) ? 1 : 0;
            }
        }
        if (ink == 0) {
            return testing::AssertionFailure() << "the glyph has no ink";
        }
        return testing::AssertionSuccess();
    }
};

std::wstring Joined(const KnownGlyph (&glyphs)[4]) {
    std::wstring text;
    for (const KnownGlyph& known : glyphs) {
        text += known.text;
        text += L' ';
    }
    return text;
}

TEST_F(ViewGlyphs, CoveredSequencesShowTheirGlyphs) {
    Start(IsolatedOptions(), false);
    const std::wstring text = Joined(kIpamjGlyphs);
    host->SetText(main, text);
    host->SetCaret(main, 0, static_cast<int64_t>(text.size())); // the caret off the glyphs
    const auto picture = Capture();
    size_t offset = 0;
    for (const KnownGlyph& known : kIpamjGlyphs) {
        const size_t units = std::wstring(known.text).size();
        EXPECT_TRUE(ShowsGlyph(*picture, offset, units, known.glyph, GetSysColor(COLOR_WINDOWTEXT),
                               GetSysColor(COLOR_WINDOW)))
            << Narrow(known.text);
        offset += units + 1;
    }
}

// A selected sequence is drawn in the selection's colours; one outside it in the window's.
TEST_F(ViewGlyphs, SelectedSequenceShowsItsGlyphInTheSelectionsColours) {
    Start(IsolatedOptions(), false);
    host->SetText(main, L"\u845B\U000E0104 \u908A\U000E0109");
    host->SetSelection(main, 0, 0, 0, 3);
    const auto picture = Capture();
    EXPECT_TRUE(ShowsGlyph(*picture, 0, 3, 23482, GetSysColor(COLOR_HIGHLIGHTTEXT),
                           GetSysColor(COLOR_HIGHLIGHT)));
    EXPECT_TRUE(ShowsGlyph(*picture, 4, 3, 60572, GetSysColor(COLOR_WINDOWTEXT),
                           GetSysColor(COLOR_WINDOW)));
}

// The character after a sequence follows the sequence's glyph at once: the selector has no blank
// advance of its own (Wine's text drawing gives it one). The line as shown equals the glyph drawn
// alone followed by the next characters drawn where the glyph's advance ends.
TEST_F(ViewGlyphs, CharacterAfterASequenceFollowsItsGlyphWithoutAGap) {
    Start(IsolatedOptions(), false);
    const std::wstring after = L"\u3068x";
    host->SetText(main, L"\u845B\U000E0104" + after + L" ");
    host->SetCaret(main, 0, 6); // the caret off the line's start
    const auto picture = Capture();
    const POINT start = PositionOf(0);
    const auto font = reinterpret_cast<HFONT>(SendMessageW(view, WM_GETFONT, 0, 0));
    Picture expected(200, 100);
    const HGDIOBJ old = SelectObject(expected.Dc(), font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(expected.Dc(), &metrics);
    WORD glyph = 23482;
    SIZE glyphAdvance{};
    GetTextExtentPointI(expected.Dc(), &glyph, 1, &glyphAdvance);
    SIZE afterExtent{};
    GetTextExtentPoint32W(expected.Dc(), after.c_str(), static_cast<int>(after.size()),
                          &afterExtent);
    SetTextColor(expected.Dc(), GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(expected.Dc(), GetSysColor(COLOR_WINDOW));
    const RECT cell{0, 0, 200, 100};
    ExtTextOutW(expected.Dc(), 0, 0, ETO_GLYPH_INDEX | ETO_OPAQUE, &cell,
                reinterpret_cast<LPCWSTR>(&glyph), 1, nullptr);
    ExtTextOutW(expected.Dc(), glyphAdvance.cx, 0, 0, nullptr, after.c_str(),
                static_cast<UINT>(after.size()), nullptr);
    SelectObject(expected.Dc(), old);

    const int width = glyphAdvance.cx + afterExtent.cx;
    ASSERT_LE(start.x + width, picture->Width());
    int differing = 0;
    int firstX = -1;
    for (int y = 0; y < metrics.tmHeight; ++y) {
        for (int x = 0; x < width; ++x) {
            if (expected.At(x, y) != picture->At(start.x + x, start.y + y)) {
                ++differing;
                firstX = firstX < 0 ? x : std::min(firstX, x);
            }
        }
    }
    EXPECT_EQ(differing, 0) << "the line differs from glyph + text from x " << firstX
                            << " on; the glyph's advance is " << glyphAdvance.cx;
    // The view's positions say the same: と starts where the glyph's advance ends, and the place
    // between the base and its selector is the glyph's right edge too.
    EXPECT_EQ(PositionOf(3).x - start.x, glyphAdvance.cx);
    EXPECT_EQ(PositionOf(1).x - start.x, glyphAdvance.cx);
    EXPECT_EQ(PositionOf(5).x - PositionOf(3).x, afterExtent.cx) << "と and x keep their advances";
}

// Clicks and the caret go by what is shown: a click on a character's right half puts the caret
// after it, a click on the glyph's right half after the whole sequence, and the caret stands at
// the place the view shows.
TEST_F(ViewGlyphs, ClicksAndTheCaretFollowWhatIsShown) {
    Start(IsolatedOptions(), false);
    host->SetText(main, L"\u845B\U000E0104\u3068\u3068 ");
    const POINT start = PositionOf(0);
    const int advance = PositionOf(3).x - start.x;
    ASSERT_GT(advance, 4);
    struct Row {
        const char* where;
        int x; // from the line's start
        int64_t column;
    };
    const Row rows[] = {
        {"the glyph's left half", advance / 4, 0},
        {"the glyph's right half", advance * 3 / 4, 3},
        {"the first と's left half", advance + advance / 4, 3},
        {"the first と's right half", advance + advance * 3 / 4, 4},
        {"the second と's right half", 2 * advance + advance * 3 / 4, 5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.where);
        const LPARAM at = MAKELPARAM(start.x + row.x, start.y + 2);
        host->RunOnWindowThread(main, [&] {
            SetFocus(view);
            SendMessageW(view, WM_LBUTTONDOWN, MK_LBUTTON, at);
            SendMessageW(view, WM_LBUTTONUP, 0, at);
        });
        int64_t line = -1;
        int64_t column = -1;
        host->Caret(main, &line, &column);
        EXPECT_EQ(column, row.column);
        POINT caret{-1, -1};
        host->RunOnWindowThread(main, [&] { GetCaretPos(&caret); });
        EXPECT_EQ(caret.x, PositionOf(static_cast<size_t>(row.column)).x);
        const LRESULT hit = SendMessageW(view, EM_CHARFROMPOS, 0, at);
        EXPECT_EQ(LOWORD(hit), row.column);
    }
}

// An edit or a selection change repaints what it moves: the edit control invalidates where it
// lays the change out, which after a sequence is right of where the view shows it. The picture
// the view paints by itself after each change equals the one painted whole.
TEST_F(ViewGlyphs, ChangesRepaintWhereTheViewShowsThem) {
    Start(IsolatedOptions(), false);
    struct Row {
        const char* what;
        std::function<void()> change;
    };
    const Row rows[] = {
        {"typing after the sequence",
         [&] {
             host->SetCaret(main, 0, 4);
             host->RunOnWindowThread(main, [&] { SendMessageW(view, WM_CHAR, L'\u3068', 1); });
         }},
        {"selecting over the sequence", [&] { host->SetSelection(main, 0, 0, 0, 5); }},
        {"selecting after it only", [&] { host->SetSelection(main, 0, 4, 0, 5); }},
        {"deleting after it",
         [&] {
             host->SetSelection(main, 0, 3, 0, 4);
             host->RunOnWindowThread(main, [&] { SendMessageW(view, WM_CLEAR, 0, 0); });
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        host->SetText(main, L"\u845B\U000E0104x\u3068y\u3068");
        host->SetCaret(main, 0, 6);
        Capture();
        row.change();
        const auto byItself = Capture(false);
        const auto whole = Capture();
        int differing = 0;
        for (int y = 0; y < whole->Height(); ++y) {
            for (int x = 0; x < whole->Width(); ++x) {
                differing += byItself->At(x, y) != whole->At(x, y) ? 1 : 0;
            }
        }
        EXPECT_EQ(differing, 0) << "pixels left from before the change";
    }
}

} // namespace
} // namespace devhost::test
