// UTF-16 in and out of strings of 32-bit code points, as the target and the inserted text need it.
#pragma once

#include "portable/WideString.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace glyphwell {

// Appends one unit below U+10000, otherwise the surrogate pair. Takes the value as it is: the
// callers pass code points of the document or of the sequence file.
void AppendUtf16(std::uint32_t codePoint, WideString& out);

// Decodes text[begin, end) and appends the code points to out. A high surrogate takes its follower
// at the next unit even when that lies at or past end; past the text's last unit the follower is
// the terminator, so the pair is broken. A broken pair anywhere returns false. A lone low surrogate
// is a code point by itself.
[[nodiscard]] bool DecodeUtf16Range(WideStringView text, std::size_t begin, std::size_t end,
                                    std::u32string& out);

} // namespace glyphwell
