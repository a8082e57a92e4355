// The information answers that depend only on their arguments.
#include "plugin/PluginAnswerRules.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace glyphwell::answer_rules {
namespace {

// Pins the plug-in's fixed answers as tables of input and result, calling each function with
// nothing but its argument. The bitmap rows run as separate parameterized tests, while the two
// capability questions are checked inside plain tests.
struct BitmapCase {
    uint64_t flags;
    uint32_t id;
};

class BitmapChoiceTest : public testing::TestWithParam<BitmapCase> {};

TEST_P(BitmapChoiceTest, FlagsPickTheBitmap) {
    // The variant bits count only together with 0x20: 0x300 gives 101, as 0x000 does. The first
    // variant wins over the second: 0x220 gives 105, but 0x320 gives 104, as does 0x020 with
    // neither bit.
    EXPECT_EQ(ChooseBitmapId(GetParam().flags), GetParam().id)
        << "flags 0x" << std::hex << GetParam().flags;
}

// Every row of the choice: large (0x1), 32-bit (0x20), first variant (0x100), second (0x200).
INSTANTIATE_TEST_SUITE_P(AllFlagCombinations, BitmapChoiceTest,
                         testing::Values(BitmapCase{0x000, 101}, BitmapCase{0x300, 101},
                                         BitmapCase{0x200, 101}, BitmapCase{0x001, 102},
                                         BitmapCase{0x301, 102}, BitmapCase{0x120, 104},
                                         BitmapCase{0x320, 104}, BitmapCase{0x020, 104},
                                         BitmapCase{0x220, 105}, BitmapCase{0x121, 107},
                                         BitmapCase{0x321, 107}, BitmapCase{0x021, 107},
                                         BitmapCase{0x221, 108},
                                         // Other bits change nothing.
                                         BitmapCase{0xFFFF0000221, 108}));

TEST(CapabilityAnswerTest, EachQuestionHasItsAnswer) {
    // The last row sets all 64 bits: a question beyond the numbered ones gets 0.
    const struct {
        uint64_t question;
        int64_t answer;
    } cases[] = {{0, 0}, {1, 1}, {2, 0x7FFFFFFF},        {3, 11000}, {4, 1}, {5, 0},
                 {6, 1}, {7, 0}, {0xFFFFFFFFFFFFFFFF, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(CapabilityAnswer(c.question), c.answer) << "question " << c.question;
    }
}

TEST(ImageCapabilityAnswerTest, ThirtyTwoBitOrBit0x10AnswersMinusOne) {
    EXPECT_EQ(ImageCapabilityAnswer(0x10), -1);
    EXPECT_EQ(ImageCapabilityAnswer(0x20), -1);
    // 0x31 holds both deciding bits and 0x1 as well; the answer is still a single -1.
    EXPECT_EQ(ImageCapabilityAnswer(0x31), -1);
    EXPECT_EQ(ImageCapabilityAnswer(0), 0);
    // The size and variant bits that steer ChooseBitmapId leave this answer at 0.
    EXPECT_EQ(ImageCapabilityAnswer(0x1 | 0x100 | 0x200), 0);
}

} // namespace
} // namespace glyphwell::answer_rules
