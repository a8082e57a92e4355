// UTF-8 to and from UTF-16, for paths and text that cross to POSIX and the command line.
#pragma once

#include "portable/WideString.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace glyphwell {

// The first code point of text and its length in bytes; false for a malformed sequence.
[[nodiscard]] bool DecodeUtf8(std::string_view text, std::uint32_t& codePoint, std::size_t& length);

// A surrogate or a value above U+10FFFF becomes U+FFFD.
void AppendUtf8(std::string& out, std::uint32_t codePoint);

// Malformed bytes become U+FFFD.
[[nodiscard]] WideString Utf8ToWide(std::string_view text);
// Unpaired surrogates become U+FFFD.
[[nodiscard]] std::string WideToUtf8(WideStringView text);

} // namespace glyphwell
