#include "tools/ivdlookup/SequenceChecker.h"

#include "tools/ivdlookup/Utf8Validation.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace glyphwell::tools {

namespace {

constexpr std::uint32_t kNoBase = 0;

// The LF bytes in [at, end). The line of the end of a text is counted over all of it, so this goes
// at the speed of the memory: 16 bytes a step into byte-wide counters, summed every 255 steps.
std::uint64_t CountLineFeeds(const unsigned char* at, const unsigned char* const end) noexcept {
    std::uint64_t count = 0;
#if defined(__SSE2__)
    const __m128i lineFeed = _mm_set1_epi8('\n');
    while (end - at >= 16) {
        const auto steps = std::min<std::size_t>(255, static_cast<std::size_t>(end - at) / 16);
        __m128i counters = _mm_setzero_si128();
        for (std::size_t i = 0; i < steps; ++i, at += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
            // A match is all ones, minus one: subtracting it adds one.
            counters = _mm_sub_epi8(counters, _mm_cmpeq_epi8(bytes, lineFeed));
        }
        const __m128i sums = _mm_sad_epu8(counters, _mm_setzero_si128());
        count += static_cast<std::uint64_t>(_mm_cvtsi128_si64(sums)) +
                 static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
    }
#endif
    return count + static_cast<std::uint64_t>(std::count(at, end, '\n'));
}

class CheckingVisitor {
public:
    CheckingVisitor(const SequenceSet& registered, const SequenceSet* covered, FindingSink& sink,
                    std::uint32_t base = kNoBase)
        : m_registered(registered), m_covered(covered), m_sink(sink), m_base(base) {}

    void OnCodePoint(std::uint32_t codePoint, std::uint64_t line, std::uint64_t column) {
        if (!IsIvsSelector(codePoint)) {
            m_base = CanBeBase(codePoint) ? codePoint : kNoBase;
            return;
        }
        ++m_counts.sequences;
        const std::uint32_t base = m_base;
        m_base = kNoBase; // a second selector in a row has no base
        if (base == kNoBase) {
            ++m_counts.orphans;
            m_sink.OnFinding({FindingKind::Orphan, line, column, 0, codePoint});
        } else if (!m_registered.Contains(base, codePoint)) {
            ++m_counts.unregistered;
            m_sink.OnFinding({FindingKind::Unregistered, line, column - 1, base, codePoint});
        } else if (m_covered != nullptr && !m_covered->Contains(base, codePoint)) {
            ++m_counts.notInFont;
            m_sink.OnFinding({FindingKind::NotInFont, line, column - 1, base, codePoint});
        }
    }
    void OnLineEnd() noexcept { m_base = kNoBase; }

    [[nodiscard]] const CheckCounts& Counts() const noexcept { return m_counts; }

private:
    const SequenceSet& m_registered;
    const SequenceSet* m_covered;
    FindingSink& m_sink;
    std::uint32_t m_base;
    CheckCounts m_counts;
};

// UTF-8 checked a block at a time: the block is first proven well-formed by the automaton, and
// then only its selectors are looked at, found by their lead byte F3 (which starts nothing else
// but other plane 14 and 15 characters), each with the character before it read backwards. Lines
// and columns are counted only for a finding, from the last one, and where a piece of the text
// ends. A block that is not well-formed goes, with the rest of the text, to the decoder, which
// finds the fault and its position; the findings are the same as the decoder's walk would give.
// The text may come in pieces, each starting where the last one stopped: the line, the column
// and the character before a piece are carried over.
class Utf8Checker {
public:
    Utf8Checker(const SequenceSet& registered, const SequenceSet* covered, FindingSink& sink,
                std::size_t blockSize = kBlockSize)
        : m_registered(registered), m_covered(covered), m_sink(sink), m_blockSize(blockSize) {}

