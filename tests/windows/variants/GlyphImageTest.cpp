// The images: their size for a font size in points, the white square with its black frame, and
// ink inside it only where a sequence is drawn. Under Wine, GDI draws a selector after its base as
// a box, so ink is what is judged, not the glyph's shape.
#include "tests/windows/variants/ImageInk.h"
#include "tests/windows/variants/VariantFixture.h"

#include "devhost/LogSequence.h"
#include "platform/ScopeGuards.h"
#include "variants/GlyphImages.h"

namespace glyphwell::test {
namespace {

// 32 points at 96 dots per inch is 32 * 96 / 72 = 42.67 pixels, so the expected height rounds to
// 43. It is negative because GDI then takes it as the character height instead of the cell height.
// The expected sides are 1.2 times the height with the fraction dropped: 43 * 1.2 = 51.6 gives 51.
TEST(GlyphImageFontTest, SizeInPointsToPixelsAt96Dpi) {
    struct Case {
        int points;
        LONG height;
        int side;
    };
    for (const Case c : {Case{24, -32, 38}, Case{32, -43, 51}, Case{200, -267, 320}}) {
        const GlyphImageFont image =
            MakeGlyphImageFont({kHanaMinA, SHIFTJIS_CHARSET}, c.points, 96);
        EXPECT_EQ(image.font.lfHeight, c.height) << c.points;
        EXPECT_EQ(image.side, c.side) << c.points;
    }
    // Charset 1 is DEFAULT_CHARSET. It differs from the one in the cases above, which shows that
    // the font takes its charset from the key.
    const GlyphImageFont image = MakeGlyphImageFont({kNotoSerifJp, 1}, 32, 96);
    EXPECT_EQ(image.font.lfWeight, FW_NORMAL);
    EXPECT_EQ(image.font.lfCharSet, 1);
    EXPECT_EQ(image.font.lfOutPrecision, OUT_STRING_PRECIS);
    EXPECT_EQ(image.font.lfClipPrecision, CLIP_STROKE_PRECIS);
    EXPECT_EQ(image.font.lfQuality, ANTIALIASED_QUALITY) << "grey antialiasing";
    EXPECT_STREQ(image.font.lfFaceName, kNotoSerifJp);
}

// lfFaceName has room for 32 characters with the terminating null, so 31 of the 40 must remain and
// the string must still end.
TEST(GlyphImageFontTest, LongFaceNameIsCutToFit) {
    const GlyphImageFont image =
        MakeGlyphImageFont({std::wstring(40, L'F'), SHIFTJIS_CHARSET}, 32, 96);
    EXPECT_EQ(std::wstring(image.font.lfFaceName), std::wstring(31, L'F'));
}

class GlyphImageTest : public testing::Test {
protected:
    platform::ScopedGetDC m_screen{nullptr};
    // 32 points at 96 dots per inch gives a side of 51, the number the tests below compare with.
    // Change one and the other must follow.
    GlyphImageFont m_font = MakeGlyphImageFont({kHanaMinA, SHIFTJIS_CHARSET}, 32, 96);
};

TEST_F(GlyphImageTest, TextIsDrawnInsideTheFrame) {
    struct Case {
        const wchar_t* text;
        bool ink;
    };
    const Case cases[] = {
        {L"\u845B", true},
        {L"\u845B\xDB40\xDD01", true},
        {L"\xD842\xDF9F\xDB40\xDD00", true}, // four units: two pairs
        {nullptr, false},                    // an uncovered sequence: the frame alone
    };
    for (const Case& c : cases) {
        const platform::ScopedBitmap bitmap =
            RenderGlyphImage(m_screen.Get(), m_font.side, m_font.side, m_font.font, c.text);
        ASSERT_NE(bitmap.Get(), nullptr);
        const ImageInk ink = InkOfBitmap(bitmap.Get());
        EXPECT_EQ(ink.width, 51);
        EXPECT_EQ(ink.height, 51);
        EXPECT_TRUE(ink.framed);
        EXPECT_EQ(ink.inkInside > 0, c.ink) << (c.text ? devhost::Narrow(c.text) : "none");
    }
}

// Images follow the order of the selectors, not of the covered ones, and selector 0 stands for the
// base alone. Here 0 and 0xE0101 are covered, so images 0 and 2 have ink, while 1 and 3 keep their
// place with the frame alone.
TEST_F(GlyphImageTest, ListHasOneImagePerSelectorAndBlanksTheUncovered) {
    const std::u32string selectors{0, 0xE0100, 0xE0101, 0xE0102};
    const std::u32string covered{0, 0xE0101};
    const platform::ScopedImageList images = BuildGlyphImageList(
        m_screen.Get(), m_font.side, m_font.side, m_font.font, 0x845B, covered, selectors);
    ASSERT_NE(images.Get(), nullptr);
    ASSERT_EQ(ImageList_GetImageCount(images.Get()), 4);
    const bool expectedInk[] = {true, false, true, false};
    for (int i = 0; i < 4; ++i) {
        const ImageInk ink = InkOfImage(images.Get(), i);
        EXPECT_EQ(ink.width, 51);
        EXPECT_TRUE(ink.framed) << i;
        EXPECT_EQ(ink.inkInside > 0, expectedInk[i]) << i;
    }
}

// The one handle more inside the block is the image list that the guard owns, so whatever else the
// build opened must be closed when it returns. The fixture's screen DC is open before the first
// count and so cancels out.
TEST_F(GlyphImageTest, ImagesFreeWhatTheyMake) {
    const long before = platform::LiveHandleCount::Get();
    {
        const platform::ScopedImageList images =
            BuildGlyphImageList(m_screen.Get(), m_font.side, m_font.side, m_font.font, 0x845B,
                                {0, 0xE0100}, {0, 0xE0100, 0xE0101});
        EXPECT_EQ(platform::LiveHandleCount::Get(), before + 1);
    }
    EXPECT_EQ(platform::LiveHandleCount::Get(), before);
}

TEST_F(VariantTest, ListImagesFollowTheSizeSetting) {
    if (DotsPerInchOf(m_dialog) != 96) {
        GTEST_SKIP() << "the sizes below are those of 96 dots per inch";
    }
    SetDocument(L"\u845B", 0, 0);
    for (const auto& [points, side] : {std::pair{24, 38}, std::pair{32, 51}, std::pair{200, 320}}) {
        // Mode 2 takes the face named here instead of a font from the host's block.
        UseSettings(0, 2, kHanaMinA, points);
        Refresh(true);
        // The list is asked for again after each refresh, so that the size read belongs to the
        // points just set.
        ASSERT_NE(ImageList(), nullptr);
        int width = 0;
        int height = 0;
        ImageList_GetIconSize(ImageList(), &width, &height);
        EXPECT_EQ(width, side) << points;
        EXPECT_EQ(height, side) << points;
        const ImageInk ink = InkOfImage(ImageList(), 0);
        EXPECT_TRUE(ink.framed) << points;
        EXPECT_GT(ink.inkInside, 0) << points;
    }
}

} // namespace
} // namespace glyphwell::test
