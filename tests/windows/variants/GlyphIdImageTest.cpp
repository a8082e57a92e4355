// The images of covered sequences are drawn by the glyph id that the font's 'cmap' table gives
// them, so they show each sequence's own glyph even where GDI's text drawing ignores selectors (as
// Wine's does). Judged pixel by pixel: sequences of different glyphs give different pictures,
// sequences of the base's own glyph the picture of the base alone, and every picture is the one
// that drawing its glyph id by hand gives.
#include "tests/windows/variants/ImageInk.h"
#include "tests/windows/variants/VariantFixture.h"

#include "platform/ScopeGuards.h"
#include "variants/GlyphImages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cwctype>
#include <string>
#include <vector>

namespace glyphwell::test {
namespace {

// The glyph ids that HarfBuzz gives these sequences in Debian 12's fonts; selector 0 is the base
// alone. HanaMinA gives some sequences of different collections glyphs of their own that are
// copies of one outline (HarfBuzz draws them alike): outline names the first glyph of the shape.
struct SequenceGlyph {
    std::uint32_t selector;
    WORD glyph;
    WORD outline = 0; // 0: the glyph's own
    [[nodiscard]] WORD Outline() const { return outline != 0 ? outline : glyph; }
};
struct FontBase {
    const wchar_t* face;
    std::uint32_t base;
    std::vector<SequenceGlyph> glyphs;  // every covered sequence of the base, the base first
    std::vector<std::uint32_t> missing; // registered sequences that the font does not list
};

const FontBase kCases[] = {
    {kIpamj,
     0x845B, // 葛
     {{0, 23478},
      {0xE0102, 23477},
      {0xE0103, 23478},
      {0xE0104, 23482},
      {0xE0105, 23483},
      {0xE0106, 23480},
      {0xE0107, 23479},
      {0xE0108, 23481}},
     {0xE0100, 0xE0101, 0xE0109}},
    {kIpamj,
     0x908A, // 邊
     {{0, 27217},
      {0xE0108, 27217},
      {0xE0109, 60572},
      {0xE010A, 27222},
      {0xE010B, 27221},
      {0xE010C, 27220},
      {0xE010D, 27219},
      {0xE010E, 27218},
      {0xE010F, 27216},
      {0xE0110, 27223},
      {0xE0111, 59202},
      {0xE0112, 27224}},
     {0xE0100, 0xE0107}},
    {kHanaMinA,
     0x845B,
     {{0, 26420},
      {0xE0100, 49009},
      {0xE0101, 26420},
      {0xE0102, 49010, 49009},
      {0xE0103, 26420},
      {0xE0104, 49011},
      {0xE0105, 49012},
      {0xE0106, 49013},
      {0xE0107, 49014},
      {0xE0108, 49015},
      {0xE0109, 49016}},
     {}},
    {kHanaMinA,
     0x908A,
     {{0, 29539},       {0xE0100, 29539},        {0xE0101, 50686},
      {0xE0102, 50687}, {0xE0103, 50688},        {0xE0104, 50689},
      {0xE0105, 50690}, {0xE0106, 50691},        {0xE0107, 50692},
      {0xE0108, 29539}, {0xE0109, 50693, 50687}, {0xE010A, 50694},
      {0xE010B, 50695}, {0xE010C, 50696},        {0xE010D, 50697},
      {0xE010E, 50698}, {0xE010F, 50699, 50689}, {0xE0110, 50700, 50688},
      {0xE0111, 50701}, {0xE0112, 50702},        {0xE0113, 50703},
      {0xE0114, 50704}},
     {}},
};

using Pixels = std::vector<DWORD>;

// The picture of glyph as this test draws it, without the code under test: a white square, the
// glyph where DrawTextW puts a single centred line of its advance (x halves the sum, y the height
// and the cell apart), a black frame drawn pixel by pixel. It goes through an image list of the
// same kind, so that both sides have the same colour depth.
Pixels DrawnByHand(HDC screen, const GlyphImageFont& image, WORD glyph) {
    const int side = image.side;
    const platform::ScopedMemoryDC dc(screen);
    platform::ScopedBitmap bitmap(CreateCompatibleBitmap(screen, side, side));
    {
        const platform::ScopedSelectObject selectBitmap(dc.Get(), bitmap.Get());
        const RECT square{0, 0, side, side};
        const platform::ScopedBrush white(CreateSolidBrush(RGB(255, 255, 255)));
        FillRect(dc.Get(), &square, white.Get());
        const platform::ScopedFont font(CreateFontIndirectW(&image.font));
        const platform::ScopedSelectObject selectFont(dc.Get(), font.Get());
        SIZE advance{};
        GetTextExtentPointI(dc.Get(), &glyph, 1, &advance);
        SetBkColor(dc.Get(), RGB(255, 255, 255));
        const int x = (side - advance.cx) / 2;
        const int y = side / 2 - advance.cy / 2;
        ExtTextOutW(dc.Get(), x, y, ETO_GLYPH_INDEX | ETO_CLIPPED, &square,
                    reinterpret_cast<LPCWSTR>(&glyph), 1, nullptr);
        for (int i = 0; i < side; ++i) {
            SetPixel(dc.Get(), i, 0, 0);
            SetPixel(dc.Get(), i, side - 1, 0);
            SetPixel(dc.Get(), 0, i, 0);
            SetPixel(dc.Get(), side - 1, i, 0);
        }
    }
    const platform::ScopedImageList list(ImageList_Create(side, side, ILC_COLOR24, 0, 0));
    ImageList_Add(list.Get(), bitmap.Get(), nullptr);
    return PixelsOfImage(list.Get(), 0);
}

std::string Name(const FontBase& font, std::uint32_t selector) {
    char text[80];
    std::snprintf(text, sizeof text, "%ls U+%04X U+%05X", font.face, font.base, selector);
    return text;
}

int InkOf(const Pixels& pixels, int side) {
    int ink = 0;
    for (int y = 1; y < side - 1; ++y) {
        for (int x = 1; x < side - 1; ++x) {
            ink += pixels[static_cast<size_t>(y * side + x)] != 0xFFFFFF ? 1 : 0;
        }
    }
    return ink;
}

class GlyphIdImages : public testing::TestWithParam<FontBase> {
protected:
    void SetUp() override {
        const FontBase& font = GetParam();
        m_image = MakeGlyphImageFont({font.face, SHIFTJIS_CHARSET}, 32, 96);
        if (!FaceIsInstalled(font.face)) {
            GTEST_SKIP() << "no face " << Name(font, 0);
        }
        // The selector list as a refresh passes it: the base first, then the covered sequences and
        // the missing ones.
        for (const SequenceGlyph& sequence : font.glyphs) {
            m_covered.push_back(static_cast<char32_t>(sequence.selector));
            m_selectors.push_back(static_cast<char32_t>(sequence.selector));
        }
        for (const std::uint32_t selector : font.missing) {
            m_selectors.push_back(static_cast<char32_t>(selector));
        }
    }