    // Checks the blocks of the piece [first, end). Unless it is the last piece, the bytes near its
    // end, where a character may be unfinished, are left for the next one. Returns where it
    // stopped: end, the start of the bytes left, or the start of a block that is not well-formed
    // (Failed() then holds). The line, the column and the base stand at that place.
    const unsigned char* Check(const unsigned char* first, const unsigned char* end, bool last) {
        m_first = first;
        m_counted = first;
        const unsigned char* block = first;
        while (block < end) {
            const unsigned char* blockEnd = BlockEnd(block, end, last);
            if (blockEnd == nullptr) {
                break;
            }
            if (!IsWellFormedUtf8(block, blockEnd)) {
                m_failed = true;
                break;
            }
            CheckBlock(block, blockEnd);
            block = blockEnd;
        }
        MoveCountTo(block);
        m_base = BaseBefore(block);
        return block;
    }

    [[nodiscard]] bool Failed() const noexcept { return m_failed; }

    // The decoder's walk over [at, end), the rest of the text from where Check failed; offset is
    // the place of at in the text.
    DecodeOutcome Decode(const unsigned char* at, const unsigned char* end, std::size_t offset,
                         CheckCounts& counts) {
        CheckingVisitor visitor(m_registered, m_covered, m_sink, m_base);
        DecodeOutcome outcome = detail::DecodeUtf8(at, at, end, visitor, m_line, m_column);
        outcome.offset += offset;
        counts += m_counts;
        counts += visitor.Counts();
        return outcome;
    }

    // The outcome of a text of size bytes checked to its end.
    DecodeOutcome Finish(std::size_t size, CheckCounts& counts) const {
        counts += m_counts;
        return {DecodeFault::None, m_line, m_column, size};
    }

private:
    // Small enough that the second look at the block finds it in the cache.
    static constexpr std::size_t kBlockSize = 64 * 1024;

    // The next block ends before a lead byte, unless three continuation bytes in a row come
    // there: no well-formed text has more, so that block fails its proof either way. Null when
    // the piece is not the last and too little of it is left to be sure of that.
    const unsigned char* BlockEnd(const unsigned char* block, const unsigned char* pieceEnd,
                                  bool last) const noexcept {
        const auto left = static_cast<std::size_t>(pieceEnd - block);
        if (last && left <= m_blockSize) {
            return pieceEnd;
        }
        if (!last && left < m_blockSize + 4) {
            return nullptr;
        }
        const unsigned char* end = block + m_blockSize;
        for (int i = 0; i < 3 && (*end & 0xC0) == 0x80; ++i) {
            --end;
        }
        return end;
    }

    // One lead at a time, the search going on 4 bytes after it (F3 starts four-byte
    // characters); the search is memchr's, which goes through a text without selectors at the
    // speed of the memory.
    void CheckBlock(const unsigned char* at, const unsigned char* const end) {
        while (at < end) {
            const auto* const lead = static_cast<const unsigned char*>(
                std::memchr(at, 0xF3, static_cast<std::size_t>(end - at)));
            if (lead == nullptr) {
                return;
            }
            OnLead(lead);
            at = lead + 4;
        }
    }

    // at is the lead byte F3 of a well-formed four-byte character.
    void OnLead(const unsigned char* at) {
        const std::uint32_t codePoint =
            0xC0000 | (at[1] & 0x3Fu) << 12 | (at[2] & 0x3Fu) << 6 | (at[3] & 0x3Fu);
        if (!IsIvsSelector(codePoint)) {
            return;
        }
        ++m_counts.sequences;
        const std::uint32_t base = BaseBefore(at);
        if (base == kNoBase) {
            ++m_counts.orphans;
            MoveCountTo(at);
            m_sink.OnFinding({FindingKind::Orphan, m_line, m_column, 0, codePoint});
        } else if (!m_registered.Contains(base, codePoint)) {
            ++m_counts.unregistered;
            MoveCountTo(at);
            m_sink.OnFinding({FindingKind::Unregistered, m_line, m_column - 1, base, codePoint});
        } else if (m_covered != nullptr && !m_covered->Contains(base, codePoint)) {
            ++m_counts.notInFont;
            MoveCountTo(at);
            m_sink.OnFinding({FindingKind::NotInFont, m_line, m_column - 1, base, codePoint});
        }
    }

