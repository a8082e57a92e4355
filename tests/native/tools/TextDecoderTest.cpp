// The text decoder under the checker: every encoding gives the same code points and positions,
// and every kind of broken unit stops it at the right place without reading past the bytes.
#include "ReferenceDecoder.h"
#include "TextBytes.h"
#include "tools/ivdlookup/TextDecoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace glyphwell::test {
namespace {

using tools::DecodeFault;
using tools::DecodeOutcome;
using tools::DecodeText;

struct Seen {
    std::uint32_t codePoint; // '\n' for a line end
    std::uint64_t line;
    std::uint64_t column;
    friend bool operator==(const Seen&, const Seen&) = default;
};

class Recorder {
public:
    void OnCodePoint(std::uint32_t codePoint, std::uint64_t line, std::uint64_t column) {
        seen.push_back({codePoint, line, column});
    }
    void OnLineEnd() { seen.push_back({'\n', 0, 0}); }
    std::vector<Seen> seen;
};

std::vector<Seen> Decode(const std::string& bytes, DecodeOutcome& outcome) {
    Recorder recorder;
    outcome = DecodeText(bytes, recorder);
    return recorder.seen;
}

TEST(TextDecoder, EveryEncodingGivesTheSameCodePointsAndPositions) {
    // 葛 U+845B E0100, a line end as CR LF, then 𠮟 U+20B9F (a surrogate pair in UTF-16) and a
    // selector after it: columns count code points, so 𠮟's selector is column 2 everywhere.
    const std::u32string text = U"a\U0000845B\U000E0100\r\n\U00020B9F\U000E0101\nz";
    const std::vector<Seen> expected = {
        {'a', 1, 1},     {0x845B, 1, 2},  {0xE0100, 1, 3}, {'\r', 1, 4}, {'\n', 0, 0},
        {0x20B9F, 2, 1}, {0xE0101, 2, 2}, {'\n', 0, 0},    {'z', 3, 1},
    };
    for (const FixtureEncoding encoding : {FixtureEncoding::Utf8, FixtureEncoding::Utf8Bom,
                                           FixtureEncoding::Utf16Le, FixtureEncoding::Utf16Be}) {
        SCOPED_TRACE(FixtureEncodingName(encoding));
        DecodeOutcome outcome;
        EXPECT_EQ(Decode(EncodeText(text, encoding), outcome), expected);
        EXPECT_EQ(outcome.fault, DecodeFault::None);
        EXPECT_EQ(outcome.line, 3u);
        EXPECT_EQ(outcome.column, 2u);
    }
}

TEST(TextDecoder, EmptyTextAndAMarkAloneHoldNothing) {
    for (const std::string bytes : {"", "\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"}) {
        DecodeOutcome outcome;
        EXPECT_TRUE(Decode(bytes, outcome).empty());
        EXPECT_EQ(outcome.fault, DecodeFault::None);
        EXPECT_EQ(outcome.line, 1u);
        EXPECT_EQ(outcome.column, 1u);
    }
}

TEST(TextDecoder, TheMarkDecidesTheEncoding) {
    struct Case {
        std::string bytes;
        tools::TextEncoding encoding;
        std::size_t markSize;
    };
    const Case cases[] = {
        {"ab", tools::TextEncoding::Utf8, 0},
        {"\xEF\xBB\xBF"
         "ab",
         tools::TextEncoding::Utf8, 3},
        {"\xFF\xFE"
         "a\0",
         tools::TextEncoding::Utf16LittleEndian, 2},
        {"\xFE\xFF\0a", tools::TextEncoding::Utf16BigEndian, 2},
        // Part of a mark is no mark.
        {"\xEF\xBB", tools::TextEncoding::Utf8, 0},
        {"\xFF", tools::TextEncoding::Utf8, 0},
    };
    for (const Case& c : cases) {
        const tools::TextStart start = tools::DetectTextStart(c.bytes);
        EXPECT_EQ(start.encoding, c.encoding) << c.bytes.size();
        EXPECT_EQ(start.markSize, c.markSize) << c.bytes.size();
    }
}

TEST(TextDecoder, ABrokenUnitStopsTheWalkWhereItStands) {
    struct Case {
        const char* what;
        std::string bytes;
        DecodeFault fault;
        std::uint64_t line;
        std::uint64_t column;
        std::size_t offset;
        std::size_t codePointsBefore; // line ends included
    };
    using namespace std::string_literals;
    const Case cases[] = {
        {"a byte that starts nothing", "ab\xFF", DecodeFault::BrokenUtf8, 1, 3, 2, 2},
        {"a stray continuation byte", "a\n\x80", DecodeFault::BrokenUtf8, 2, 1, 2, 2},
        {"a sequence cut by the end", "\xE8\x91", DecodeFault::BrokenUtf8, 1, 1, 0, 0},
        {"a selector cut by the end", "\xE8\x91\x9B\xF3\xA0\x84", DecodeFault::BrokenUtf8, 1, 2, 3,
         1},
        {"a sequence cut by ASCII",
         "\xE8\x91"
         "a",
         DecodeFault::BrokenUtf8, 1, 1, 0, 0},
        {"an overlong slash", "\xC0\xAF", DecodeFault::BrokenUtf8, 1, 1, 0, 0},
        {"an overlong three-byte form", "\xE0\x80\xAF", DecodeFault::BrokenUtf8, 1, 1, 0, 0},
        {"an overlong four-byte form", "\xF0\x80\x80\xAF", DecodeFault::BrokenUtf8, 1, 1, 0, 0},
        {"a surrogate in UTF-8", "x\xED\xA0\x80", DecodeFault::BrokenUtf8, 1, 2, 1, 1},
        {"a value above U+10FFFF", "\xF4\x90\x80\x80", DecodeFault::BrokenUtf8, 1, 1, 0, 0},
        {"a NUL byte", "ab\0c"s, DecodeFault::NulCharacter, 1, 3, 2, 2},
        {"UTF-16LE, a low surrogate alone",
         "\xFF\xFE"
         "a\0\x00\xDC"s,
         DecodeFault::UnpairedSurrogate, 1, 2, 4, 1},
        {"UTF-16LE, a high surrogate before a letter",
         "\xFF\xFE\x40\xD8"
         "a\0"s,
         DecodeFault::UnpairedSurrogate, 1, 1, 2, 0},
        {"UTF-16BE, a high surrogate at the end", "\xFE\xFF\0a\xD8\x40"s,
         DecodeFault::UnpairedSurrogate, 1, 2, 4, 1},
        {"UTF-16LE, half a unit at the end",
         "\xFF\xFE"
         "a\0\n\0b"s,
         DecodeFault::OddUtf16Length, 2, 1, 6, 2},
        {"UTF-16BE, a NUL unit", "\xFE\xFF\0a\0\0"s, DecodeFault::NulCharacter, 1, 2, 4, 1},
        {"UTF-8 read from UTF-16 without a mark", "a\0b\0"s, DecodeFault::NulCharacter, 1, 2, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DecodeOutcome outcome;
        const std::vector<Seen> seen = Decode(c.bytes, outcome);
        EXPECT_EQ(outcome.fault, c.fault);
        EXPECT_EQ(outcome.line, c.line);
        EXPECT_EQ(outcome.column, c.column);
        EXPECT_EQ(outcome.offset, c.offset);
        EXPECT_EQ(seen.size(), c.codePointsBefore);
        EXPECT_STRNE(tools::DecodeFaultText(outcome.fault), "");
    }
}

// The decoder reads four bytes at a time while four are left and one rule at a time in the last
// three, so every broken unit is tried in both places: as the cases above stand and with text
// after it, at every distance from the end.
TEST(TextDecoder, ReadsAsThePlainReferenceWhereverTheBrokenUnitFalls) {
    using namespace std::string_literals;
    const std::string units[] = {
        "a"s,
        "\n"s,
        "\xC3\xA9"s,
        "\xE8\x91\x9B"s,
        "\xF3\xA0\x84\x80"s,
        "\xF0\xA0\xAE\x9F"s,
        "\xFF"s,
        "\x80"s,
        "\xC0\xAF"s,
        "\xC1\xBF"s,
        "\xE0\x9F\xBF"s,
        "\xED\xA0\x80"s,
        "\xED\x9F\xBF"s,
        "\xF0\x8F\xBF\xBF"s,
        "\xF4\x8F\xBF\xBF"s,
        "\xF4\x90\x80\x80"s,
        "\xF5\x80\x80\x80"s,
        "\xE8\x91"s,
        "\xF3\xA0\x84"s,
        "\0"s,
        "\xC2"s,
    };
    std::size_t tried = 0;
    for (const std::string& unit : units) {
        for (const std::string& before : {""s, "x"s, "\xE8\x91\x9B"s}) {
            for (std::size_t after = 0; after <= 5; ++after) {
                const std::string bytes = before + unit + std::string(after, 'z');
                EXPECT_TRUE(DecoderAgreesWithReference(bytes)) << testing::PrintToString(bytes);
                ++tried;
            }
        }
    }
    // Random mixtures of the units, long enough to pass through both loops.
    std::uint32_t state = 12345;
    for (int round = 0; round < 20000; ++round) {
        std::string bytes;
        const int count = 1 + round % 9;
        for (int i = 0; i < count; ++i) {
            state = state * 1664525u + 1013904223u;
            // Mostly well-formed units, so that a fault comes late as often as early.
            const std::size_t pick = (state >> 16) % 40;
            bytes += pick < 6 ? units[pick] : pick < 21 ? units[pick % 6] : units[pick - 19];
        }
        ASSERT_TRUE(DecoderAgreesWithReference(bytes)) << testing::PrintToString(bytes);
        ASSERT_TRUE(DecoderAgreesWithReference("\xFF\xFE" + bytes))
            << testing::PrintToString(bytes);
        ASSERT_TRUE(DecoderAgreesWithReference("\xFE\xFF" + bytes))
            << testing::PrintToString(bytes);
        ++tried;
    }
    EXPECT_GT(tried, 0u);
}

} // namespace
} // namespace glyphwell::test
