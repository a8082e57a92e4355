// Walks the code points of a text file's bytes: UTF-8, or UTF-16 in either byte order when the
// file starts with that byte order mark (UTF-8 when there is none; a UTF-8 mark is skipped too).
//
// Positions are counted as compilers report them: lines from 1, ended by LF alone (a CR before it
// is a code point of the line, and a lone CR ends nothing); columns from 1, in code points, so a
// character above U+FFFF is one column in every encoding.
//
// The first broken unit ends the walk with a fault and its position: a file that is not well-formed
// text is not guessed at. A NUL code point counts as such a fault, since no text file holds one
// (a UTF-16 file without its byte order mark shows up that way).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace glyphwell::tools {

enum class TextEncoding { Utf8, Utf16LittleEndian, Utf16BigEndian };

struct TextStart {
    TextEncoding encoding = TextEncoding::Utf8;
    std::size_t markSize = 0; // bytes of the byte order mark, 0 without one
};

// The encoding told by the byte order mark at the start of the bytes.
[[nodiscard]] TextStart DetectTextStart(std::string_view bytes) noexcept;

[[nodiscard]] const char* EncodingName(TextEncoding encoding) noexcept;

enum class DecodeFault {
    None,
    BrokenUtf8,        // a byte that starts no sequence, a missing or stray continuation byte, an
                       // overlong form, a surrogate or a value above U+10FFFF
    UnpairedSurrogate, // UTF-16: a high surrogate without its low one, or a low one alone
    OddUtf16Length,    // UTF-16: the bytes end in the middle of a unit
    NulCharacter,
};

// Where the walk stopped, or how far it got. line and column are those of the broken unit (or
// of the position after the last code point when there is no fault); offset is its byte offset
// from the start of the bytes, the mark included.
struct DecodeOutcome {
    DecodeFault fault = DecodeFault::None;
    std::uint64_t line = 1;
    std::uint64_t column = 1;
    std::size_t offset = 0;
};

// What a fault means, for messages ("invalid UTF-8", ...).
[[nodiscard]] const char* DecodeFaultText(DecodeFault fault) noexcept;

// Calls visitor.OnCodePoint(codePoint, line, column) for every code point but LF, and
// visitor.OnLineEnd() for every LF, in order. Never reads outside the bytes.
template <class Visitor>
DecodeOutcome DecodeText(std::string_view bytes, Visitor& visitor);

namespace detail {

// Per lead byte, the length of its UTF-8 sequence; 0 for a byte that starts none (a continuation
// byte, C0 and C1 that only start overlong forms, F5 and above).
inline constexpr std::array<std::uint8_t, 256> kUtf8Length = [] {
    std::array<std::uint8_t, 256> lengths{};
    for (std::size_t byte = 0; byte < 256; ++byte) {
        lengths[byte] = byte < 0x80                    ? 1
                        : byte >= 0xC2 && byte <= 0xDF ? 2
                        : byte >= 0xE0 && byte <= 0xEF ? 3
                        : byte >= 0xF0 && byte <= 0xF4 ? 4
                                                       : 0;
    }
    return lengths;
}();
// By length: the continuation bytes that must be 10xxxxxx, and the smallest value that length
// may carry (below it the form is overlong).
inline constexpr std::uint32_t kContinuationMask[5] = {0, 0, 0xFF, 0xFFFF, 0xFFFFFF};
inline constexpr std::uint32_t kSmallestOfLength[5] = {0, 0, 0x80, 0x800, 0x10000};

// LF, counted and passed on; every other code point passed on with its column.
template <class Visitor>
inline void Emit(std::uint32_t codePoint, std::uint64_t& line, std::uint64_t& column,
                 Visitor& visitor) {
    if (codePoint == '\n') {
        ++line;
        column = 1;
        visitor.OnLineEnd();
        return;
    }
    visitor.OnCodePoint(codePoint, line, column);
    ++column;
}

// at starts a character; line and column are its position.
template <class Visitor>
DecodeOutcome DecodeUtf8(const unsigned char* const begin, const unsigned char* at,
                         const unsigned char* const end, Visitor& visitor, std::uint64_t line = 1,
                         std::uint64_t column = 1) {
    DecodeOutcome outcome;
    const auto fail = [&](DecodeFault fault) {
        outcome.fault = fault;
        outcome.line = line;
        outcome.column = column;
        outcome.offset = static_cast<std::size_t>(at - begin);
        return outcome;
    };
    // While four bytes are left, a multi-byte sequence is decoded without a branch on its
    // length: every reading is formed and the one the lead byte asks for is kept, with one test
    // of all its rules. Text full of variation sequences mixes lengths 3 and 4 (and 1), which
    // would make a branch per length mispredict at every character.
    while (end - at >= 4) {
        const std::uint32_t lead = at[0];
        if (lead < 0x80) {
            if (lead == 0) {
                return fail(DecodeFault::NulCharacter);
            }
            Emit(lead, line, column, visitor);
            ++at;
            continue;
        }
        const std::uint32_t b1 = at[1];
        const std::uint32_t b2 = at[2];
        const std::uint32_t b3 = at[3];
        const std::uint32_t length = kUtf8Length[lead];
        const std::uint32_t two = (lead & 0x1F) << 6 | (b1 & 0x3F);
        const std::uint32_t three = (lead & 0x0F) << 12 | (b1 & 0x3F) << 6 | (b2 & 0x3F);
        const std::uint32_t four =
            (lead & 0x07) << 18 | (b1 & 0x3F) << 12 | (b2 & 0x3F) << 6 | (b3 & 0x3F);
        const std::uint32_t codePoint = length == 4 ? four : length == 3 ? three : two;
        // Zero where a byte is 10xxxxxx, kept only for the bytes the sequence takes.
        const std::uint32_t notContinuation =
            ((b1 & 0xC0) ^ 0x80) | ((b2 & 0xC0) ^ 0x80) << 8 | ((b3 & 0xC0) ^ 0x80) << 16;
        const bool wellFormed = (length != 0) &
                                ((notContinuation & kContinuationMask[length]) == 0) &
                                (codePoint >= kSmallestOfLength[length]) & (codePoint <= 0x10FFFF) &
                                (codePoint - 0xD800 > 0x7FF);
        if (!wellFormed) {
            return fail(DecodeFault::BrokenUtf8);
        }
        visitor.OnCodePoint(codePoint, line, column); // never LF: that is one byte
        ++column;
        at += length;
    }
    // The last three bytes, one rule at a time.
    const auto continuation = [](unsigned char byte) { return (byte & 0xC0) == 0x80; };
    while (at < end) {
        const unsigned char lead = *at;
        if (lead < 0x80) {
            if (lead == 0) {
                return fail(DecodeFault::NulCharacter);
            }
            Emit(lead, line, column, visitor);
            ++at;
            continue;
        }
        const std::size_t left = static_cast<std::size_t>(end - at);
        std::uint32_t codePoint = 0;
        std::size_t length = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            if (left < 2 || !continuation(at[1])) {
                return fail(DecodeFault::BrokenUtf8);
            }
            codePoint = (std::uint32_t{lead} & 0x1F) << 6 | (at[1] & 0x3Fu);
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            // The second byte's range excludes overlong forms (E0) and surrogates (ED).
            const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
            const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
            if (left < 3 || at[1] < low || at[1] > high || !continuation(at[2])) {
                return fail(DecodeFault::BrokenUtf8);
            }
            codePoint = (std::uint32_t{lead} & 0x0F) << 12 | (at[1] & 0x3Fu) << 6 | (at[2] & 0x3Fu);
            length = 3;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            // Likewise overlong forms (F0) and values above U+10FFFF (F4).
            const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
            const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
            if (left < 4 || at[1] < low || at[1] > high || !continuation(at[2]) ||
                !continuation(at[3])) {
                return fail(DecodeFault::BrokenUtf8);
            }
            codePoint = (std::uint32_t{lead} & 0x07) << 18 | (at[1] & 0x3Fu) << 12 |
                        (at[2] & 0x3Fu) << 6 | (at[3] & 0x3Fu);
            length = 4;
        } else {
            return fail(DecodeFault::BrokenUtf8);
        }
        Emit(codePoint, line, column, visitor);
        at += length;
    }
    outcome.line = line;
    outcome.column = column;
    outcome.offset = static_cast<std::size_t>(end - begin);
    return outcome;
}

