// One data line of the sequence file: "BASE[ SELECTOR];COLLECTION;IDENTIFIER". The parser's
// line-level part, kept apart so that the fuzz target can hold the quick path to the general one.
#pragma once

#include "database/IvdSequenceRecord.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace glyphwell::sequence_line {

// The first byte equal to target in [at, end), or end. Eight bytes at a time: a line's fields are
// a few words long, too short for memchr's set-up to pay off.
inline const char* FindByte(const char* at, const char* end, char target) noexcept {
    static_assert(std::endian::native == std::endian::little, "the lowest match is the first byte");
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHighBits = 0x8080808080808080u;
    const std::uint64_t pattern = kOnes * static_cast<unsigned char>(target);
    while (end - at >= 8) {
        std::uint64_t word;
        std::memcpy(&word, at, sizeof word);
        const std::uint64_t diff = word ^ pattern;
        // A zero byte of diff sets its high bit; only bits above the lowest such byte can be
        // false, so the lowest set bit is the first match.
        const std::uint64_t matches = (diff - kOnes) & ~diff & kHighBits;
        if (matches != 0) {
            return at + std::countr_zero(matches) / 8;
        }
        at += 8;
    }
    while (at != end && *at != target) {
        ++at;
    }
    return at;
}

// Byte classes: the value of a hexadecimal digit in either case, the C locale's white space
// (space, HT, LF, VT, FF, CR), or neither.
inline constexpr std::uint8_t kNotHex = 0xFF;
inline constexpr std::uint8_t kWhiteSpace = 0xFE;
inline constexpr auto kByteClasses = [] {
    std::array<std::uint8_t, 256> classes{};
    classes.fill(kNotHex);
    for (int i = 0; i < 10; ++i) {
        classes[static_cast<std::size_t>('0' + i)] = static_cast<std::uint8_t>(i);
    }
    for (int i = 0; i < 6; ++i) {
        classes[static_cast<std::size_t>('a' + i)] = static_cast<std::uint8_t>(10 + i);
        classes[static_cast<std::size_t>('A' + i)] = static_cast<std::uint8_t>(10 + i);
    }
    for (const char space : {' ', '\t', '\n', '\v', '\f', '\r'}) {
        classes[static_cast<unsigned char>(space)] = kWhiteSpace;
    }
    return classes;
}();

constexpr std::uint8_t ByteClass(char c) noexcept {
    return kByteClasses[static_cast<unsigned char>(c)];
}

constexpr bool IsSpace(char c) noexcept {
    return ByteClass(c) == kWhiteSpace;
}

