// The lines of a sequence file in memory: a line ends at LF, a CR right before the LF is not part
// of it, the last line needs no LF, and the first line loses a UTF-8 byte order mark.
//
// The line ends are found 64 bytes at a time, as one bit each in a mask that later lines take
// their ends from: a file of short lines costs one bit scan a line instead of one memchr call.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace glyphwell::sequence_line {

// Bit i set when block[i] is LF, for the 64 bytes at block.
inline std::uint64_t LineFeedMask(const char* block) noexcept {
#if defined(__SSE2__) || defined(_M_X64)
    const __m128i lineFeed = _mm_set1_epi8('\n');
    std::uint64_t mask = 0;
    for (int part = 0; part < 4; ++part) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * part));
        const auto bits =
            static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lineFeed)));
        mask |= std::uint64_t{bits} << (16 * part);
    }
    return mask;
#else
    std::uint64_t mask = 0;
    for (int i = 0; i < 64; ++i) {
        mask |= std::uint64_t{block[i] == '\n'} << i;
    }
    return mask;
#endif
}

class LineReader {
public:
    explicit LineReader(std::string_view bytes) noexcept
        : m_begin(bytes.data()), m_next(bytes.data()), m_end(bytes.data() + bytes.size()),
          m_blockEnd(bytes.data()) {}

    [[nodiscard]] bool Next(std::string_view& line) noexcept {
        if (m_next == m_end) {
            return false;
        }
        const char* const begin = m_next;
        const char* const lineFeed = NextLineFeed();
        const char* end = lineFeed != nullptr ? lineFeed : m_end;
        m_next = lineFeed != nullptr ? lineFeed + 1 : m_end;
        if (lineFeed != nullptr && end != begin && end[-1] == '\r') {
            --end;
        }
        line = std::string_view(begin, static_cast<std::size_t>(end - begin));
        if (begin == m_begin && line.starts_with(kByteOrderMark)) {
            line.remove_prefix(kByteOrderMark.size());
        }
        return true;
    }

private:
    static constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

    // The first LF at or after m_next, or null when none is left.
    const char* NextLineFeed() noexcept {
        for (;;) {
            if (m_mask != 0) {
                const char* const lineFeed = m_blockEnd - 64 + std::countr_zero(m_mask);
                m_mask &= m_mask - 1;
                return lineFeed;
            }
            if (m_blockEnd == m_end) {
                return nullptr;
            }
            if (m_end - m_blockEnd >= 64) {
                m_mask = LineFeedMask(m_blockEnd);
                m_blockEnd += 64;
                continue;
            }
            // The last bytes, fewer than 64: found one by one.
            const auto* lineFeed = static_cast<const char*>(
                std::memchr(m_blockEnd, '\n', static_cast<std::size_t>(m_end - m_blockEnd)));
            m_blockEnd = lineFeed != nullptr ? lineFeed + 1 : m_end;
            return lineFeed;
        }
    }

    const char* const m_begin;
    const char* m_next;
    const char* const m_end;
    // The bytes before m_blockEnd have been looked at; m_mask holds the LFs of the last 64 of
    // them that no line has taken yet (bit i: m_blockEnd - 64 + i).
    const char* m_blockEnd;
    std::uint64_t m_mask = 0;
};

} // namespace glyphwell::sequence_line
