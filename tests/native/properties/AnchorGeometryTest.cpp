// Where an anchored window goes when its parent changed size.
#include "properties/AnchorGeometry.h"

#include <gtest/gtest.h>

#include <ostream>

namespace glyphwell::properties {

// Checks the layout arithmetic on plain rectangles, without any window. PlaceAnchored takes the
// child's original and current rectangles, the parent before and after, edge flags and size
// limits, and returns the new rectangle with its width and height; IsInPlace then tells whether a
// rectangle already matches such a placement. The two operators let the assertions compare and
// print rectangles.
std::ostream& operator<<(std::ostream& out, const AnchorRect& rect) {
    return out << "{" << rect.left << ", " << rect.top << ", " << rect.right << ", " << rect.bottom
               << "}";
}

// Both operators stay outside the unnamed namespace: GoogleTest's templates find them by
// argument-dependent lookup in the namespace of AnchorRect, which does not look into an unnamed
// one.
bool operator==(const AnchorRect& a, const AnchorRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

namespace {

// 400 by 300 and away from the origin, so a rule that used the parent's edges instead of its
// change in size would give other results.
constexpr AnchorRect ParentBefore{100, 50, 500, 350};
constexpr AnchorRect Child{20, 30, 120, 50};
// Edges as a child added with AddChild has them: top follows the bottom, right follows the right.
constexpr AnchorEdges Stretching{true, false, true, false};
// With the first flag false the left edge moves as far as the right one: a parent wider by 40
// takes 20 and 120 to 60 and 160.
constexpr AnchorEdges Moving{false, false, true, false};

struct PlacementCase {
    const char* what;
    AnchorRect parentAfter;
    AnchorEdges edges;
    // Limits apply after the edges have moved and shift only the right or bottom edge: a stretched
    // width of 140 with a minimum of 200 ends at 20 + 200 = 220.
    AnchorSize minSize;
    // The same width of 140 with a maximum of 100 is cut back to a right edge of 120.
    AnchorSize maxSize;
    AnchorRect expected;
};

TEST(AnchorGeometryTest, ChildFollowsItsParentsNewSize) {
    const PlacementCase cases[] = {
        {"wider by 40, left anchored: stretches",
         {100, 50, 540, 350},
         Stretching,
         {},
         {},
         {20, 30, 160, 50}},
        {"wider by 40, left free: moves at its width",
         {100, 50, 540, 350},
         Moving,
         {},
         {},
         {60, 30, 160, 50}},
        {"narrower by 30, left free", {100, 50, 470, 350}, Moving, {}, {}, {-10, 30, 90, 50}},
        {"moved without resizing: nothing changes", {0, 0, 400, 300}, Moving, {}, {}, Child},
        {"taller by 25, top and bottom follow the bottom: moves down at its height",
         {100, 50, 500, 375},
         {true, false, true, true},
         {},
         {},
         {20, 55, 120, 75}},
        {"taller by 25, top and bottom anchored: unchanged vertically",
         {100, 50, 500, 375},
         {true, true, true, false},
         {},
         {},
         {20, 30, 120, 50}},
        {"taller by 25, bottom anchored: stretches down",
         {100, 50, 500, 375},
         {true, true, true, true},
         {},
         {},
         {20, 30, 120, 75}},
        {"all edges left as they were",
         {100, 50, 600, 450},
         {true, true, false, false},
         {},
         {},
         Child},
        {"width limited to 100 from the left edge",
         {100, 50, 540, 350},
         Stretching,
         {},
         {100, 0},
         {20, 30, 120, 50}},
        {"width at least 200", {100, 50, 540, 350}, Stretching, {200, 0}, {}, {20, 30, 220, 50}},
        {"height limits", {100, 50, 500, 350}, Stretching, {0, 30}, {0, 40}, {20, 30, 120, 60}},
        {"a limit of 0 is no limit",
         {100, 50, 540, 350},
         Stretching,
         {0, 0},
         {0, 0},
         {20, 30, 160, 50}},
    };
    for (const auto& c : cases) {
        // The child serves as both original and current rectangle here; the next test makes the
        // two differ.
        const AnchorPlacement placement =
            PlaceAnchored(Child, Child, ParentBefore, c.parentAfter, c.edges, c.minSize, c.maxSize);
        EXPECT_EQ(placement.current, c.expected) << c.what;
        EXPECT_EQ(placement.width, static_cast<uint32_t>(c.expected.right - c.expected.left))
            << c.what;
        EXPECT_EQ(placement.height, static_cast<uint32_t>(c.expected.bottom - c.expected.top))
            << c.what;
    }
}

TEST(AnchorGeometryTest, AnchoredEdgesKeepTheLastLayoutsPosition) {
    // An edge that keeps its distance is not recomputed: it stays where the last layout put it.
    const AnchorRect current{25, 30, 130, 50};
    const AnchorPlacement placement =
        PlaceAnchored(Child, current, ParentBefore, {100, 50, 540, 350}, Stretching, {}, {});
    // The left edge keeps the current 25. The right edge is computed from the original rectangle,
    // 120 + 40 = 160, not from the current 130, so repeated layouts do not add up their shifts.
    EXPECT_EQ(placement.current, (AnchorRect{25, 30, 160, 50}));
}

TEST(AnchorGeometryTest, InsideOutWidthCountsAsHugeAndMeetsTheMaximum) {
    // Unsigned comparison: a right edge left of the left edge is an enormous width.
    const AnchorRect reversed{50, 0, 40, 10};
    const AnchorPlacement placement = PlaceAnchored(reversed, reversed, ParentBefore, ParentBefore,
                                                    {true, true, false, false}, {}, {100, 0});
    // 40 - 50 wraps to 4294967286, which exceeds 100, so the right edge becomes 50 + 100 = 150.
    EXPECT_EQ(placement.width, 100u);
    EXPECT_EQ(placement.current, (AnchorRect{50, 0, 150, 10}));
}

TEST(AnchorGeometryTest, InPlaceComparesPositionAndSize) {
    const AnchorPlacement placement{{20, 30, 160, 50}, 140, 20};
    EXPECT_TRUE(IsInPlace({20, 30, 160, 50}, placement));
    // Shifted by one but still 140 wide: the position alone must be enough to fail.
    EXPECT_FALSE(IsInPlace({21, 30, 161, 50}, placement));
    EXPECT_FALSE(IsInPlace({20, 31, 160, 51}, placement));
    // Same origin, one unit narrower: the size alone must fail as well.
    EXPECT_FALSE(IsInPlace({20, 30, 159, 50}, placement));
    EXPECT_FALSE(IsInPlace({20, 30, 160, 49}, placement));
}

} // namespace
} // namespace glyphwell::properties