inline std::string_view Trim(std::string_view text) noexcept {
    while (!text.empty() && IsSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Reads a code point text as base-16 strtol does, but bounded to the text: leading white space,
// an optional sign, an optional 0x or 0X, then hexadecimal digits up to the first other byte,
// which ends the number. Fails without a digit or outside the signed 32-bit range; a negative
// value keeps its two's-complement bits.
[[nodiscard]] inline bool ParseCodePoint(std::string_view text, std::uint32_t& value) noexcept {
    const char* at = text.data();
    const char* const end = at + text.size();
    while (at != end && IsSpace(*at)) {
        ++at;
    }
    bool negative = false;
    if (at != end && (*at == '+' || *at == '-')) {
        negative = *at == '-';
        ++at;
    }
    // As with strtol, "0x" counts as a prefix only when a digit follows; otherwise the "0" is the
    // number.
    if (end - at > 2 && at[0] == '0' && (at[1] == 'x' || at[1] == 'X') && ByteClass(at[2]) < 16) {
        at += 2;
    }
    const char* const digits = at;
    constexpr std::uint64_t kLargestMagnitude = 0x80000000u;
    std::uint64_t magnitude = 0;
    for (std::uint8_t digit; at != end && (digit = ByteClass(*at)) < 16; ++at) {
        // Growth stops once past the range: 16 times the limit plus a digit fits 64 bits.
        if (magnitude <= kLargestMagnitude) {
            magnitude = magnitude * 16 + digit;
        }
    }
    if (at == digits || magnitude > (negative ? kLargestMagnitude : kLargestMagnitude - 1)) {
        return false;
    }
    const auto bits = static_cast<std::uint32_t>(magnitude);
    value = negative ? 0u - bits : bits;
    return true;
}

struct DataLine {
    IvdSequenceKey key;
    std::string_view collection;
    std::string_view sequenceId;
};

// Splits a data line into its three fields: "BASE[ SELECTOR];COLLECTION;IDENTIFIER". Only a space
// separates base and selector; the identifier runs to the end of the line, ';' included. Every
// way a line can fail gives the same error, so the checks need no particular order.
[[nodiscard]] inline bool ParseDataLine(std::string_view line, DataLine& parsed) noexcept {
    const char* const begin = line.data();
    const char* const end = begin + line.size();
    const char* const firstSemicolon = FindByte(begin, end, ';');
    if (firstSemicolon == end || firstSemicolon == begin) {
        return false; // no field 2, or an empty field 1
    }
    const char* const secondSemicolon = FindByte(firstSemicolon + 1, end, ';');
    if (secondSemicolon == end || secondSemicolon + 1 == end) {
        return false; // no field 3, or nothing after its ';'
    }
    const char* space = FindByte(begin, firstSemicolon, ' ');
    if (space == firstSemicolon) {
        space = nullptr;
    }
    const char* const baseEnd = space != nullptr ? space : firstSemicolon;
    parsed.key = IvdSequenceKey{};
    if (!ParseCodePoint(std::string_view(begin, static_cast<std::size_t>(baseEnd - begin)),
                        parsed.key.base)) {
        return false;
    }
    if (space != nullptr) {
        const char* const selector = space + 1;
        if (selector == firstSemicolon ||
            !ParseCodePoint(
                std::string_view(selector, static_cast<std::size_t>(firstSemicolon - selector)),
                parsed.key.selector)) {
            return false;
        }
    }
    parsed.collection = Trim(std::string_view(
        firstSemicolon + 1, static_cast<std::size_t>(secondSemicolon - firstSemicolon - 1)));
    parsed.sequenceId = Trim(
        std::string_view(secondSemicolon + 1, static_cast<std::size_t>(end - secondSemicolon - 1)));
    return true;
}

// Up to seven hexadecimal digits, so that the value is always in range; nullptr without a digit.
inline const char* ReadShortHex(const char* at, const char* end, std::uint32_t& value) noexcept {
    const std::size_t available = static_cast<std::size_t>(end - at);
    const std::size_t limit = available < 7 ? available : 7;
    std::uint32_t number = 0;
    std::size_t count = 0;
    for (std::uint8_t digit; count != limit && (digit = ByteClass(at[count])) < 16; ++count) {
        number = number << 4 | digit;
    }
    if (count == 0) {
        return nullptr;
    }
    value = number;
    return at + count;
}

// The quick path for the form the published file uses: digits, optionally one space and digits,
// then ';'. Every line it takes, ParseDataLine takes with the same result; a false return only
// means "not this form", and the line goes to ParseDataLine.
[[nodiscard]] inline bool ParseCanonicalDataLine(std::string_view line, DataLine& parsed) noexcept {
    const char* const end = line.data() + line.size();
    IvdSequenceKey key{};
    const char* at = ReadShortHex(line.data(), end, key.base);
    if (at == nullptr || at == end) {
        return false;
    }
    if (*at == ' ') {
        at = ReadShortHex(at + 1, end, key.selector);
        if (at == nullptr || at == end) {
            return false;
        }
    }
    if (*at != ';') {
        return false;
    }
    const char* const firstSemicolon = at;
    const char* const secondSemicolon = FindByte(firstSemicolon + 1, end, ';');
    if (secondSemicolon == end || secondSemicolon + 1 == end) {
        return false;
    }
    parsed.key = key;
    parsed.collection = Trim(std::string_view(
        firstSemicolon + 1, static_cast<std::size_t>(secondSemicolon - firstSemicolon - 1)));
    parsed.sequenceId = Trim(
        std::string_view(secondSemicolon + 1, static_cast<std::size_t>(end - secondSemicolon - 1)));
    return true;
}

} // namespace glyphwell::sequence_line
