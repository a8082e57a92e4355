// Centring the properties dialog, and the font size edit's correction when it loses the focus.
#include "properties/DialogRules.h"

#include <gtest/gtest.h>

namespace glyphwell::properties {
namespace {

// Runs two pure dialog calculations over tables. CenteredOrigin places a window of a given size in
// the middle of a reference rectangle and then pulls it into the work area; FontSizeOnLeavingEdit
// returns a replacement number only when the edit's content has to change.
struct CentringCase {
    const char* what;
    AnchorRect reference;
    AnchorRect area;
    int32_t width;
    int32_t height;
    int32_t x;
    int32_t y;
};

TEST(DialogRulesTest, CentredOnTheReferenceAndKeptInTheWorkArea) {
    const AnchorRect screen{0, 0, 1600, 1200};
    const CentringCase cases[] = {
        {"centred on an owner", {100, 100, 900, 700}, screen, 400, 300, 300, 250},
        {"odd sizes truncate", {0, 0, 801, 601}, screen, 401, 301, 200, 150},
        {"negative coordinates truncate toward zero", {-801, -601, 0, 0}, screen, 2, 2, 0, 0},
        {"off the right and bottom edges", {1400, 1000, 1600, 1200}, screen, 400, 300, 1200, 900},
        {"off the left and top edges", {-300, -200, 100, 100}, screen, 400, 300, 0, 0},
        {"larger than the area sticks to its left and top",
         {0, 0, 1600, 1200},
         screen,
         2000,
         1500,
         0,
         0},
        {"work area not at the origin",
         {0, 0, 200, 200},
         {1600, 40, 3200, 1240},
         400,
         300,
         1600,
         40},
        {"no owner: centred on the work area", screen, screen, 400, 300, 600, 450},
    };
    for (const auto& c : cases) {
        // For the first row, x is 500 - 200 = 300 and y is 400 - 150 = 250. Near the right edge
        // 1500 - 200 = 1300 is pulled back to 1600 - 400 = 1200. When the window is larger than
        // the area, the left and top limits win.
        const DialogOrigin origin = CenteredOrigin(c.reference, c.area, c.width, c.height);
        EXPECT_EQ(origin.x, c.x) << c.what;
        EXPECT_EQ(origin.y, c.y) << c.what;
    }
}

struct SizeCase {
    bool translated;
    uint32_t value;
    // Empty means the edit keeps its text, as for 24, 32 and 200.
    std::optional<uint32_t> corrected;
};

TEST(DialogRulesTest, FontSizeEditIsCorrectedIntoItsRange) {
    const SizeCase cases[] = {
        {false, 0, 24},   {true, 0, 24},           {true, 5, 24},           {true, 23, 24},
        {true, 24, {}},   {true, 32, {}},          {true, 200, {}},         {true, 201, 200},
        {true, 999, 200}, {true, 0x80000000u, 24}, {true, 0xFFFFFFFFu, 24},
    };
    for (const auto& c : cases) {
        // The value is compared signed: 0x80000000 counts as negative and gives 24, while 999
        // gives 200.
        EXPECT_EQ(FontSizeOnLeavingEdit(c.translated, c.value), c.corrected)
            << "translated " << c.translated << " value " << c.value;
    }
}

} // namespace
} // namespace glyphwell::properties
