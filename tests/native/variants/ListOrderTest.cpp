// The order of the list's items and the side of their images.
#include "variants/ListOrder.h"

#include <gtest/gtest.h>

namespace glyphwell {

// Found by GoogleTest through the type's namespace.
void PrintTo(const ListItemPlace& place, std::ostream* out) {
    *out << "(" << std::hex << place.selector << ", " << std::dec << place.image << ")";
}

namespace {

using Places = std::vector<ListItemPlace>;

TEST(OrderListItemsTest, CoveredFirstKeepsEachGroupsOrder) {
    // 葛 with three selectors and a font that covers only U+E0101.
    const std::u32string all{0, 0xE0100, 0xE0101, 0xE0102};
    const std::u32string covered{0, 0xE0101};
    EXPECT_EQ(OrderListItems(all, covered, true),
              (Places{{0, 0}, {0xE0101, 2}, {0xE0100, 1}, {0xE0102, 3}}));
    EXPECT_EQ(OrderListItems(all, covered, false),
              (Places{{0, 0}, {0xE0100, 1}, {0xE0101, 2}, {0xE0102, 3}}));
}

TEST(OrderListItemsTest, TwoBaseAloneEntriesBothLead) {
    const std::u32string selectors{0, 0, 0xE0100};
    const std::u32string covered{0};
    EXPECT_EQ(OrderListItems(selectors, covered, true), (Places{{0, 0}, {0, 1}, {0xE0100, 2}}));
}

TEST(GlyphImageSideTest, TruncatedTimesOnePointTwo) {
    // lfHeight at 96 dpi for 24, 32 and 200 points.
    EXPECT_EQ(GlyphImageSide(-32), 38);
    EXPECT_EQ(GlyphImageSide(-43), 51);
    EXPECT_EQ(GlyphImageSide(-267), 320);
    EXPECT_EQ(GlyphImageSide(43), 51);
}

} // namespace
} // namespace glyphwell