    // The character before at, when it can carry a selector; the bytes of the piece before at are
    // proven well-formed, and at the piece's start it is the one carried over. Bases of three and
    // four bytes mix in a text, so every reading of the four bytes before at is formed and the one
    // their continuation bytes ask for is kept.
    std::uint32_t BaseBefore(const unsigned char* at) const noexcept {
        const auto before = static_cast<std::size_t>(at - m_first);
        if (before < 4) {
            return before == 0 ? m_base : BaseBeforeNearStart(at);
        }
        const std::uint32_t b1 = at[-1];
        const std::uint32_t b2 = at[-2];
        const std::uint32_t b3 = at[-3];
        const std::uint32_t b4 = at[-4];
        const std::uint32_t two = (b2 & 0x1F) << 6 | (b1 & 0x3F);
        const std::uint32_t three = (b3 & 0x0F) << 12 | (b2 & 0x3F) << 6 | (b1 & 0x3F);
        const std::uint32_t four =
            (b4 & 0x07) << 18 | (b3 & 0x3F) << 12 | (b2 & 0x3F) << 6 | (b1 & 0x3F);
        const bool leadAt3 = (b3 & 0xC0) != 0x80;
        const bool leadAt2 = (b2 & 0xC0) != 0x80;
        std::uint32_t codePoint = leadAt3 ? three : four;
        codePoint = leadAt2 ? two : codePoint;
        codePoint = b1 < 0x80 ? b1 : codePoint;
        return CanBeBase(codePoint) ? codePoint : kNoBase;
    }

    std::uint32_t BaseBeforeNearStart(const unsigned char* at) const noexcept {
        const unsigned char* lead = at - 1;
        std::uint32_t codePoint = *lead;
        if (codePoint >= 0x80) {
            while ((*lead & 0xC0) == 0x80) {
                --lead;
            }
            const auto length = static_cast<std::size_t>(at - lead);
            codePoint = *lead & (0x7Fu >> length);
            for (std::size_t i = 1; i < length; ++i) {
                codePoint = codePoint << 6 | (lead[i] & 0x3Fu);
            }
        }
        return CanBeBase(codePoint) ? codePoint : kNoBase;
    }

    // The line and column of at, counted on from the last position asked for.
    void MoveCountTo(const unsigned char* at) noexcept {
        const unsigned char* from = m_counted;
        const auto lastLineEnd =
            std::find(std::make_reverse_iterator(at), std::make_reverse_iterator(from), '\n');
        if (lastLineEnd.base() != from) {
            m_line += CountLineFeeds(from, lastLineEnd.base());
            m_column = 1;
            from = lastLineEnd.base();
        }
        m_column += static_cast<std::uint64_t>(
            std::count_if(from, at, [](unsigned char byte) { return (byte & 0xC0) != 0x80; }));
        m_counted = at;
    }

    const SequenceSet& m_registered;
    const SequenceSet* m_covered;
    FindingSink& m_sink;
    const std::size_t m_blockSize;
    CheckCounts m_counts;
    const unsigned char* m_first = nullptr;   // of the piece
    const unsigned char* m_counted = nullptr; // where m_line and m_column stand
    std::uint64_t m_line = 1;
    std::uint64_t m_column = 1;
    std::uint32_t m_base = kNoBase; // before the piece
    bool m_failed = false;
};

} // namespace

CheckCounts& CheckCounts::operator+=(const CheckCounts& other) noexcept {
    sequences += other.sequences;
    unregistered += other.unregistered;
    orphans += other.orphans;
    notInFont += other.notInFont;
    return *this;
}

