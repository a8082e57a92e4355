// The text view draws a base followed by an IVS selector by the glyph its font gives the
// sequence, so that its window and its screenshots show the document's true glyphs even where
// the system's text drawing ignores selectors (Wine's shows the base and a box).
#include "devhost/TextModel.h"
#include "tests/windows/devhost/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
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
    std::unique_ptr<Picture> Capture() {
        SetWindowPos(main, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
        RedrawWindow(view, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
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

} // namespace
} // namespace devhost::test
