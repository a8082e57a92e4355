#include "tools/ivdlookup/Utf8Validation.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define GLYPHWELL_UTF8_AVX2 1
#endif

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
bool IsWellFormedUtf8ByAutomaton(const unsigned char* const at,
                                 const unsigned char* const end) noexcept {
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

#if defined(GLYPHWELL_UTF8_AVX2)

namespace {

// 32 bytes at a time, by three table lookups per byte pair (the method of Keiser and Lemire,
// "Validating UTF-8 in less than one instruction per byte"): the high nibble of the byte before,
// its low nibble and the high nibble of the byte itself each give the set of faults that they
// allow, and a pair is broken when all three allow one. What a pair cannot see (a lead byte that
// wants a third or fourth byte) is checked against the bytes two and three back.
namespace avx2 {

// Fault bits of a byte pair.
constexpr std::uint8_t kTooShort = 1 << 0;     // a lead or ASCII byte where a continuation is due
constexpr std::uint8_t kTooLong = 1 << 1;      // a continuation after ASCII
constexpr std::uint8_t kOverlong3 = 1 << 2;    // E0 80..9F
constexpr std::uint8_t kTooLarge = 1 << 3;     // F4 90..BF, F5..FF
constexpr std::uint8_t kSurrogate = 1 << 4;    // ED A0..BF
constexpr std::uint8_t kOverlong2 = 1 << 5;    // C0, C1
constexpr std::uint8_t kTooLarge1000 = 1 << 6; // F5..FF 80..8F
constexpr std::uint8_t kOverlong4 = 1 << 6;    // F0 80..8F
constexpr std::uint8_t kTwoConts = 1 << 7;     // two continuations: fine only after a long lead
constexpr std::uint8_t kCarry = kTooShort | kTooLong | kTwoConts;

__attribute__((target("avx2"))) inline __m256i
Table(std::uint8_t t0, std::uint8_t t1, std::uint8_t t2, std::uint8_t t3, std::uint8_t t4,
      std::uint8_t t5, std::uint8_t t6, std::uint8_t t7, std::uint8_t t8, std::uint8_t t9,
      std::uint8_t t10, std::uint8_t t11, std::uint8_t t12, std::uint8_t t13, std::uint8_t t14,
      std::uint8_t t15) noexcept {
    return _mm256_setr_epi8(static_cast<char>(t0), static_cast<char>(t1), static_cast<char>(t2),
                            static_cast<char>(t3), static_cast<char>(t4), static_cast<char>(t5),
                            static_cast<char>(t6), static_cast<char>(t7), static_cast<char>(t8),
                            static_cast<char>(t9), static_cast<char>(t10), static_cast<char>(t11),
                            static_cast<char>(t12), static_cast<char>(t13), static_cast<char>(t14),
                            static_cast<char>(t15), static_cast<char>(t0), static_cast<char>(t1),
                            static_cast<char>(t2), static_cast<char>(t3), static_cast<char>(t4),
                            static_cast<char>(t5), static_cast<char>(t6), static_cast<char>(t7),
                            static_cast<char>(t8), static_cast<char>(t9), static_cast<char>(t10),
                            static_cast<char>(t11), static_cast<char>(t12), static_cast<char>(t13),
                            static_cast<char>(t14), static_cast<char>(t15));
}

// The bytes of input moved n places later, the last n of previous coming first.
template <int n>
__attribute__((target("avx2"))) inline __m256i Previous(__m256i input, __m256i previous) noexcept {
    return _mm256_alignr_epi8(input, _mm256_permute2x128_si256(previous, input, 0x21), 16 - n);
}

__attribute__((target("avx2"))) inline __m256i HighNibbles(__m256i bytes) noexcept {
    return _mm256_and_si256(_mm256_srli_epi16(bytes, 4), _mm256_set1_epi8(0x0F));
}

class Validator {
public:
    __attribute__((target("avx2"))) Validator() noexcept
        : m_error(_mm256_setzero_si256()), m_previous(_mm256_setzero_si256()),
          m_previousIncomplete(_mm256_setzero_si256()) {}

    __attribute__((target("avx2"))) void Add(__m256i input) noexcept {
        // NUL is well-formed UTF-8, but no text of ours holds it.
        m_error = _mm256_or_si256(m_error, _mm256_cmpeq_epi8(input, _mm256_setzero_si256()));
        if (_mm256_movemask_epi8(input) == 0) {
            // ASCII: only a character left open before it can be broken.
            m_error = _mm256_or_si256(m_error, m_previousIncomplete);
        } else {
            const __m256i previous1 = Previous<1>(input, m_previous);
            const __m256i byte1High = _mm256_shuffle_epi8(
                Table(kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong,
                      kTooLong, kTwoConts, kTwoConts, kTwoConts, kTwoConts, kTooShort | kOverlong2,
                      kTooShort, kTooShort | kOverlong3 | kSurrogate,
                      kTooShort | kTooLarge | kTooLarge1000 | kOverlong4),
                HighNibbles(previous1));
            const __m256i byte1Low = _mm256_shuffle_epi8(
                Table(kCarry | kOverlong3 | kOverlong2 | kOverlong4, kCarry | kOverlong2, kCarry,
                      kCarry, kCarry | kTooLarge, kCarry | kTooLarge | kTooLarge1000,
                      kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,
                      kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,
                      kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,
                      kCarry | kTooLarge | kTooLarge1000,
                      kCarry | kTooLarge | kTooLarge1000 | kSurrogate,
                      kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000),
                _mm256_and_si256(previous1, _mm256_set1_epi8(0x0F)));
            const __m256i byte2High = _mm256_shuffle_epi8(
                Table(kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,
                      kTooShort,
                      kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge1000 | kOverlong4,
                      kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge,
                      kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,
                      kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge, kTooShort,
                      kTooShort, kTooShort, kTooShort),
                HighNibbles(input));
            const __m256i special =
                _mm256_and_si256(_mm256_and_si256(byte1High, byte1Low), byte2High);
            // A continuation two or three bytes after a three- or four-byte lead is due; there
            // the pair's own tables said two continuations in a row (kTwoConts) by mistake.
            const __m256i previous2 = Previous<2>(input, m_previous);
            const __m256i previous3 = Previous<3>(input, m_previous);
            const __m256i thirdByte =
                _mm256_subs_epu8(previous2, _mm256_set1_epi8(static_cast<char>(0xE0 - 0x80)));
            const __m256i fourthByte =
                _mm256_subs_epu8(previous3, _mm256_set1_epi8(static_cast<char>(0xF0 - 0x80)));
            const __m256i due = _mm256_and_si256(_mm256_or_si256(thirdByte, fourthByte),
                                                 _mm256_set1_epi8(static_cast<char>(0x80)));
            m_error = _mm256_or_si256(m_error, _mm256_xor_si256(due, special));
            // A lead in the last three bytes that wants more bytes than are left.
            m_previousIncomplete = _mm256_subs_epu8(
                input, _mm256_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                        -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                        static_cast<char>(0xF0 - 1), static_cast<char>(0xE0 - 1),
                                        static_cast<char>(0xC0 - 1)));
        }
        m_previous = input;
    }

    // Whether every byte added so far was whole, well-formed UTF-8 without NUL.
    __attribute__((target("avx2"))) bool Finish() const noexcept {
        const __m256i error = _mm256_or_si256(m_error, m_previousIncomplete);
        return _mm256_testz_si256(error, error) != 0;
    }

private:
    __m256i m_error;
    __m256i m_previous;
    __m256i m_previousIncomplete;
};

__attribute__((target("avx2"))) bool IsWellFormed(const unsigned char* at,
                                                  const unsigned char* const end) noexcept {
    Validator validator;
    for (; end - at >= 32; at += 32) {
        validator.Add(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)));
    }
    if (at != end) {
        // The last bytes padded with spaces: a character they leave open meets a space and fails.
        alignas(32) unsigned char last[32];
        std::memset(last, ' ', sizeof last);
        std::memcpy(last, at, static_cast<std::size_t>(end - at));
        validator.Add(_mm256_load_si256(reinterpret_cast<const __m256i*>(last)));
    }
    return validator.Finish();
}

} // namespace avx2

const bool kHasAvx2 = __builtin_cpu_supports("avx2") != 0;

} // namespace

bool IsWellFormedUtf8(const unsigned char* at, const unsigned char* end) noexcept {
    return kHasAvx2 ? avx2::IsWellFormed(at, end) : IsWellFormedUtf8ByAutomaton(at, end);
}

#else

bool IsWellFormedUtf8(const unsigned char* at, const unsigned char* end) noexcept {
    return IsWellFormedUtf8ByAutomaton(at, end);
}

#endif

} // namespace glyphwell::tools
