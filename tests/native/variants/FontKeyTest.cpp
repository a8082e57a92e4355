// The image font's key out of the host's font block, the key's order, and the cache's add and
// look-up with a stand-in build.
#include "variants/FontCoverage.h"
#include "variants/FontCoverageCache.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace glyphwell {
namespace {

using Block = std::array<std::uint8_t, kHostFontBlockSize>;

// Writes no terminator and stops at 32 units, low byte first. A shorter name ends only because the
// block was zeroed beforehand, so reusing an entry for a shorter name would leave the old tail
// behind.
void PutEntry(Block& block, std::size_t offset, const std::u16string& face, std::uint8_t charSet) {
    block[offset + kEntryCharSetOffset] = charSet;
    for (std::size_t i = 0; i < face.size() && i < 32; ++i) {
        block[offset + kEntryFaceNameOffset + 2 * i] = static_cast<std::uint8_t>(face[i] & 0xFF);
        block[offset + kEntryFaceNameOffset + 2 * i + 1] = static_cast<std::uint8_t>(face[i] >> 8);
    }
}

// Display entries carry charset 128 and print entries charset 1, so a read from the wrong table
// shows in both name and charset. Slots from 10 up share the suffix 1x and can't be told apart by
// name.
Block SampleBlock() {
    Block block{};
    for (std::size_t slot = 0; slot < kHostFontEntries; ++slot) {
        const std::u16string number =
            slot < 10 ? std::u16string(1, static_cast<char16_t>(u'0' + slot)) : u"1x";
        PutEntry(block, kDisplayFontsOffset + slot * kHostFontEntrySize, u"Display" + number, 128);
        PutEntry(block, kPrintFontsOffset + slot * kHostFontEntrySize, u"Print" + number, 1);
    }
    return block;
}

WideString Wide(const std::u16string& text) {
    return WideString(text.begin(), text.end());
}

// An empty face means the slot must be refused; charSet is then not compared.
struct BlockCase {
    const char* name;
    bool printFont;
    bool printUsesDisplay;
    std::uint64_t slotAnswer;
    std::optional<std::u16string> face;
    std::uint8_t charSet;
};

TEST(FontKeyFromHostBlockTest, EntryBySlotAndFontKind) {
    // Only the low byte of the answer picks the slot: 0x7F05 gives 5, while 0xFFFF gives 255,
    // which is refused and not wrapped into the table.
    const BlockCase cases[] = {
        {"display_slot_0", false, false, 0, u"Display0", 128},
        {"display_slot_3", false, false, 3, u"Display3", 128},
        {"print_slot_3", true, false, 3, u"Print3", 1},
        {"print_uses_display", true, true, 3, u"Display3", 128},
        {"display_ignores_byte_4017", false, true, 2, u"Display2", 128},
        {"bits_above_the_low_8_ignored", false, false, 0x7F00 | 5, u"Display5", 128},
        {"last_slot", true, false, 19, u"Print1x", 1},
        {"slot_20_is_outside", false, false, 20, std::nullopt, 0},
        {"slot_255_is_outside", true, false, 0xFFFF, std::nullopt, 0},
    };
    for (const BlockCase& c : cases) {
        Block block = SampleBlock();
        block[kPrintUsesDisplayOffset] = c.printUsesDisplay ? 1 : 0;
        FontKey key;
        const bool found = FontKeyFromHostBlock(block, c.printFont, c.slotAnswer, key);
        // Has to be an ASSERT: it ties found to the presence of c.face, which is dereferenced
        // below.
        ASSERT_EQ(found, c.face.has_value()) << c.name;
        if (found) {
            EXPECT_EQ(key.faceName, Wide(*c.face)) << c.name;
            EXPECT_EQ(key.charSet, c.charSet) << c.name;
        }
    }
}

// The name fills all 32 units, leaving no room for a zero. A reader that stopped only at a zero
// would return at least 32 units instead of 31.
TEST(FontKeyFromHostBlockTest, UnterminatedFaceNameStopsAt31Units) {
    Block block{};
    PutEntry(block, kDisplayFontsOffset, std::u16string(32, u'F'), 128);
    FontKey key;
    ASSERT_TRUE(FontKeyFromHostBlock(block, false, 0, key));
    EXPECT_EQ(key.faceName, Wide(std::u16string(31, u'F')));
}

// The name decides before the charset, so Min with 255 still precedes Mincho with 128. U+FF2D
// would be negative as a signed 16-bit unit and sort before Z. Names differing only in case are
// different keys.
TEST(FontKeyOrderTest, UnsignedUnitsThenPrefixThenCharset) {
    const FontKey plain{Wide(u"Mincho"), 128};
    EXPECT_LT((FontKey{Wide(u"Min"), 255}), plain);                     // a prefix comes first
    EXPECT_LT(plain, (FontKey{Wide(u"Mincho"), 129}));                  // then the charset
    EXPECT_LT((FontKey{Wide(u"Z"), 0}), (FontKey{Wide(u"\uFF2D"), 0})); // no sign on the units
    EXPECT_NE((FontKey{Wide(u"mincho"), 128}), plain);
}

int g_builds = 0;

// Counts the call before it can fail, so failed builds show in g_builds too.
bool BuildOnePair(const FontKey& key, CoverageList& coverage) {
    ++g_builds;
    if (key.faceName == Wide(u"Missing")) {
        return false;
    }
    coverage.ResizeExactly(1)[0] = {0x845B, 0xE0101};
    return true;
}

// The cache is not passed in, so the counts hold only if nothing else in the process has added
// CacheTestFace. Two adds of it build once; two adds of Missing build twice, giving 3, because a
// failure is not remembered.
TEST(FontCoverageTest, AddsOnceAndRetriesAFailure) {
    g_builds = 0;
    const FontKey present{Wide(u"CacheTestFace"), 128};
    const FontKey missing{Wide(u"Missing"), 128};
    AddFontCoverage(present, BuildOnePair);
    AddFontCoverage(present, BuildOnePair);
    EXPECT_EQ(g_builds, 1);
    AddFontCoverage(missing, BuildOnePair);
    AddFontCoverage(missing, BuildOnePair);
    EXPECT_EQ(g_builds, 3);

    // Starts non-empty to show that a look-up replaces the string instead of appending. For a
    // cached font, a base without pairs succeeds with an empty result; false is kept for a font
    // that has no coverage in the cache.
    std::u32string selectors = U"junk";
    ASSERT_TRUE(LookUpCoveredSelectors(present, 0x845B, selectors));
    EXPECT_EQ(selectors, U"\U000E0101");
    ASSERT_TRUE(LookUpCoveredSelectors(present, 0x908A, selectors));
    EXPECT_TRUE(selectors.empty());
    EXPECT_FALSE(LookUpCoveredSelectors(missing, 0x845B, selectors));
    // Another charset is another font.
    EXPECT_FALSE(LookUpCoveredSelectors(FontKey{Wide(u"CacheTestFace"), 1}, 0x845B, selectors));
}

} // namespace
} // namespace glyphwell
