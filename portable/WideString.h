// UTF-16 text in the portable core. On Windows the code unit is wchar_t, so the same strings pass
// straight to Win32; natively it is char16_t, which has the same 16 bits.
#pragma once

#include <string>
#include <string_view>

namespace glyphwell {

#if defined(_WIN32)
using WideChar = wchar_t;
#define GLYPHWELL_WIDE_IMPL(text) L##text
#else
using WideChar = char16_t;
#define GLYPHWELL_WIDE_IMPL(text) u##text
#endif
// GLYPHWELL_WIDE("text") is a literal of WideChar.
#define GLYPHWELL_WIDE(text) GLYPHWELL_WIDE_IMPL(text)

static_assert(sizeof(WideChar) == 2, "UTF-16 code units are 16 bits");

using WideString = std::basic_string<WideChar>;
using WideStringView = std::basic_string_view<WideChar>;

} // namespace glyphwell