CheckOutcome CheckText(std::string_view bytes, const SequenceSet& registered,
                       const SequenceSet* covered, FindingSink& sink) {
    CheckOutcome outcome;
    outcome.start = DetectTextStart(bytes);
    if (outcome.start.encoding == TextEncoding::Utf8) {
        const auto* const begin = reinterpret_cast<const unsigned char*>(bytes.data());
        const auto* const end = begin + bytes.size();
        Utf8Checker checker(registered, covered, sink);
        const unsigned char* const stop = checker.Check(begin + outcome.start.markSize, end, true);
        outcome.decode =
            checker.Failed()
                ? checker.Decode(stop, end, static_cast<std::size_t>(stop - begin), outcome.counts)
                : checker.Finish(bytes.size(), outcome.counts);
        return outcome;
    }
    CheckingVisitor visitor(registered, covered, sink);
    outcome.decode = DecodeText(bytes, visitor);
    outcome.counts = visitor.Counts();
    return outcome;
}

} // namespace glyphwell::tools

namespace glyphwell::tools {

StreamChecker::StreamChecker(std::size_t bufferSize)
    : m_bufferSize(std::max<std::size_t>(bufferSize, 64)),
      m_buffer(new unsigned char[m_bufferSize]) {}

bool StreamChecker::Fill(ByteSource& source, std::size_t& size) {
    while (size < m_bufferSize) {
        const std::size_t room = m_bufferSize - size;
        const std::size_t got = std::min(source.Read(m_buffer.get() + size, room), room);
        if (got == 0) {
            return false;
        }
        size += got;
    }
    return true;
}

CheckedFile StreamChecker::Check(ByteSource& source, const SequenceSet& registered,
                                 const SequenceSet* covered, FindingSink& sink) {
    unsigned char* const buffer = m_buffer.get();
    const auto readRest = [&](std::string& rest) {
        for (;;) {
            const std::size_t got = std::min(source.Read(buffer, m_bufferSize), m_bufferSize);
            if (got == 0) {
                return;
            }
            rest.append(reinterpret_cast<const char*>(buffer), got);
        }
    };
    CheckedFile file;
    std::size_t size = 0;
    bool more = Fill(source, size);
    const TextStart start =
        DetectTextStart(std::string_view(reinterpret_cast<const char*>(buffer), size));
    if (start.encoding != TextEncoding::Utf8) {
        // UTF-16 is read whole and decoded as it stands.
        file.rest.assign(reinterpret_cast<const char*>(buffer), size);
        if (more) {
            readRest(file.rest);
        }
        file.outcome = CheckText(file.rest, registered, covered, sink);
        file.asciiBeforeRest = true;
        return file;
    }
    file.outcome.start = start;
    // Each piece is checked in blocks of at most a quarter of the buffer, so that what a piece
    // leaves for the next one is always a small part of the buffer.
    Utf8Checker checker(registered, covered, sink,
                        std::min<std::size_t>(64 * 1024, m_bufferSize / 4));
    std::size_t offset = 0; // of the buffer's first byte in the file
    const unsigned char* first = buffer + start.markSize;
    bool ascii = start.markSize == 0;
    for (;;) {
        const unsigned char* const end = buffer + size;
        const unsigned char* const stop = checker.Check(first, end, !more);
        ascii = ascii && std::all_of(first, stop, [](unsigned char byte) { return byte < 0x80; });
        if (checker.Failed()) {
            file.rest.assign(reinterpret_cast<const char*>(stop),
                             static_cast<std::size_t>(end - stop));
            if (more) {
                readRest(file.rest);
            }
            file.restOffset = offset + static_cast<std::size_t>(stop - buffer);
            file.asciiBeforeRest = ascii;
            const auto* const rest = reinterpret_cast<const unsigned char*>(file.rest.data());
            file.outcome.decode =
                checker.Decode(rest, rest + file.rest.size(), file.restOffset, file.outcome.counts);
            return file;
        }
        if (!more) {
            file.outcome.decode = checker.Finish(offset + size, file.outcome.counts);
            return file;
        }
        // What is left moves to the front, and the buffer is filled again after it.
        const auto kept = static_cast<std::size_t>(end - stop);
        std::memmove(buffer, stop, kept);
        offset += static_cast<std::size_t>(stop - buffer);
        size = kept;
        first = buffer;
        more = Fill(source, size);
    }
}

} // namespace glyphwell::tools
