// Whether bytes are well-formed UTF-8 with no NUL, at the speed the bytes stream by: a finite
// automaton whose moves on one byte are packed into one 64-bit word, 6 bits a state, so that a
// step is a shift of that word by the state, with no branch and only the shift on the chain from
// one byte to the next; runs of ASCII go 8 bytes at a time. It does not say where a fault is: the
// decoder finds that.
#pragma once

#include <cstdint>

namespace glyphwell::tools {

// True when [at, end) is whole, well-formed UTF-8 characters, none of them NUL.
[[nodiscard]] bool IsWellFormedUtf8(const unsigned char* at, const unsigned char* end) noexcept;

} // namespace glyphwell::tools
