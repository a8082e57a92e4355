// Checks the variation sequences of a text: each one must be registered in the sequence file,
// each IVS selector must follow a base character, and, when a font is given, each registered
// sequence must be one that the font has a glyph for.
#pragma once

#include "tools/ivdlookup/BaseCharacter.h"
#include "tools/ivdlookup/SequenceSet.h"
#include "tools/ivdlookup/TextDecoder.h"

#include <cstdint>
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

} // namespace glyphwell::tools
