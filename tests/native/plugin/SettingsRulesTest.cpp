// Stored settings values and what the plug-in makes of them.
#include "host/PluginSettings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

namespace glyphwell {
namespace {

using namespace settings_rules;

// Feeds raw 32-bit stored values to the loading rules and compares what comes out. Each table row
// carries its own loader, so one parameterized test covers settings with different rules. The
// remaining tests send the default constants through the same loaders, look at a fresh record, and
// apply the face name rule, which changes a record in place and so needs its mode and name set
// beforehand.
struct ClampCase {
    const char* setting;
    // One signature for every loader lets all settings share a table; the two yes-or-no settings
    // are turned into 1 or 0 by their wrappers below.
    std::function<int32_t(uint32_t)> load;
    uint32_t stored;
    int32_t loaded;
};

class StoredValueTest : public testing::TestWithParam<ClampCase> {};

TEST_P(StoredValueTest, LoadsAsExpected) {
    const ClampCase& c = GetParam();
    EXPECT_EQ(c.load(c.stored), c.loaded) << c.setting << " stored as " << c.stored;
}

// Out of range means back to 0, not to the nearest end: 2 stays 2, but 3 gives 0.
const auto TargetMode = [](uint32_t v) { return TargetModeFromStored(v); };
// Here values above the range become 1: 2 and 0xFFFFFFFF both load as 1, while a stored 0 stays.
const auto ListArrange = [](uint32_t v) { return IvsListArrangeFromStored(v); };
// Limited to 24 through 200 after a signed reading, so 0x80000000 is negative and gives 24, while
// 0x7FFFFFFF gives 200.
const auto FontSize = [](uint32_t v) { return FontImageSizeFromStored(v); };
const auto FontMode = [](uint32_t v) { return ImageFontModeFromStored(v); };
// 3 is still a valid position, yet 4 falls back to 2, the default, rather than to 3.
const auto Position = [](uint32_t v) { return PositionFromStored(v); };
// 0x100 has to load as true although its low byte is zero, so the value must not be narrowed to a
// byte first.
const auto Ascending = [](uint32_t v) { return AscendingHasGlyphFromStored(v) ? 1 : 0; };
// Only the top bit is set in 0x80000000; a signed test for greater than zero would miss it.
const auto OpenStartup = [](uint32_t v) { return OpenStartupFromStored(v) ? 1 : 0; };

INSTANTIATE_TEST_SUITE_P(
    Clamps, StoredValueTest,
    testing::Values(
        ClampCase{"TargetMode", TargetMode, 0, 0}, ClampCase{"TargetMode", TargetMode, 2, 2},
        ClampCase{"TargetMode", TargetMode, 3, 0},
        ClampCase{"TargetMode", TargetMode, 0xFFFFFFFF, 0},
        ClampCase{"IvsListArrange", ListArrange, 0, 0},
        ClampCase{"IvsListArrange", ListArrange, 1, 1},
        ClampCase{"IvsListArrange", ListArrange, 2, 1},
        ClampCase{"IvsListArrange", ListArrange, 0xFFFFFFFF, 1},
        ClampCase{"FontImageSize", FontSize, 23, 24}, ClampCase{"FontImageSize", FontSize, 24, 24},
        ClampCase{"FontImageSize", FontSize, 200, 200},
        ClampCase{"FontImageSize", FontSize, 201, 200},
        ClampCase{"FontImageSize", FontSize, 0xFFFFFFFF, 24}, // -1, compared signed
        ClampCase{"FontImageSize", FontSize, 0x80000000, 24},
        ClampCase{"FontImageSize", FontSize, 0x7FFFFFFF, 200},
        ClampCase{"ImageFontMode", FontMode, 2, 2}, ClampCase{"ImageFontMode", FontMode, 3, 0},
        ClampCase{"ImageFontMode", FontMode, 7, 0}, ClampCase{"Position", Position, 3, 3},
        ClampCase{"Position", Position, 4, 2}, ClampCase{"Position", Position, 0xFFFFFFFF, 2},
        ClampCase{"AscendingHasGlyph", Ascending, 0, 0},
        ClampCase{"AscendingHasGlyph", Ascending, 0x100, 1},
        ClampCase{"OpenStartup", OpenStartup, 0, 0},
        ClampCase{"OpenStartup", OpenStartup, 0x80000000, 1}));

TEST(SettingsDefaultsTest, DefaultsLoadAsTheirOwnValues) {
    // A default outside its own rule's range would come back changed; 32, for instance, lies
    // within 24 through 200.
    EXPECT_EQ(TargetModeFromStored(DefaultTargetMode), 0);
    EXPECT_EQ(IvsListArrangeFromStored(DefaultIvsListArrange), 1);
    EXPECT_TRUE(AscendingHasGlyphFromStored(DefaultAscendingHasGlyph));
    EXPECT_EQ(FontImageSizeFromStored(DefaultFontImageSize), 32);
    EXPECT_EQ(ImageFontModeFromStored(DefaultImageFontMode), 0);
    EXPECT_FALSE(OpenStartupFromStored(DefaultOpenStartup));
    EXPECT_EQ(PositionFromStored(DefaultPosition), 2);
}

TEST(SettingsDefaultsTest, RecordBeforeTheFirstLoadIsAllZero) {
    // No initializer is given, so the zeros come from the record itself. They are not the
    // defaults: the font size is 0 here but 32 once the default is loaded.
    const PluginSettingsRecord record;
    EXPECT_EQ(record.TargetMode, 0);
    EXPECT_EQ(record.IvsListArrange, 0);
    EXPECT_FALSE(record.AscendingHasGlyph);
    EXPECT_EQ(record.FontImageSize, 0);
    EXPECT_EQ(record.ImageFontMode, 0);
    EXPECT_TRUE(record.ImageFontFaceName.empty());
    EXPECT_TRUE(record.SequencesFilePath.empty());
}

TEST(FaceNameRuleTest, NamedFaceWithoutANameFallsBackToTheDisplayFont) {
    PluginSettingsRecord record;
    record.ImageFontMode = ImageFontModeNamedFace;
    ApplyFaceNameRule(record);
    EXPECT_EQ(record.ImageFontMode, 0);
    EXPECT_TRUE(record.ImageFontFaceName.empty());
}

TEST(FaceNameRuleTest, OtherModesAndNamedFacesStay) {
    PluginSettingsRecord named;
    named.ImageFontMode = ImageFontModeNamedFace;
    named.ImageFontFaceName = GLYPHWELL_WIDE("IPAmjMincho");
    ApplyFaceNameRule(named);
    EXPECT_EQ(named.ImageFontMode, ImageFontModeNamedFace);
    EXPECT_EQ(named.ImageFontFaceName, GLYPHWELL_WIDE("IPAmjMincho"));

    // The name is empty here too, but it matters only in named-face mode, so mode 1 stays.
    PluginSettingsRecord print;
    print.ImageFontMode = 1;
    ApplyFaceNameRule(print);
    EXPECT_EQ(print.ImageFontMode, 1);
}

} // namespace
} // namespace glyphwell
