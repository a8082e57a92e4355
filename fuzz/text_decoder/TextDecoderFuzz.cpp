// Any bytes as a text file for ivdlookup check: the decoder must stay inside them and read them
// exactly as the plain reference reading does (code points, positions, the first fault), and the
// checker's findings must point inside the text, in order, and be those of the plain check over
// the reference reading. Checked as it is read, a small buffer at a time in reads of sizes the
// bytes choose, the text gives the same.
#include "tests/native/tools/ReferenceChecker.h"
#include "tests/native/tools/ReferenceDecoder.h"
#include "tools/ivdlookup/SequenceChecker.h"
#include "tools/ivdlookup/Utf8Validation.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <tuple>

namespace {

class OrderedFindings : public glyphwell::tools::FindingSink {
public:
    void OnFinding(const glyphwell::tools::Finding& finding) override {
        if (finding.line < m_line || finding.line == 0 || finding.column == 0 ||
            (finding.line == m_line && finding.column <= m_column)) {
            std::abort();
        }
        m_line = finding.line;
        m_column = finding.column;
    }

private:
    std::uint64_t m_line = 0;
    std::uint64_t m_column = 0;
};

// The bytes in reads of 1 to 13 bytes, the sizes following the bytes' own values.
class SmallReads : public glyphwell::tools::ByteSource {
public:
    explicit SmallReads(std::string_view bytes) : m_bytes(bytes) {}
    std::size_t Read(unsigned char* into, std::size_t room) override {
        const std::size_t wanted =
            m_at < m_bytes.size() ? 1 + static_cast<unsigned char>(m_bytes[m_at]) % 13 : 1;
        const std::size_t count = std::min({room, wanted, m_bytes.size() - m_at});
        std::memcpy(into, m_bytes.data() + m_at, count);
        m_at += count;
        return count;
    }

private:
    std::string_view m_bytes;
    std::size_t m_at = 0;
};

bool StreamAgreesWithWholeText(std::string_view bytes,
                               const glyphwell::tools::SequenceSet& registered,
                               const glyphwell::tools::SequenceSet& covered) {
    using namespace glyphwell;
    test::FindingList whole;
    const tools::CheckOutcome want = tools::CheckText(bytes, registered, &covered, whole);
    test::FindingList streamed;
    SmallReads source(bytes);
    tools::StreamChecker checker(64);
    const tools::CheckedFile got = checker.Check(source, registered, &covered, streamed);
    const auto same = [](const tools::Finding& a, const tools::Finding& b) {
        return std::tie(a.kind, a.line, a.column, a.base, a.selector) ==
               std::tie(b.kind, b.line, b.column, b.base, b.selector);
    };
    const tools::CheckOutcome& o = got.outcome;
    return std::equal(streamed.findings.begin(), streamed.findings.end(), whole.findings.begin(),
                      whole.findings.end(), same) &&
           std::tie(o.counts.sequences, o.counts.unregistered, o.counts.orphans, o.counts.notInFont,
                    o.decode.fault, o.decode.line, o.decode.column, o.decode.offset) ==
               std::tie(want.counts.sequences, want.counts.unregistered, want.counts.orphans,
                        want.counts.notInFont, want.decode.fault, want.decode.line,
                        want.decode.column, want.decode.offset) &&
           (o.decode.fault == tools::DecodeFault::None ||
            (got.restOffset <= o.decode.offset && got.rest == bytes.substr(got.restOffset)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace glyphwell;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (!test::DecoderAgreesWithReference(bytes)) {
        std::abort();
    }
    // The vector validation answers as the automaton does.
    if (tools::IsWellFormedUtf8(data, data + size) !=
        tools::IsWellFormedUtf8ByAutomaton(data, data + size)) {
        std::abort();
    }
    // 葛 with U+E0100 registered, so that all three kinds of finding can come.
    tools::SequenceSet registered;
    registered.Insert(0x845B, 0xE0100);
    tools::SequenceSet covered;
    OrderedFindings findings;
    const tools::CheckOutcome outcome = tools::CheckText(bytes, registered, &covered, findings);
    if (outcome.counts.Findings() > outcome.counts.sequences || outcome.decode.offset > size) {
        std::abort();
    }
    if (!test::CheckerAgreesWithReference(bytes, registered, &covered)) {
        std::abort();
    }
    if (!StreamAgreesWithWholeText(bytes, registered, covered)) {
        std::abort();
    }
    return 0;
}
