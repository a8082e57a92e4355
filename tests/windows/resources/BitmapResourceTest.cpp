// The six toolbar bitmaps: sizes, colour depths, and pictures that a host can really use.
#include "tests/windows/resources/GlyphwellResourceTest.h"
#include "tests/windows/resources/ResourceTemplates.h"

#include <algorithm>
#include <cstring>

namespace glyphwell::test {
namespace {

struct ExpectedBitmap {
    WORD id;
    LONG size; // width and height
    WORD bitCount;
};

constexpr ExpectedBitmap kBitmaps[] = {
    {101, 16, 4}, {102, 24, 4}, {104, 16, 32}, {105, 16, 32}, {107, 24, 32}, {108, 24, 32},
};

// Pairs of 32-bit variants that must be different pictures.
constexpr WORD kVariantPairs[][2] = {{104, 105}, {107, 108}};

using BitmapResourceTest = GlyphwellResourceTest;

TEST_F(BitmapResourceTest, EachBitmapHasItsSizeAndDepthBottomUp) {
    for (const ExpectedBitmap& expected : kBitmaps) {
        SCOPED_TRACE(testing::Message() << "bitmap " << expected.id);
        const auto bitmap = ParsePackedBitmap(ResourceBytes(module(), RT_BITMAP, expected.id));
        ASSERT_TRUE(bitmap.has_value()) << "missing, or shorter than its header says";
        const BITMAPINFOHEADER& h = bitmap->header;
        EXPECT_EQ(h.biWidth, expected.size);
        EXPECT_EQ(h.biHeight, expected.size); // positive: bottom-up
        EXPECT_EQ(h.biPlanes, 1);
        EXPECT_EQ(h.biBitCount, expected.bitCount);
        EXPECT_EQ(h.biCompression, static_cast<DWORD>(BI_RGB));
        EXPECT_EQ(bitmap->palette.size(), expected.bitCount == 4 ? 16u : 0u);
    }
}

// The 32-bit images carry a real alpha channel: transparent surroundings, an opaque body and
// anti-aliased edges in between. An image list would draw an all-zero alpha as invisible.
TEST_F(BitmapResourceTest, ThirtyTwoBitImagesHaveTransparentOpaqueAndPartialPixels) {
    for (const ExpectedBitmap& expected : kBitmaps) {
        if (expected.bitCount != 32) {
            continue;
        }
        SCOPED_TRACE(testing::Message() << "bitmap " << expected.id);
        const auto bitmap = ParsePackedBitmap(ResourceBytes(module(), RT_BITMAP, expected.id));
        ASSERT_TRUE(bitmap.has_value());
        size_t transparent = 0, opaque = 0, partial = 0;
        for (size_t i = 3; i < bitmap->bits.size(); i += 4) {
            const auto alpha = static_cast<unsigned>(bitmap->bits[i]);
            (alpha == 0 ? transparent : alpha == 255 ? opaque : partial) += 1;
        }
        EXPECT_GT(transparent, 0u);
        EXPECT_GT(opaque, bitmap->bits.size() / 4 / 2) << "the picture should fill most of it";
        EXPECT_GT(partial, 0u);
    }
}

TEST_F(BitmapResourceTest, VariantsAreDifferentPictures) {
    for (const auto& pair : kVariantPairs) {
        const auto first = ParsePackedBitmap(ResourceBytes(module(), RT_BITMAP, pair[0]));
        const auto second = ParsePackedBitmap(ResourceBytes(module(), RT_BITMAP, pair[1]));
        ASSERT_TRUE(first.has_value() && second.has_value());
        ASSERT_EQ(first->bits.size(), second->bits.size());
        EXPECT_FALSE(std::equal(first->bits.begin(), first->bits.end(), second->bits.begin()))
            << pair[0] << " and " << pair[1];
    }
}

// What a host does with the id from GetBitmapID or PlugInProc: load it from the module.
TEST_F(BitmapResourceTest, LoadImageCreatesEachBitmapAtItsSize) {
    for (const ExpectedBitmap& expected : kBitmaps) {
        SCOPED_TRACE(testing::Message() << "bitmap " << expected.id);
        HANDLE image = LoadImageW(module(), MAKEINTRESOURCEW(expected.id), IMAGE_BITMAP, 0, 0,
                                  LR_CREATEDIBSECTION);
        ASSERT_NE(image, nullptr) << "error " << GetLastError();
        BITMAP info{};
        const int got = GetObjectW(image, sizeof(info), &info);
        DeleteObject(image);
        ASSERT_EQ(got, static_cast<int>(sizeof(info)));
        EXPECT_EQ(info.bmWidth, expected.size);
        EXPECT_EQ(info.bmHeight, expected.size);
        EXPECT_EQ(info.bmBitsPixel, expected.bitCount);
    }
}

} // namespace
} // namespace glyphwell::test
