// Any bytes as a text file for ivdlookup check: the decoder must stay inside them and read them
// exactly as the plain reference reading does (code points, positions, the first fault), and the
// checker's findings must point inside the text, in order, and be those of the plain check over
// the reference reading.
#include "tests/native/tools/ReferenceChecker.h"
#include "tests/native/tools/ReferenceDecoder.h"
#include "tools/ivdlookup/SequenceChecker.h"
#include "tools/ivdlookup/Utf8Validation.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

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
    return 0;
}
