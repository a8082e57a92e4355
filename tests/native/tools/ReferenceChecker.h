// A plain check of a text's sequences over the reference reading, one code point at a time, for
// comparing with the checker, which reads UTF-8 a block at a time and counts positions only for
// its findings: the same findings, counts and outcome for any bytes.
#pragma once

#include "tests/native/tools/ReferenceDecoder.h"
#include "tools/ivdlookup/SequenceChecker.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <tuple>
#include <vector>

namespace glyphwell::test {

// Decodes the bytes with ReadReference and then walks the code points once, remembering just the
// one before, to work out what the checker should report. CheckerAgreesWithReference runs both
// over the same bytes, gathers the checker's findings in a FindingList and compares everything.
// Code points read before a decoding fault are still checked, so findings and a fault can occur
// together.
struct CheckReading {
    std::vector<tools::Finding> findings;
    tools::CheckCounts counts;
    tools::DecodeOutcome outcome;
};

inline CheckReading CheckReference(std::string_view bytes, const tools::SequenceSet& registered,
                                   const tools::SequenceSet* covered) {
    const ReferenceReading reading = ReadReference(bytes);
    CheckReading check;
    check.outcome = reading.outcome;
    std::uint64_t line = 1;
    std::uint64_t column = 1;
    // Starting as if after a line end puts a selector that opens the text through the same
    // CanBeBase test as one that opens a later line.
    std::uint32_t previous = '\n';
    for (const std::uint32_t codePoint : reading.codePoints) {
        if (IsIvsSelector(codePoint)) {
            ++check.counts.sequences;
            // Every finding raises its own counter here, so the counts and the list cannot drift
            // apart.
            const auto add = [&](tools::FindingKind kind, std::uint64_t& count, std::uint64_t at,
                                 std::uint32_t base) {
                ++count;
                check.findings.push_back({kind, line, at, base, codePoint});
            };
            // The order of the tests gives each selector at most one finding: the font is asked
            // only about registered sequences, and only when covered is not null.
            if (!tools::CanBeBase(previous)) {
                add(tools::FindingKind::Orphan, check.counts.orphans, column, 0);
            } else if (!registered.Contains(previous, codePoint)) {
                // The finding is placed at the base, one code point back: with the base in column
                // 1 the selector is in column 2.
                add(tools::FindingKind::Unregistered, check.counts.unregistered, column - 1,
                    previous);
            } else if (covered != nullptr && !covered->Contains(previous, codePoint)) {
                add(tools::FindingKind::NotInFont, check.counts.notInFont, column - 1, previous);
            }
        }
        // A selector becomes the previous code point too, so a second one in a row is tested
        // against the first, not against the base.
        previous = codePoint;
        if (codePoint == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return check;
}

class FindingList : public tools::FindingSink {
public:
    void OnFinding(const tools::Finding& finding) override { findings.push_back(finding); }
    std::vector<tools::Finding> findings;
};

// True when the checker's findings, counts and outcome for bytes are the reference's.
inline bool CheckerAgreesWithReference(std::string_view bytes, const tools::SequenceSet& registered,
                                       const tools::SequenceSet* covered) {
    FindingList list;
    const tools::CheckOutcome got = tools::CheckText(bytes, registered, covered, list);
    const CheckReading want = CheckReference(bytes, registered, covered);
    const auto same = [](const tools::Finding& a, const tools::Finding& b) {
        return std::tie(a.kind, a.line, a.column, a.base, a.selector) ==
               std::tie(b.kind, b.line, b.column, b.base, b.selector);
    };
    // Given both ends of both lists, std::equal also fails when their lengths differ.
    return std::equal(list.findings.begin(), list.findings.end(), want.findings.begin(),
                      want.findings.end(), same) &&
           got.counts.sequences == want.counts.sequences &&
           got.counts.unregistered == want.counts.unregistered &&
           got.counts.orphans == want.counts.orphans &&
           got.counts.notInFont == want.counts.notInFont &&
           got.decode.fault == want.outcome.fault && got.decode.line == want.outcome.line &&
           got.decode.column == want.outcome.column && got.decode.offset == want.outcome.offset;
}

} // namespace glyphwell::test
