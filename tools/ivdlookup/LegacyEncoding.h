// The Japanese encodings that a file which is not UTF-8 is most likely in, told from its bytes,
// so that the checker can say what to convert it from.
#pragma once

#include <string_view>

namespace glyphwell::tools {

enum class LegacyEncoding { None, ShiftJis, EucJp };

// EUC-JP when every byte above 0x7F is part of a well-formed EUC-JP character, else Shift_JIS
// when every one is part of a Shift_JIS character (Windows' code page 932), else None; None too
// when the bytes hold nothing above 0x7F. EUC-JP is asked first: Japanese in Shift_JIS nearly
// always has lead bytes 0x81..0x9F, which EUC-JP does not allow, while EUC-JP text is often
// well-formed Shift_JIS by chance. A character cut by the end of the bytes is allowed.
[[nodiscard]] LegacyEncoding GuessLegacyEncoding(std::string_view bytes) noexcept;

[[nodiscard]] const char* LegacyEncodingName(LegacyEncoding encoding) noexcept;

} // namespace glyphwell::tools