template <bool bigEndian, class Visitor>
DecodeOutcome DecodeUtf16(const unsigned char* const begin, const unsigned char* at,
                          const unsigned char* const end, Visitor& visitor) {
    DecodeOutcome outcome;
    std::uint64_t line = 1;
    std::uint64_t column = 1;
    const auto fail = [&](DecodeFault fault) {
        outcome.fault = fault;
        outcome.line = line;
        outcome.column = column;
        outcome.offset = static_cast<std::size_t>(at - begin);
        return outcome;
    };
    const auto unit = [](const unsigned char* bytes) {
        return bigEndian ? static_cast<std::uint32_t>(bytes[0] << 8 | bytes[1])
                         : static_cast<std::uint32_t>(bytes[1] << 8 | bytes[0]);
    };
    while (at < end) {
        if (end - at < 2) {
            return fail(DecodeFault::OddUtf16Length);
        }
        const std::uint32_t first = unit(at);
        if (first == 0) {
            return fail(DecodeFault::NulCharacter);
        }
        if (first < 0xD800 || first > 0xDFFF) {
            Emit(first, line, column, visitor);
            at += 2;
            continue;
        }
        // A low surrogate first, or a high one without a whole unit after it.
        if (first > 0xDBFF || end - at < 4) {
            return fail(DecodeFault::UnpairedSurrogate);
        }
        const std::uint32_t second = unit(at + 2);
        if (second < 0xDC00 || second > 0xDFFF) {
            return fail(DecodeFault::UnpairedSurrogate);
        }
        Emit(0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00), line, column, visitor);
        at += 4;
    }
    outcome.line = line;
    outcome.column = column;
    outcome.offset = static_cast<std::size_t>(end - begin);
    return outcome;
}

} // namespace detail

template <class Visitor>
DecodeOutcome DecodeText(std::string_view bytes, Visitor& visitor) {
    const TextStart start = DetectTextStart(bytes);
    const auto* const begin = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = begin + bytes.size();
    const auto* const first = begin + start.markSize;
    switch (start.encoding) {
    case TextEncoding::Utf16LittleEndian:
        return detail::DecodeUtf16<false>(begin, first, end, visitor);
    case TextEncoding::Utf16BigEndian:
        return detail::DecodeUtf16<true>(begin, first, end, visitor);
    case TextEncoding::Utf8:
        break;
    }
    return detail::DecodeUtf8(begin, first, end, visitor);
}

} // namespace glyphwell::tools
