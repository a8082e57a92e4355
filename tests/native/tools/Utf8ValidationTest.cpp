// The vector validation of UTF-8 against the automaton, which is its definition: every kind of
// fault, wherever in a 32-byte step it falls, and at the very end, where a character left open
// meets the padding of the last step.
#include "tools/ivdlookup/Utf8Validation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace glyphwell::test {
namespace {

using namespace std::string_literals;

bool VectorSays(const std::string& bytes) {
    const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
    return tools::IsWellFormedUtf8(at, at + bytes.size());
}

bool AutomatonSays(const std::string& bytes) {
    const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
    return tools::IsWellFormedUtf8ByAutomaton(at, at + bytes.size());
}

struct Piece {
    const char* name;
    std::string bytes;
    bool wellFormed;
};

const std::vector<Piece>& Pieces() {
    static const std::vector<Piece> pieces = {
        {"ASCII", "a"s, true},
        {"two bytes", "\xC3\xA9"s, true},
        {"three bytes", "\xE8\x91\x9B"s, true},
        {"four bytes", "\xF3\xA0\x84\x80"s, true},
        {"U+10FFFF", "\xF4\x8F\xBF\xBF"s, true},
        {"U+D7FF", "\xED\x9F\xBF"s, true},
        {"U+0800", "\xE0\xA0\x80"s, true},
        {"U+10000", "\xF0\x90\x80\x80"s, true},
        {"NUL", "\0"s, false},
        {"lone continuation", "\x80"s, false},
        {"two continuations", "\xBF\xBF"s, false},
        {"overlong two bytes", "\xC1\xBF"s, false},
        {"overlong three bytes", "\xE0\x9F\xBF"s, false},
        {"overlong four bytes", "\xF0\x8F\xBF\xBF"s, false},
        {"surrogate", "\xED\xA0\x80"s, false},
        {"past U+10FFFF", "\xF4\x90\x80\x80"s, false},
        {"F5 lead", "\xF5\x80\x80\x80"s, false},
        {"FF", "\xFF"s, false},
        {"two-byte lead cut short",
         "\xC3"
         "a"s,
         false},
        {"three-byte lead cut short",
         "\xE8\x91"
         "a"s,
         false},
        {"four-byte lead cut short",
         "\xF3\xA0\x84"
         "a"s,
         false},
        {"continuation too many", "\xC3\xA9\x80"s, false},
        {"lead after lead", "\xE8\xE8\x91\x9B"s, false},
    };
    return pieces;
}

// Each piece at every place of two 32-byte steps and around them, among Japanese text; the
// text is cut both right after the piece (an open character at the very end) and later.
TEST(Utf8ValidationTest, EveryFaultAtEveryPlaceAgreesWithTheAutomaton) {
    const std::string filler = "\xE3\x81\x82"s; // あ
    for (const Piece& piece : Pieces()) {
        for (std::size_t before = 0; before < 70; ++before) {
            std::string text;
            for (std::size_t i = 0; i < before / 3; ++i) {
                text += filler;
            }
            text += std::string(before % 3, 'x');
            text += piece.bytes;
            const std::string atEnd = text;
            for (int i = 0; i < 12; ++i) {
                text += filler;
            }
            for (const std::string& bytes : {atEnd, text}) {
                EXPECT_EQ(VectorSays(bytes), piece.wellFormed)
                    << piece.name << " after " << before << " bytes, " << bytes.size() << " in all";
                EXPECT_EQ(VectorSays(bytes), AutomatonSays(bytes)) << piece.name;
            }
        }
    }
}

// An open character at the end, whatever is cut: every prefix of well-formed text.
TEST(Utf8ValidationTest, EveryPrefixAgreesWithTheAutomaton) {
    std::string text;
    for (int i = 0; i < 30; ++i) {
        text += "\xE8\x91\x9B\xF3\xA0\x84\x80"
                "a\xC3\xA9"s;
    }
    for (std::size_t size = 0; size <= text.size(); ++size) {
        const std::string prefix = text.substr(0, size);
        EXPECT_EQ(VectorSays(prefix), AutomatonSays(prefix)) << size << " bytes";
    }
}

TEST(Utf8ValidationTest, RandomBytesAgreeWithTheAutomaton) {
    std::mt19937 random(7);
    // Bytes drawn mostly from leads and continuations, so that long well-formed runs occur.
    const std::vector<unsigned char> alphabet = {0x41, 0x0A, 0x80, 0x8F, 0x90, 0x9F, 0xA0,
                                                 0xBF, 0xC2, 0xDF, 0xE0, 0xE3, 0xED, 0xEF,
                                                 0xF0, 0xF3, 0xF4, 0xC0, 0xF5, 0x00};
    for (int round = 0; round < 20000; ++round) {
        std::string bytes(std::uniform_int_distribution<std::size_t>(0, 100)(random), '\0');
        for (char& byte : bytes) {
            byte = static_cast<char>(alphabet[std::uniform_int_distribution<std::size_t>(
                0, alphabet.size() - 1)(random)]);
        }
        ASSERT_EQ(VectorSays(bytes), AutomatonSays(bytes)) << "round " << round;
    }
}

} // namespace
} // namespace glyphwell::test
