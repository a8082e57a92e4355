// Whether bytes are well-formed UTF-8 with no NUL, at the speed the bytes stream by. With AVX2,
// 32 bytes a step by table lookups; otherwise a finite automaton whose moves on one byte are
// packed into one 64-bit word, 6 bits a state, so that a step is a shift of that word by the
// state, with no branch and only the shift on the chain from one byte to the next; runs of ASCII
// go 8 bytes at a time. Neither says where a fault is: the decoder finds that.
#pragma once

#include <cstdint>

namespace glyphwell::tools {

// True when [at, end) is whole, well-formed UTF-8 characters, none of them NUL. On a processor
// with AVX2, 32 bytes at a time by table lookups; elsewhere by the automaton.
[[nodiscard]] bool IsWellFormedUtf8(const unsigned char* at, const unsigned char* end) noexcept;

// The same answer by the automaton alone, whatever the processor has.
[[nodiscard]] bool IsWellFormedUtf8ByAutomaton(const unsigned char* at,
                                               const unsigned char* end) noexcept;

} // namespace glyphwell::tools
