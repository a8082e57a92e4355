/*
 * Guesses between EUC-JP and Shift_JIS by walking the bytes one character at a time under the
 * rules of each. Both readers answer -1 at the first byte that breaks the rules, 0 for plain ASCII
 * and 1 for well-formed text with something above 0x7F. GuessLegacyEncoding takes the first reader
 * that answers 1.
 */
#include "tools/ivdlookup/LegacyEncoding.h"

#include <cstddef>

namespace glyphwell::tools {

namespace {

bool InRange(unsigned char byte, unsigned char first, unsigned char last) noexcept {
    return byte >= first && byte <= last;
}

// -1: not well-formed; otherwise whether anything above 0x7F was seen.
int ReadsAsEucJp(std::string_view text) noexcept {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    bool wide = false;
    for (std::size_t at = 0; at < size;) {
        const unsigned char lead = bytes[at];
        if (lead < 0x80) {
            ++at;
            continue;
        }
        wide = true;
        std::size_t length = 0;
        if (InRange(lead, 0xA1, 0xFE)) {
            length = 2; // JIS X 0208
        } else if (lead == 0x8E) {
            length = 2; // half-width katakana
        } else if (lead == 0x8F) {
            length = 3; // JIS X 0212
        } else {
            return -1;
        }
        for (std::size_t i = 1; i < length && at + i < size; ++i) {
            const unsigned char trail = bytes[at + i];
            // An ASCII byte is never a trail here: 0xB0 0x41 is refused, while 0xB0 as the last
            // byte passes because the loop has nothing left to test.
            if (lead == 0x8E ? !InRange(trail, 0xA1, 0xDF) : !InRange(trail, 0xA1, 0xFE)) {
                return -1;
            }
        }
        // Can step past size after a cut character, which is why the loop tests for less than and
        // not for inequality.
        at += length;
    }
    return wide ? 1 : 0;
}

// For 0x82 0xA0 the lead is in 0x81..0x9F and the trail in 0x80..0xFC, so the answer is 1;
// ReadsAsEucJp gives -1 at 0x82.
int ReadsAsShiftJis(std::string_view text) noexcept {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    bool wide = false;
    for (std::size_t at = 0; at < size;) {
        const unsigned char lead = bytes[at];
        if (lead < 0x80) {
            ++at;
            continue;
        }
        wide = true;
        if (InRange(lead, 0xA1, 0xDF)) {
            ++at; // half-width katakana
            continue;
        }
        if (!InRange(lead, 0x81, 0x9F) && !InRange(lead, 0xE0, 0xFC)) {
            return -1;
        }
        if (at + 1 < size) {
            // A trail may be below 0x80, as in 0x83 0x5C, so it has to be consumed with its lead;
            // taken alone, 0x5C would pass for ASCII.
            const unsigned char trail = bytes[at + 1];
            if (!InRange(trail, 0x40, 0x7E) && !InRange(trail, 0x80, 0xFC)) {
                return -1;
            }
        }
        at += 2;
    }
    return wide ? 1 : 0;
}

} // namespace

LegacyEncoding GuessLegacyEncoding(std::string_view bytes) noexcept {
    // Compares with 1, as plain ASCII gives 0 from both readers and must end as None. 0xB1 0xB2
    // satisfies both, as one EUC-JP character or two half-width katakana, and this order makes it
    // EUC-JP.
    if (ReadsAsEucJp(bytes) == 1) {
        return LegacyEncoding::EucJp;
    }
    if (ReadsAsShiftJis(bytes) == 1) {
        return LegacyEncoding::ShiftJis;
    }
    return LegacyEncoding::None;
}

const char* LegacyEncodingName(LegacyEncoding encoding) noexcept {
    switch (encoding) {
    case LegacyEncoding::ShiftJis:
        return "Shift_JIS";
    case LegacyEncoding::EucJp:
        return "EUC-JP";
    case LegacyEncoding::None:
        break;
    }
    return "";
}

} // namespace glyphwell::tools
