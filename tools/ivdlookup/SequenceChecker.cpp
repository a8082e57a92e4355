#include "tools/ivdlookup/SequenceChecker.h"

namespace glyphwell::tools {

namespace {

constexpr std::uint32_t kNoBase = 0;

class CheckingVisitor {
public:
    CheckingVisitor(const SequenceSet& registered, const SequenceSet* covered, FindingSink& sink)
        : m_registered(registered), m_covered(covered), m_sink(sink) {}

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
    std::uint32_t m_base = kNoBase;
    CheckCounts m_counts;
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
    CheckingVisitor visitor(registered, covered, sink);
    CheckOutcome outcome;
    outcome.start = DetectTextStart(bytes);
    outcome.decode = DecodeText(bytes, visitor);
    outcome.counts = visitor.Counts();
    return outcome;
}

} // namespace glyphwell::tools
