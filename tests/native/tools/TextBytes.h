// Text fixtures as a file holds them: code points written out in UTF-8 or UTF-16 of either byte
// order, with or without the byte order mark.
#pragma once

#include "portable/Utf8.h"

#include <cstdint>
#include <string>

namespace glyphwell::test {

// Both UTF-16 forms always carry a mark, since the decoder takes text without one for UTF-8.
enum class FixtureEncoding { Utf8, Utf8Bom, Utf16Le, Utf16Be };

// The unit must fit in 16 bits, as higher bits are lost in the casts. FEFF gives FF FE in
// little-endian order and FE FF in big-endian order.
inline void AppendUnit16(std::string& out, std::uint32_t unit, bool bigEndian) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    out += bigEndian ? high : low;
    out += bigEndian ? low : high;
}

inline std::string EncodeText(const std::u32string& text, FixtureEncoding encoding) {
    std::string out;
    const bool bigEndian = encoding == FixtureEncoding::Utf16Be;
    switch (encoding) {
    case FixtureEncoding::Utf8Bom:
        out = "\xEF\xBB\xBF";
        [[fallthrough]];
    case FixtureEncoding::Utf8:
        for (const char32_t c : text) {
            AppendUtf8(out, c);
        }
        return out;
    case FixtureEncoding::Utf16Le:
    case FixtureEncoding::Utf16Be:
        AppendUnit16(out, 0xFEFF, bigEndian);
        for (const char32_t c : text) {
            if (c >= 0x10000) {
                // For U+20B9F, 10B9F shifted right by ten is 42, giving D842, and the low ten bits
                // 39F give DF9F. The low half needs no subtraction, because 10000 has no bits
                // there.
                AppendUnit16(out, 0xD800 + ((c - 0x10000) >> 10), bigEndian);
                AppendUnit16(out, 0xDC00 + (c & 0x3FF), bigEndian);
            } else {
                AppendUnit16(out, c, bigEndian);
            }
        }
        return out;
    }
    // Reached only by a value outside the four enumerators.
    return out;
}

inline const char* FixtureEncodingName(FixtureEncoding encoding) {
    switch (encoding) {
    case FixtureEncoding::Utf8:
        return "UTF-8";
    case FixtureEncoding::Utf8Bom:
        return "UTF-8 with BOM";
    case FixtureEncoding::Utf16Le:
        return "UTF-16LE";
    case FixtureEncoding::Utf16Be:
        return "UTF-16BE";
    }
    return "?";
}

} // namespace glyphwell::test
