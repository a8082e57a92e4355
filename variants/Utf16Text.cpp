/*
 * Converts between code points and UTF-16 units; both functions append to out and leave its
 * earlier content alone.
 */
#include "variants/Utf16Text.h"

namespace glyphwell {
namespace {

constexpr bool IsHighSurrogate(std::uint32_t unit) noexcept {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
constexpr bool IsLowSurrogate(std::uint32_t unit) noexcept {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

void AppendUtf16(std::uint32_t codePoint, WideString& out) {
    if (codePoint < 0x10000) {
        out.push_back(static_cast<WideChar>(codePoint));
        return;
    }
    // U+20000 gives D840 DC00: 0x10000 >> 10 is 0x40. The low half needs no subtraction, since
    // 0x10000 has its low ten bits clear.
    out.push_back(static_cast<WideChar>(0xD800 + ((codePoint - 0x10000) >> 10)));
    out.push_back(static_cast<WideChar>(0xDC00 + (codePoint & 0x3FF)));
}

bool DecodeUtf16Range(WideStringView text, std::size_t begin, std::size_t end,
                      std::u32string& out) {
    if (end > text.size()) {
        end = text.size();
    }
    std::size_t i = begin;
    while (i < end) {
        const std::uint32_t unit = text[i];
        if (!IsHighSurrogate(unit)) {
            out.push_back(unit);
            ++i;
            continue;
        }
        // Bounded by the text and not by end, so a pair straddling end is decoded whole.
        const std::uint32_t follower = i + 1 < text.size() ? std::uint32_t{text[i + 1]} : 0;
        if (!IsLowSurrogate(follower)) {
            // Code points decoded before the broken pair stay in out.
            return false;
        }
        out.push_back(((unit - 0xD800) << 10) + (follower - 0xDC00) + 0x10000);
        i += 2;
    }
    return true;
}

} // namespace glyphwell
