// The pure half of writing a chosen sequence into the document: the text that replaces the
// target, and which way round the selection is put back.
#pragma once

#include "portable/WideString.h"

#include <cstdint>

namespace glyphwell {

// The base in UTF-16, then the selector's surrogate pair unless the selector is 0 (the base alone).
[[nodiscard]] WideString ReplacementText(std::uint32_t base, std::uint32_t selector);

// The selection after a replacement keeps the direction it had: a caret at the start column was
// selected from the end backwards.
[[nodiscard]] constexpr bool SelectionRunsBackward(std::int64_t caretColumn,
                                                   std::int64_t startColumn) noexcept {
    return caretColumn == startColumn;
}

} // namespace glyphwell
