// UTF-16 out of code points (the inserted text) and the replacement text built from it.
#include "variants/InsertionRules.h"
#include "variants/Utf16Text.h"

#include <gtest/gtest.h>

namespace glyphwell {
namespace {

// Each row gives a base, a selector or 0 for none, and the UTF-16 units expected for the two in
// that order.
struct ReplacementCase {
    std::uint32_t base;
    std::uint32_t selector;
    std::u16string text;
};

TEST(ReplacementTextTest, BaseThenSelectorPair) {
    // The rows sit on both sides of the one-unit limit: 0xFFFF stays a single unit, while 0x10000
    // has offset 0 and becomes D800 DC00.
    const ReplacementCase cases[] = {
        {0x845B, 0, u"\u845B"},
        {0x845B, 0xE0101, u"\u845B\xDB40\xDD01"},
        {0x20B9F, 0xE0100, u"\xD842\xDF9F\xDB40\xDD00"}, // four units
        {0x10000, 0xE01EF, u"\xD800\xDC00\xDB40\xDDEF"},
        {0x10FFFF, 0, u"\xDBFF\xDFFF"},
        {0xFFFF, 0, u"\xFFFF"},
    };
    for (const ReplacementCase& c : cases) {
        // Copied unit by unit into a u16string, because the result's character type differs from
        // that of the expected text.
        const WideString text = ReplacementText(c.base, c.selector);
        EXPECT_EQ(std::u16string(text.begin(), text.end()), c.text)
            << std::hex << c.base << " " << c.selector;
    }
}

// Mixes points of one and two units, so both directions must agree on where each pair begins and
// ends.
TEST(DecodeUtf16RangeTest, RoundTripsWhatAppendWrites) {
    WideString text;
    const std::u32string points = U"a\u845B\U00020B9F\U000E0100\U0010FFFF";
    for (const char32_t point : points) {
        AppendUtf16(point, text);
    }
    std::u32string decoded;
    ASSERT_TRUE(DecodeUtf16Range(text, 0, text.size(), decoded));
    EXPECT_EQ(decoded, points);
}

// The range is given as begin and end, not as a length: 1 to 9 over two units is cut to 1 to 2 and
// leaves only b.
TEST(DecodeUtf16RangeTest, EndPastTheTextStopsAtTheText) {
    const std::u16string text = u"ab";
    std::u32string decoded;
    ASSERT_TRUE(DecodeUtf16Range(WideStringView(reinterpret_cast<const WideChar*>(text.data()), 2),
                                 1, 9, decoded));
    EXPECT_EQ(decoded, U"b");
}

// Only equality of the two positions counts as backward here; 5 against 3 runs forward.
TEST(SelectionDirectionTest, CaretAtTheStartRunsBackward) {
    EXPECT_TRUE(SelectionRunsBackward(3, 3));
    EXPECT_FALSE(SelectionRunsBackward(5, 3));
}

} // namespace
} // namespace glyphwell
