// Labels and descriptions of sequences.
#include "database/SequenceText.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace glyphwell::test {
namespace {

// Checks the two texts made for a sequence: the label, which depends on the key alone, and the
// description, which also needs a table. The label cases compare fixed keys with fixed strings.
// The description tests load a few lines through the fixture and compare the whole text: "Unicode:
// " and the label, then one "collection: identifier" line for each distinct pair, in the order
// first seen in the file.
TEST(FormatSequenceLabel, HexadecimalUpperCaseAtLeastFourDigits) {
    struct Case {
        IvdSequenceKey key;
        WideString label;
    };
    // Selector 0 stands for a base alone and is left out, while selector 1 is shown, padded to
    // U+0001. Four digits are a minimum, so longer values are not cut.
    const Case cases[] = {
        {{0x845B, 0xE0100}, GLYPHWELL_WIDE("U+845B U+E0100")},
        {{0x20000, 0xE0101}, GLYPHWELL_WIDE("U+20000 U+E0101")},
        {{0xA9, 0}, GLYPHWELL_WIDE("U+00A9")},
        {{0x3402, 0x1}, GLYPHWELL_WIDE("U+3402 U+0001")},
        {{0, 0}, GLYPHWELL_WIDE("U+0000")},
        {{0xabcdef, 0xe01ef}, GLYPHWELL_WIDE("U+ABCDEF U+E01EF")},
        {{0x10FFFF, 0xFE00}, GLYPHWELL_WIDE("U+10FFFF U+FE00")},
        {{0xFFFFFFFF, 0x80000000}, GLYPHWELL_WIDE("U+FFFFFFFF U+80000000")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatSequenceLabel(c.key), c.label);
    }
}

// GoogleTest makes a new fixture object for each test, so every test starts with an empty table
// and a folder of its own.
class FormatSequenceDescriptionTest : public testing::Test {
protected:
    void Load(const std::string& bytes) {
        // Held only until Load returns, so Describe runs without this guard.
        const ExclusiveLockGuard guard(m_table.Lock());
        m_table.Load(WidePath(m_folder.Write("s.txt", bytes)));
    }
    WideString Describe(IvdSequenceKey key) { return FormatSequenceDescription(key, m_table); }

    TempFolder m_folder;
    IvdSequenceTable m_table;
};

TEST_F(FormatSequenceDescriptionTest, LabelAloneWithoutRecords) {
    // Runs before any load, so a table that was never filled must give the bare label too.
    EXPECT_EQ(Describe({0x845B, 0xE0100}), GLYPHWELL_WIDE("Unicode: U+845B U+E0100"));
    Load("845B E0101;C1;X1\n845C E0100;C1;X1\n");
    EXPECT_EQ(Describe({0x845B, 0xE0100}), GLYPHWELL_WIDE("Unicode: U+845B U+E0100"));
    EXPECT_EQ(Describe({0x845B, 0}), GLYPHWELL_WIDE("Unicode: U+845B"));
}

TEST_F(FormatSequenceDescriptionTest, OneLinePerDistinctPairInFileOrder) {
    Load("845B E0100;C1;X1\n"
         "845B E0101;C9;other\n"
         "845B E0100;C2;Y2\n"
         "845B E0100;C1;X1\n"
         "845B E0100;C1;Z3\n");
    // Four of the five lines have this key. The second C1: X1 is dropped, but C1: Z3 stays, since
    // a pair is a repeat only if both texts match.
    EXPECT_EQ(Describe({0x845B, 0xE0100}),
              GLYPHWELL_WIDE("Unicode: U+845B U+E0100\nC1: X1\nC2: Y2\nC1: Z3"));
    EXPECT_EQ(Describe({0x845B, 0xE0101}), GLYPHWELL_WIDE("Unicode: U+845B U+E0101\nC9: other"));
}

// The texts of the copied pairs lie end to end: a split at another byte is another pair.
TEST_F(FormatSequenceDescriptionTest, PairsThatJoinToTheSameBytesStayApart) {
    // In all five lines the two texts join to "ABC". Only the last repeats an earlier pair, A and
    // BC, so four lines remain. The space in "ABC; " is needed, because a line that ends right
    // after its second semicolon is rejected.
    Load("845B E0100;AB;C\n"
         "845B E0100;A;BC\n"
         "845B E0100;;ABC\n"
         "845B E0100;ABC; \n"
         "845B E0100;A;BC\n");
    EXPECT_EQ(Describe({0x845B, 0xE0100}),
              GLYPHWELL_WIDE("Unicode: U+845B U+E0100\nAB: C\nA: BC\n: ABC\nABC: "));
}

TEST_F(FormatSequenceDescriptionTest, ManyRepeatsOfAFewPairsKeepTheFirstSeenOrder) {
    std::string file;
    WideString expected = GLYPHWELL_WIDE("Unicode: U+845B U+E0100");
    for (int i = 0; i < 3000; ++i) {
        // Pairs 0..29, first seen in the order 29, 0, 1, ..., 28.
        const int pair = (i + 29) % 30;
        file += "845B E0100;C" + std::to_string(pair) + ";I" + std::to_string(pair) + "\n";
        // The first 30 rounds show each pair once, beginning with 29 for i = 0 and 0 for i = 1.
        // The remaining 2970 lines are repeats and must add nothing.
        if (i < 30) {
            const std::string line = "\nC" + std::to_string(pair) + ": I" + std::to_string(pair);
            expected += WideString(line.begin(), line.end());
        }
    }
    Load(file);
    EXPECT_EQ(Describe({0x845B, 0xE0100}), expected);
}

TEST_F(FormatSequenceDescriptionTest, TextsKeepTheirBytes) {
    // The literal is split before "de" because those letters are hexadecimal digits and would
    // otherwise become part of the \xFF escape.
    Load("a9;;Id\n"
         "3402 e0100;\xE9t\xFF"
         "de;cid+1\n");
    EXPECT_EQ(Describe({0xA9, 0}), GLYPHWELL_WIDE("Unicode: U+00A9\n: Id"));
    // Each byte above 0x7F shows as the Latin-1 character of that value; case is kept.
    EXPECT_EQ(Describe({0x3402, 0xE0100}),
              GLYPHWELL_WIDE("Unicode: U+3402 U+E0100\n\u00E9t\u00FFde: cid+1"));
}

TEST_F(FormatSequenceDescriptionTest, TextEndsAtNul) {
    using namespace std::string_literals;
    // The s suffix keeps the bytes after each NUL in the file, so it is the parser that has to
    // drop "Joho" and "hidden".
    Load("3402 e0101;Moji\0Joho;mj\0hidden\n"s);
    EXPECT_EQ(Describe({0x3402, 0xE0101}), GLYPHWELL_WIDE("Unicode: U+3402 U+E0101\nMoji: mj"));
}

} // namespace
} // namespace glyphwell::test
