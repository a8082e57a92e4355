#include "tools/ivdlookup/Utf8Validation.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

namespace glyphwell::tools {

namespace {

// A state is the shift that picks its 6 bits out of a byte's word. Error is 0, so that every
// word maps it to itself: once broken, the bytes stay broken, and only the end needs a test.
enum State : unsigned {
    kError = 0,
    kAccept = 6,
    kOneMore = 12,   // one continuation byte 80..BF left
    kTwoMore = 18,   // two left
    kThreeMore = 24, // three left
    kAfterE0 = 30,   // A0..BF next (below is overlong)
    kAfterED = 36,   // 80..9F next (above is a surrogate)
    kAfterF0 = 42,   // 90..BF next (below is overlong)
    kAfterF4 = 48,   // 80..8F next (above is past U+10FFFF)
};

constexpr std::array<std::uint64_t, 256> kMoves = [] {
    std::array<std::uint64_t, 256> moves{};
    const auto move = [&](unsigned from, unsigned first, unsigned last, unsigned to) {
        for (unsigned byte = first; byte <= last; ++byte) {
            moves[byte] |= std::uint64_t{to} << from;
        }
    };
    move(kAccept, 0x01, 0x7F, kAccept);
    move(kAccept, 0xC2, 0xDF, kOneMore);
    move(kAccept, 0xE0, 0xE0, kAfterE0);
    move(kAccept, 0xE1, 0xEC, kTwoMore);
    move(kAccept, 0xED, 0xED, kAfterED);
    move(kAccept, 0xEE, 0xEF, kTwoMore);
    move(kAccept, 0xF0, 0xF0, kAfterF0);
    move(kAccept, 0xF1, 0xF3, kThreeMore);
    move(kAccept, 0xF4, 0xF4, kAfterF4);
    move(kOneMore, 0x80, 0xBF, kAccept);
    move(kTwoMore, 0x80, 0xBF, kOneMore);
    move(kThreeMore, 0x80, 0xBF, kTwoMore);
    move(kAfterE0, 0xA0, 0xBF, kOneMore);
    move(kAfterED, 0x80, 0x9F, kOneMore);
    move(kAfterF0, 0x90, 0xBF, kTwoMore);
    move(kAfterF4, 0x80, 0x8F, kTwoMore);
    return moves;
}();

// The state is kept as the whole word it came out of: its low 6 bits are the state, and a shift
// by them is all a step needs (x86 takes a 64-bit shift's count modulo 64, so the mask costs
// nothing), leaving one instruction on the chain from byte to byte.
inline std::uint64_t Step(std::uint64_t state, unsigned char byte) noexcept {
    return kMoves[byte] >> (state & 63);
}

constexpr std::uint64_t kOnes = 0x0101010101010101u;
constexpr std::uint64_t kHighBits = 0x8080808080808080u;

// 8 bytes: skipped when they are ASCII without NUL and no character is open, stepped through
// otherwise.
inline std::uint64_t StepWord(std::uint64_t state, const unsigned char* at) noexcept {
    std::uint64_t word = 0;
    std::memcpy(&word, at, sizeof word);
    const bool asciiWithoutNul = ((word | (word - kOnes)) & kHighBits) == 0;
    if (asciiWithoutNul && (state & 63) == kAccept) {
        return state;
    }
    for (std::size_t i = 0; i < 8; ++i) {
        state = Step(state, at[i]);
    }
    return state;
}

std::uint64_t StepAll(std::uint64_t state, const unsigned char* at,
                      const unsigned char* const end) noexcept {
    for (; end - at >= 8; at += 8) {
        state = StepWord(state, at);
    }
    for (; at < end; ++at) {
        state = Step(state, *at);
    }
    return state;
}

} // namespace

// Two halves at once, each its own chain of steps, so that the processor runs them side by side.
// The second half starts at a lead byte; failing that, the text is broken anyway and one chain
// finds it.
bool IsWellFormedUtf8(const unsigned char* const at, const unsigned char* const end) noexcept {
    const auto size = static_cast<std::size_t>(end - at);
    const unsigned char* middle = at + size / 2;
    for (int i = 0; i < 3 && middle < end && (*middle & 0xC0) == 0x80; ++i) {
        ++middle;
    }
    if (size < 64 || middle == end || (*middle & 0xC0) == 0x80) {
        return (StepAll(kAccept, at, end) & 63) == kAccept;
    }
    const std::size_t words = static_cast<std::size_t>(middle - at) / 8;
    const std::size_t bothWords = std::min(words, static_cast<std::size_t>(end - middle) / 8);
    std::uint64_t first = kAccept;
    std::uint64_t second = kAccept;
    for (std::size_t i = 0; i < bothWords; ++i) {
        first = StepWord(first, at + 8 * i);
        second = StepWord(second, middle + 8 * i);
    }
    first = StepAll(first, at + 8 * bothWords, middle);
    second = StepAll(second, middle + 8 * bothWords, end);
    return (first & 63) == kAccept && (second & 63) == kAccept;
}

} // namespace glyphwell::tools
