/*
 * Builds the replacement by appending the base, then any nonzero selector, as UTF-16 to one
 * string.
 */
#include "variants/InsertionRules.h"

#include "variants/Utf16Text.h"

namespace glyphwell {

WideString ReplacementText(std::uint32_t base, std::uint32_t selector) {
    WideString text;
    AppendUtf16(base, text);
    if (selector != 0) {
        AppendUtf16(selector, text);
    }
    return text;
}

} // namespace glyphwell
