// The checker reads UTF-8 a block at a time and counts lines and columns only where it reports:
// wherever a block boundary, a finding or a fault falls, it must agree with the plain check over
// the reference reading.
#include "tests/native/tools/ReferenceChecker.h"
#include "tools/ivdlookup/SequenceChecker.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace glyphwell::test {
namespace {

using namespace std::string_literals;

constexpr std::size_t kBlock = 64 * 1024; // the checker's block, which the cases straddle

// 葛 U+845B and 𠮟 U+20B9F registered with U+E0100, 葛 also in the font.
struct Sets {
    tools::SequenceSet registered;
    tools::SequenceSet covered;
    Sets() {
        registered.Insert(0x845B, 0xE0100);
        registered.Insert(0x20B9F, 0xE0100);
        covered.Insert(0x845B, 0xE0100);
    }
};

// Units of text a check can meet, each well-formed but the last few.
const std::vector<std::string>& Units() {
    static const std::vector<std::string> units = {
        "a"s,
        " "s,
        "\n"s,
        "\r"s,
        "\t"s,
        "\xC2\x85"s,         // U+0085, a control: no base
        "\xC3\xA9"s,         // é, a two-byte base
        "\xE8\x91\x9B"s,     // 葛
        "\xF0\xA0\xAE\x9F"s, // 𠮟, a four-byte base
        "\xF3\xA0\x84\x80"s, // U+E0100
        "\xF3\xA0\x84\x81"s, // U+E0101
        "\xF3\xA0\x87\xAF"s, // U+E01EF, the last selector
        "\xF3\xA0\x87\xB0"s, // U+E01F0, no selector
        "\xF3\xA0\x80\x81"s, // U+E0001, a tag, no selector
        "\xF3\xB0\x80\x80"s, // U+F0000, private use, a base
        "\xEF\xBB\xBF"s,     // U+FEFF inside the text: a format character, no base
        "\xEF\xB8\x80"s,     // U+FE00, a standardized variation selector: no base
        "\xCC\x81"s,         // U+0301, a combining mark: no base
        "\xE2\x80\x8D"s,     // U+200D, the zero width joiner: no base
        "\xFF"s,             // broken from here on
        "\x80"s,
        "\xF3\xA0\x84"s,
        "\0"s,
    };
    return units;
}
constexpr std::size_t kWellFormedUnits = 19;

std::string Describe(const std::string& bytes) {
    return std::to_string(bytes.size()) + " bytes, from byte " +
           std::to_string(bytes.size() > 80 ? bytes.size() - 80 : 0) + ": " +
           testing::PrintToString(bytes.substr(bytes.size() > 80 ? bytes.size() - 80 : 0));
}

// Each unit, alone and after a sequence, put across the first block boundary at every offset:
// a base split there, a selector starting the next block with its base in the one before, a
// fault in the second block after findings in the first.
TEST(SequenceChecker, AgreesWithThePlainCheckWhereverABlockBoundaryFalls) {
    const Sets sets;
    for (const std::string& unit : Units()) {
        for (const std::string& before : {""s, "\xE8\x91\x9B"s, "\xF3\xA0\x84\x81"s}) {
            for (const std::string& mark : {""s, "\xEF\xBB\xBF"s}) {
                for (std::size_t shift = 0; shift <= 8; ++shift) {
                    const std::string piece = before + unit + "\xF3\xA0\x84\x80"s;
                    std::string bytes = mark + "x\xF3\xA0\x84\x82\n"s;
                    bytes.resize(kBlock + shift - piece.size() / 2, 'y');
                    bytes += piece + "z\xE8\x91\x9B\xF3\xA0\x84\x80";
                    EXPECT_TRUE(CheckerAgreesWithReference(bytes, sets.registered, &sets.covered))
                        << Describe(bytes);
                }
            }
        }
    }
}

// Random texts of a few blocks: many findings, lines longer than a block and short ones, and
// now and then a broken unit late in the text.
TEST(SequenceChecker, AgreesWithThePlainCheckOverTextsOfManyBlocks) {
    const Sets sets;
    std::uint32_t state = 2024;
    const auto next = [&](std::size_t bound) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % bound;
    };
    for (int round = 0; round < 24; ++round) {
        std::string bytes = round % 3 == 0 ? "\xEF\xBB\xBF"s : ""s;
        const std::size_t size = kBlock / 2 + next(4 * kBlock);
        const bool longLines = round % 2 == 0;
        while (bytes.size() < size) {
            std::size_t pick = next(kWellFormedUnits);
            if (longLines && pick == 2) {
                pick = 0; // no LF: a line longer than a block
            }
            bytes += Units()[pick];
        }
        if (round % 4 == 1) {
            bytes += Units()[kWellFormedUnits + next(Units().size() - kWellFormedUnits)] + "a";
        }
        EXPECT_TRUE(CheckerAgreesWithReference(bytes, sets.registered, &sets.covered))
            << "round " << round << ", " << Describe(bytes);
        EXPECT_TRUE(CheckerAgreesWithReference(bytes, sets.registered, nullptr))
            << "round " << round << " without a font";
    }
}

// Short texts, every pair of units: the text's start, the last bytes and the mark.
TEST(SequenceChecker, AgreesWithThePlainCheckInShortTexts) {
    const Sets sets;
    for (const std::string& mark : {""s, "\xEF\xBB\xBF"s}) {
        for (const std::string& first : Units()) {
            for (const std::string& second : Units()) {
                for (const std::string& tail : {""s, "\xF3\xA0\x84\x80"s, "abcdefgh"s}) {
                    const std::string bytes = mark + first + second + tail;
                    EXPECT_TRUE(CheckerAgreesWithReference(bytes, sets.registered, &sets.covered))
                        << testing::PrintToString(bytes);
                }
            }
        }
    }
}

// A base is a graphic character that is not a mark; private-use and unassigned code points count
// as bases.
TEST(SequenceChecker, ABaseIsAGraphicCharacterThatIsNotAMark) {
    struct Case {
        std::uint32_t codePoint;
        bool base;
        const char* what;
    };
    const Case cases[] = {
        {0x845B, true, "an ideograph"},
        {0x20B9F, true, "an ideograph above U+FFFF"},
        {0x3400, true, "the first ideograph of extension A"},
        {0x41, true, "a Latin letter"},
        {0x20, true, "a space"},
        {0x3042, true, "a kana"},
        {0xE000, true, "private use"},
        {0xF0000, true, "private use above U+FFFF"},
        {0x2FFFF, true, "unassigned"},
        {0x09, false, "a tab"},
        {0x85, false, "a C1 control"},
        {0xAD, false, "the soft hyphen, a format character"},
        {0x0301, false, "a combining mark"},
        {0x093E, false, "a spacing mark"},
        {0x20DD, false, "an enclosing mark"},
        {0x3099, false, "the combining voiced sound mark"},
        {0x200C, false, "the zero width non-joiner"},
        {0x200D, false, "the zero width joiner"},
        {0x2060, false, "the word joiner"},
        {0x2028, false, "the line separator"},
        {0xD800, false, "a surrogate"},
        {0xFE00, false, "a standardized variation selector"},
        {0xFE0F, false, "the last standardized variation selector"},
        {0x180B, false, "a Mongolian free variation selector"},
        {0xFEFF, false, "the byte order mark inside a text"},
        {0xE0100, false, "an IVS selector"},
        {0xE01EF, false, "the last IVS selector"},
        {0x110000, false, "beyond Unicode"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tools::CanBeBase(c.codePoint), c.base) << c.what;
    }
}

} // namespace
} // namespace glyphwell::test
