/*
 * Converts between UTF-8 and UTF-16 one code point at a time. DecodeUtf8 and AppendUtf8 do the
 * byte work, and the two string conversions add the handling of surrogate pairs. Malformed input
 * does not stop a conversion: it yields U+FFFD and the loop goes on.
 */
#include "portable/Utf8.h"

namespace glyphwell {

bool DecodeUtf8(std::string_view text, std::uint32_t& codePoint, std::size_t& length) {
    if (text.empty()) {
        return false;
    }
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t count = 0;
    std::uint32_t value = 0;
    // The lowest value that needs this many bytes. It exposes overlong forms: C0 AF decodes to
    // 0x2F, below 0x80, and is refused.
    std::uint32_t smallest = 0;
    if (lead < 0x80) {
        codePoint = lead;
        length = 1;
        return true;
    } else if ((lead & 0xE0) == 0xC0) {
        count = 2;
        value = lead & 0x1Fu;
        smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        count = 3;
        value = lead & 0x0Fu;
        smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        count = 4;
        value = lead & 0x07u;
        smallest = 0x10000;
    } else {
        return false;
    }
    if (text.size() < count) {
        return false;
    }
    for (std::size_t i = 1; i < count; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80) {
            return false;
        }
        // Each continuation byte adds six bits: E3 81 82 starts as 0x3, becomes 0xC1 and ends as
        // 0x3042.
        value = value << 6 | (next & 0x3Fu);
    }
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return false;
    }
    codePoint = value;
    length = count;
    return true;
}

void AppendUtf8(std::string& out, std::uint32_t cp) {
    // A surrogate or a value past U+10FFFF has no UTF-8 form; the bytes the patterns below would
    // make of it are malformed.
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
        cp = 0xFFFD;
    }
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

WideString Utf8ToWide(std::string_view text) {
    WideString out;
    while (!text.empty()) {
        std::uint32_t cp = 0xFFFD;
        std::size_t length = 1;
        // A failed decode consumes a single byte, so the loop always advances and picks up again
        // at the next valid lead byte. A cut-off E3 81 therefore gives two U+FFFD.
        if (!DecodeUtf8(text, cp, length)) {
            cp = 0xFFFD;
            length = 1;
        }
        text.remove_prefix(length);
        if (cp >= 0x10000) {
            // U+1F600 less 0x10000 is 0xF600: its upper bits give D83D, its lower ten DE00. The
            // low half needs no subtraction, because 0x10000 has no bits there.
            out += static_cast<WideChar>(0xD800 + ((cp - 0x10000) >> 10));
            out += static_cast<WideChar>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<WideChar>(cp);
        }
    }
    return out;
}

std::string WideToUtf8(WideStringView text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) +
                 (static_cast<std::uint32_t>(text[i + 1]) - 0xDC00);
            // The low surrogate is used up here, together with the loop's own step.
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

} // namespace glyphwell
