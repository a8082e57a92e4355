// Checks the variation sequences of a text: each one must be registered in the sequence file,
// each IVS selector must follow a base character, and, when a font is given, each registered
// sequence must be one that the font has a glyph for.
#pragma once

#include "tools/ivdlookup/BaseCharacter.h"
#include "tools/ivdlookup/SequenceSet.h"
#include "tools/ivdlookup/TextDecoder.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace glyphwell::tools {

enum class FindingKind {
    Unregistered, // base and selector form no registered sequence
    Orphan,       // a selector with no base before it
    NotInFont,    // registered, but the font does not cover it
};

struct Finding {
    FindingKind kind = FindingKind::Unregistered;
    std::uint64_t line = 0;
    std::uint64_t column = 0; // of the base; of the selector itself for an orphan
    std::uint32_t base = 0;   // 0 for an orphan
    std::uint32_t selector = 0;
};

class FindingSink {
public:
    virtual ~FindingSink() = default;
    virtual void OnFinding(const Finding& finding) = 0;
};

struct CheckCounts {
    std::uint64_t sequences = 0; // selectors seen, orphans included
    std::uint64_t unregistered = 0;
    std::uint64_t orphans = 0;
    std::uint64_t notInFont = 0;

    [[nodiscard]] std::uint64_t Findings() const noexcept {
        return unregistered + orphans + notInFont;
    }
    CheckCounts& operator+=(const CheckCounts& other) noexcept;
};

struct CheckOutcome {
    CheckCounts counts;
    TextStart start;
    DecodeOutcome decode; // a fault ends the check there; findings before it stand
};

// True for a code point that can carry a selector: a base character (BaseCharacter.h). Not a
// control, a line end, a joiner, a mark or another selector, after which a selector has no base.
[[nodiscard]] constexpr bool CanBeBase(std::uint32_t codePoint) noexcept {
    return IsBaseCharacter(codePoint);
}

// Walks the bytes of one text file and reports each finding to sink, in text order. covered is
// null when no font is checked.
[[nodiscard]] CheckOutcome CheckText(std::string_view bytes, const SequenceSet& registered,
                                     const SequenceSet* covered, FindingSink& sink);

// The bytes of one file, read once from its start: what a read gives may be fewer bytes than
// asked for, and 0 only at the end (or on a failure, which ends the bytes there just the same).
class ByteSource {
public:
    virtual ~ByteSource() = default;
    [[nodiscard]] virtual std::size_t Read(unsigned char* into, std::size_t room) = 0;
};

// The outcome of a file checked as it is read, with the bytes a fault's message looks at: those
// from restOffset on (the whole file when it is not UTF-8, from the block of the fault
// otherwise; empty without a fault), and whether every byte before them was ASCII.
struct CheckedFile {
    CheckOutcome outcome;
    std::string rest;
    std::size_t restOffset = 0;
    bool asciiBeforeRest = true;
};

// Checks a file a buffer at a time, so that nothing but the buffer is held, and a file that
// changes while it is read is checked as far as the reads show it, never read out of bounds.
// The findings and outcome are those of CheckText over the bytes the reads gave.
class StreamChecker {
public:
    static constexpr std::size_t kDefaultBufferSize = 4u << 20;

    // bufferSize (at least 64) bounds a read; tests make it small to put the ends of the buffer
    // everywhere.
    explicit StreamChecker(std::size_t bufferSize = kDefaultBufferSize);

    [[nodiscard]] CheckedFile Check(ByteSource& source, const SequenceSet& registered,
                                    const SequenceSet* covered, FindingSink& sink);

private:
    // Reads until the buffer holds `size` bytes or the source ends; false at the end.
    bool Fill(ByteSource& source, std::size_t& size);

    std::size_t m_bufferSize;
    std::unique_ptr<unsigned char[]> m_buffer;
};

} // namespace glyphwell::tools
