// The image font's request and the DPI that sizes it.
#include "variants/ImageFontRule.h"

#include <gtest/gtest.h>

namespace glyphwell {
namespace {

TEST(ImageFontRequestTest, AsksForGreyAntialiasingAndTheFixedFields) {
    const ImageFontRequest request =
        ImageFontRequestFor({GLYPHWELL_WIDE("IPAmjMincho"), 128}, 32, 96);
    EXPECT_EQ(request.quality, 4) << "ANTIALIASED_QUALITY: ClearType would colour the glyph";
    EXPECT_EQ(request.weight, 400);
    EXPECT_EQ(request.outPrecision, 1);
    EXPECT_EQ(request.clipPrecision, 2);
    EXPECT_EQ(request.charSet, 128);
    EXPECT_EQ(request.faceName, GLYPHWELL_WIDE("IPAmjMincho"));
}

// A LOGFONT face name holds 32 units including its terminator, so 31 remain. A longer name is
// shortened, not refused.
TEST(ImageFontRequestTest, LongFaceNameIsCutToWhatALogFontHolds) {
    const WideString longName(40, WideChar{97});
    EXPECT_EQ(ImageFontRequestFor({longName, 1}, 32, 96).faceName, WideString(31, WideChar{97}));
}

// The height is negative because GDI then takes it as the character height, not the cell height.
// It is points * dpi / 72, rounded. The expected sides are 1.2 times the rounded height, cut to a
// whole number: 32 points at 120 DPI give 53, then 63.6, so 63; the unrounded 53.33 would give 64.
struct SizeCase {
    int points;
    int dpi;
    std::int32_t height;
    int side;
};

class ImageSizeTest : public testing::TestWithParam<SizeCase> {};

TEST_P(ImageSizeTest, HeightAndSideFollowTheDpi) {
    const SizeCase& c = GetParam();
    const ImageFontRequest request = ImageFontRequestFor({GLYPHWELL_WIDE("F"), 1}, c.points, c.dpi);
    EXPECT_EQ(request.height, c.height);
    EXPECT_EQ(request.side, c.side);
}

INSTANTIATE_TEST_SUITE_P(
    PointsAndDpi, ImageSizeTest,
    testing::Values(SizeCase{24, 96, -32, 38}, // the smallest size at the system's 96
                    SizeCase{32, 96, -43, 51}, // 42.67 rounds up
                    SizeCase{200, 96, -267, 320},
                    SizeCase{32, 120, -53, 63},  // 125 %: 53.33 rounds down
                    SizeCase{32, 144, -64, 76},  // 150 %, a second monitor's own DPI
                    SizeCase{32, 192, -85, 102}, // 200 %: 85.33
                    SizeCase{27, 96, -36, 43}),  // 36 exactly
    [](const auto& param) {
        // Test names must be unique within the suite, so a pair of points and DPI can be listed
        // only once.
        return std::to_string(param.param.points) + "pt_" + std::to_string(param.param.dpi) + "dpi";
    });

struct DpiCase {
    const char* name;
    unsigned windowDpi;
    int logPixelsY;
    int expected;
};

class ImageDpiTest : public testing::TestWithParam<DpiCase> {};

// The window's DPI wins whenever it is usable, even when it is the smaller one: 96 is kept over
// 144. Zero, or a value too large for int such as 0x80000000, falls through to logPixelsY, and if
// that is not positive either, to 96.
TEST_P(ImageDpiTest, WindowDpiFirstThenLogPixels) {
    const DpiCase& c = GetParam();
    EXPECT_EQ(ImageDotsPerInch(c.windowDpi, c.logPixelsY), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Sources, ImageDpiTest,
                         testing::Values(DpiCase{"WindowOnAnotherMonitor", 144, 96, 144},
                                         DpiCase{"WindowBelowTheSystem", 96, 144, 96},
                                         DpiCase{"NoWindowDpiTakesLogPixels", 0, 120, 120},
                                         DpiCase{"NeitherAnswers", 0, 0, 96},
                                         DpiCase{"NegativeLogPixels", 0, -5, 96},
                                         DpiCase{"WindowDpiPastInt", 0x80000000u, 120, 120}),
                         [](const auto& param) { return std::string(param.param.name); });

struct MulDivCase {
    std::int32_t number;
    std::int32_t numerator;
    std::int32_t denominator;
    std::int32_t expected;
};

class MulDivTest : public testing::TestWithParam<MulDivCase> {};

// Halves round away from zero: 1 * -3 / 2 is -1.5 and gives -2. A zero denominator or a result
// beyond 32 bits gives -1, which is also the proper result of -1 * 1 / 2, so -1 alone does not
// prove a failure. In the last case the product needs 64 bits although the quotient fits in 32.
TEST_P(MulDivTest, RoundsAsWin32MulDiv) {
    const MulDivCase& c = GetParam();
    EXPECT_EQ(MulDivRounded(c.number, c.numerator, c.denominator), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MulDivTest,
    testing::Values(MulDivCase{32, 96, 72, 43}, MulDivCase{1, 1, 2, 1}, MulDivCase{-1, 1, 2, -1},
                    MulDivCase{1, -3, 2, -2}, MulDivCase{5, 5, 0, -1},
                    MulDivCase{0x7FFFFFFF, 0x7FFFFFFF, 1, -1},
                    MulDivCase{0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF}));

} // namespace
} // namespace glyphwell