    static bool FaceIsInstalled(const wchar_t* face) {
        const platform::ScopedGetDC screen(nullptr);
        LOGFONTW wanted{};
        wcsncpy(wanted.lfFaceName, face, LF_FACESIZE - 1);
        wanted.lfCharSet = DEFAULT_CHARSET;
        bool found = false;
        EnumFontFamiliesExW(
            screen.Get(), &wanted,
            [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM flag) -> int {
                *reinterpret_cast<bool*>(flag) = true;
                return 0;
            },
            reinterpret_cast<LPARAM>(&found), 0);
        return found;
    }

    std::vector<Pixels> Pictures(GlyphDrawing drawing) {
        return PicturesOf(BuildGlyphImageList(m_screen.Get(), m_image.side, m_image.side,
                                              m_image.font, GetParam().base, m_covered, m_selectors,
                                              drawing));
    }

    // The pictures as the refresh makes them, with the glyph ids of the table above given (0 for
    // a missing sequence) instead of read from the font.
    std::vector<Pixels> PicturesOfKnownGlyphs() {
        std::vector<std::uint16_t> glyphs;
        for (const SequenceGlyph& sequence : GetParam().glyphs) {
            glyphs.push_back(sequence.glyph);
        }
        glyphs.resize(m_selectors.size(), 0);
        return PicturesOf(BuildGlyphImageList(m_screen.Get(), m_image.side, m_image.side,
                                              m_image.font, GetParam().base, m_covered, m_selectors,
                                              glyphs));
    }

    std::vector<Pixels> PicturesOf(const platform::ScopedImageList& images) {
        std::vector<Pixels> pictures;
        if (images.Get() == nullptr) {
            ADD_FAILURE() << "no image list";
            return pictures;
        }
        EXPECT_EQ(ImageList_GetImageCount(images.Get()), static_cast<int>(m_selectors.size()));
        for (size_t i = 0; i < m_selectors.size(); ++i) {
            pictures.push_back(PixelsOfImage(images.Get(), static_cast<int>(i)));
        }
        return pictures;
    }

    platform::ScopedGetDC m_screen{nullptr};
    GlyphImageFont m_image;
    std::u32string m_covered;
    std::u32string m_selectors;
};

TEST_P(GlyphIdImages, EachPictureIsItsGlyphDrawnByHand) {
    const std::vector<Pixels> pictures = Pictures(GlyphDrawing::ByGlyphId);
    ASSERT_EQ(pictures.size(), m_selectors.size());
    const FontBase& font = GetParam();
    for (size_t i = 0; i < font.glyphs.size(); ++i) {
        SCOPED_TRACE(Name(font, font.glyphs[i].selector));
        const Pixels expected = DrawnByHand(m_screen.Get(), m_image, font.glyphs[i].glyph);
        EXPECT_GT(InkOf(expected, m_image.side), 50);
        EXPECT_TRUE(pictures[i] == expected);
    }
    // The missing sequences are empty frames.
    for (size_t i = font.glyphs.size(); i < pictures.size(); ++i) {
        SCOPED_TRACE(Name(font, m_selectors[i]));
        EXPECT_EQ(InkOf(pictures[i], m_image.side), 0);
    }
}

TEST_P(GlyphIdImages, SameShapeSamePictureOtherShapeOtherPicture) {
    const std::vector<Pixels> pictures = Pictures(GlyphDrawing::ByGlyphId);
    ASSERT_EQ(pictures.size(), m_selectors.size());
    const FontBase& font = GetParam();
    size_t ownShapes = 0;
    for (size_t i = 0; i < font.glyphs.size(); ++i) {
        ownShapes += font.glyphs[i].Outline() != font.glyphs[0].Outline() ? 1u : 0u;
        for (size_t j = 0; j < i; ++j) {
            SCOPED_TRACE(Name(font, font.glyphs[i].selector) + " and " +
                         Name(font, font.glyphs[j].selector));
            EXPECT_EQ(pictures[i] == pictures[j],
                      font.glyphs[i].Outline() == font.glyphs[j].Outline());
        }
    }
    EXPECT_GT(ownShapes, 4u);
}

// The refresh's images, drawn from the glyph ids that the coverage cache keeps, are the very
// pictures of the glyph ids read from the font: no other colour depth bends their greys.
TEST_P(GlyphIdImages, KnownGlyphIdsGiveTheSamePictures) {
    const std::vector<Pixels> read = Pictures(GlyphDrawing::ByGlyphId);
    const std::vector<Pixels> known = PicturesOfKnownGlyphs();
    ASSERT_EQ(known.size(), read.size());
    for (size_t i = 0; i < read.size(); ++i) {
        SCOPED_TRACE(Name(GetParam(), m_selectors[i]));
        EXPECT_TRUE(known[i] == read[i]);
    }
}

// The base alone has the same picture by glyph id as by DrawTextW: the glyph sits exactly where
// the text drawing puts it.
TEST_P(GlyphIdImages, BaseAloneIsPlacedAsDrawTextPlacesIt) {
    const std::vector<Pixels> byGlyph = Pictures(GlyphDrawing::ByGlyphId);
    const std::vector<Pixels> byText = Pictures(GlyphDrawing::ByText);
    ASSERT_FALSE(byGlyph.empty());
    ASSERT_FALSE(byText.empty());
    EXPECT_TRUE(byGlyph[0] == byText[0]);
}

INSTANTIATE_TEST_SUITE_P(Fonts, GlyphIdImages, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<FontBase>& param) {
                             std::string name;
                             for (const wchar_t* c = param.param.face; *c != L'\0'; ++c) {
                                 if (iswalnum(*c)) {
                                     name.push_back(static_cast<char>(*c));
                                 }
                             }
                             char base[16];
                             std::snprintf(base, sizeof base, "_U%04X", param.param.base);
                             return name + base;
                         });

// A sequence said to be covered that the font's table does not list has no glyph id: it keeps the
// text drawing (under Wine the base and a box), as does the base of a font without a 'cmap' table.
TEST(GlyphIdImageFallback, NoGlyphIdKeepsTheTextDrawing) {
    struct Case {
        const wchar_t* face;
        std::uint32_t base;
        std::uint32_t selector;
    };
    const Case cases[] = {
        {kIpamj, 0x845B, 0xE0100}, // not in IPAmj Mincho's table
        {L"System", 0x41, 0},      // a bitmap font: no 'cmap'
        {kIpamj, 0xFFFF, 0},       // no glyph at all
    };
    const platform::ScopedGetDC screen(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.base) + " " + std::to_string(c.selector));
        const GlyphImageFont image = MakeGlyphImageFont({c.face, SHIFTJIS_CHARSET}, 32, 96);
        const std::u32string list = c.selector == 0 ? std::u32string(1, U'\0')
                                                    : std::u32string{U'\0', char32_t(c.selector)};
        const auto picture = [&](GlyphDrawing drawing) {
            const platform::ScopedImageList images = BuildGlyphImageList(
                screen.Get(), image.side, image.side, image.font, c.base, list, list, drawing);
            return PixelsOfImage(images.Get(), static_cast<int>(list.size() - 1));
        };
        const Pixels byText = picture(GlyphDrawing::ByText);
        EXPECT_TRUE(picture(GlyphDrawing::ByGlyphId) == byText);
        EXPECT_GT(InkOf(byText, image.side), 0);
    }
}

} // namespace
} // namespace glyphwell::test
