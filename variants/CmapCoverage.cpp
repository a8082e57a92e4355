#include "variants/CmapCoverage.h"

#include "variants/CmapRecords.h"
#include "variants/IvsSelector.h"

#include <algorithm>

namespace glyphwell {
namespace {

using cmap::CmapHeader;
using cmap::EncodingRecord;
using cmap::Format14Header;
using cmap::UnicodeRange;
using cmap::UvsMapping;
using cmap::UvsTableHeader;
using cmap::VariationSelectorRecord;
using opentype::ArrayAt;
using opentype::Bytes;
using opentype::FitsAt;
using opentype::RecordArray;

constexpr std::uint32_t kLastCodePoint = 0x10FFFF;

// The format 14 subtable that both readers walk.
struct Format14Subtable {
    std::size_t start = 0;     // from the table start
    std::size_t headerEnd = 0; // from the subtable start: header and selector records
    RecordArray<VariationSelectorRecord> records;
};

// Finds the first platform 0 / encoding 5 subtable whose header and selector records lie inside
// the table. False when there is none, or the version is not 0, or the encoding records run past
// the end.
[[nodiscard]] bool FindFormat14(Bytes table, Format14Subtable& subtable) noexcept {
    if (!FitsAt(table, 0, CmapHeader::kSize)) {
        return false;
    }
    const CmapHeader header(table.data());
    if (header.Version() != 0) {
        return false;
    }
    RecordArray<EncodingRecord> encodings;
    if (!ArrayAt(table, CmapHeader::kSize, header.NumTables(), encodings)) {
        return false;
    }
    // Fits in the table, so it cannot overflow.
    const std::size_t headerEnd = CmapHeader::kSize + encodings.Count() * EncodingRecord::kSize;
    for (std::uint32_t index = 0; index < encodings.Count(); ++index) {
        const EncodingRecord encoding = encodings[index];
        if (encoding.PlatformId() != cmap::kUnicodePlatform ||
            encoding.EncodingId() != cmap::kVariationSequencesEncoding) {
            continue;
        }
        const std::size_t start = encoding.SubtableOffset();
        if (start < headerEnd || !FitsAt(table, start, Format14Header::kSize)) {
            continue;
        }
        const Format14Header format14(table.data() + start);
        // start + kSize lies inside the table (just checked), so the sum cannot overflow.
        if (!ArrayAt(table, start + Format14Header::kSize, format14.NumVarSelectorRecords(),
                     subtable.records)) {
            continue;
        }
        subtable.start = start;
        subtable.headerEnd =
            Format14Header::kSize + subtable.records.Count() * VariationSelectorRecord::kSize;
        return true;
    }
    return false;
}

// The records of the UVS table at offset from the subtable start; empty when the offset is 0, when
// it points into the subtable's header or selector records, or when the table's count or records
// run past the end.
template <typename Record>
[[nodiscard]] RecordArray<Record> UvsTableAt(Bytes table, const Format14Subtable& subtable,
                                             std::uint32_t offset) noexcept {
    RecordArray<Record> records;
    if (offset < subtable.headerEnd || !FitsAt(table, subtable.start, offset)) {
        return records; // offset 0 is below headerEnd too
    }
    const std::size_t at = subtable.start + offset; // inside the table: checked just above
    if (!FitsAt(table, at, UvsTableHeader::kSize)) {
        return records;
    }
    const UvsTableHeader header(table.data() + at);
    if (!ArrayAt(table, at + UvsTableHeader::kSize, header.Count(), records)) {
        return {};
    }
    return records;
}

// The code points that a default UVS range keeps: first through last, or none when first > last.
// start is 24 bits and additionalCount 8, so start + additionalCount cannot overflow.
struct KeptRange {
    std::uint32_t first;
    std::uint32_t last;
};
[[nodiscard]] KeptRange KeptCodePoints(UnicodeRange range) noexcept {
    const std::uint32_t first = range.Start();
    return {first, std::min(first + range.AdditionalCount(), kLastCodePoint)};
}

// Calls visit(index, selector, ranges, mappings) for each IVS selector record below limit, with
// empty arrays for absent or unreadable UVS tables, until visit returns false.
template <typename Visit>
void VisitIvsRecords(Bytes table, const Format14Subtable& subtable, std::uint32_t limit,
                     Visit&& visit) {
    for (std::uint32_t index = 0; index < limit; ++index) {
        const VariationSelectorRecord record = subtable.records[index];
        const std::uint32_t selector = record.VarSelector();
        if (!IsIvsSelector(selector)) {
            continue;
        }
        if (!visit(index, selector,
                   UvsTableAt<UnicodeRange>(table, subtable, record.DefaultUvsOffset()),
                   UvsTableAt<UvsMapping>(table, subtable, record.NonDefaultUvsOffset()))) {
            return;
        }
    }
}

struct CoverageExtent {
    std::uint32_t records = 0; // selector records read, from the first
    std::size_t pairs = 0;     // pairs they give
};

// First pass: how many selector records fit the budget of listed pairs, and how many pairs they
// keep. Each range or mapping visited uses up at least one listed pair, so the work is bounded by
// the budget whatever the table repeats.
[[nodiscard]] CoverageExtent MeasureCoverage(Bytes table, const Format14Subtable& subtable) {
    CoverageExtent extent{subtable.records.Count(), 0};
    std::size_t budget = kMaxListedCoveragePairs;
    VisitIvsRecords(table, subtable, subtable.records.Count(),
                    [&](std::uint32_t index, std::uint32_t, RecordArray<UnicodeRange> ranges,
                        RecordArray<UvsMapping> mappings) {
                        std::size_t listed = mappings.Count();
                        std::size_t kept = 0;
                        for (std::uint32_t i = 0; i < ranges.Count() && listed <= budget; ++i) {
                            const UnicodeRange range = ranges[i];
                            listed += range.AdditionalCount() + 1u;
                            const KeptRange keptRange = KeptCodePoints(range);
                            if (keptRange.first <= keptRange.last) {
                                kept += keptRange.last - keptRange.first + 1u;
                            }
                        }
                        if (listed > budget) {
                            extent.records = index;
                            return false;
                        }
                        budget -= listed;
                        for (std::uint32_t i = 0; i < mappings.Count(); ++i) {
                            kept += mappings[i].UnicodeValue() <= kLastCodePoint ? 1u : 0u;
                        }
                        extent.pairs += kept;
                        return true;
                    });
    return extent;
}

// Second pass: writes the pairs of the measured records, in table order.
void CollectCoverage(Bytes table, const Format14Subtable& subtable, std::uint32_t records,
                     CoveragePair* out) {
    VisitIvsRecords(table, subtable, records,
                    [&](std::uint32_t, std::uint32_t selector, RecordArray<UnicodeRange> ranges,
                        RecordArray<UvsMapping> mappings) {
                        for (std::uint32_t i = 0; i < ranges.Count(); ++i) {
                            const KeptRange kept = KeptCodePoints(ranges[i]);
                            // first <= last <= U+10FFFF, so ++codePoint cannot wrap.
                            for (std::uint32_t codePoint = kept.first; codePoint <= kept.last;
                                 ++codePoint) {
                                *out++ = CoveragePair{codePoint, selector};
                            }
                        }
                        for (std::uint32_t i = 0; i < mappings.Count(); ++i) {
                            const std::uint32_t codePoint = mappings[i].UnicodeValue();
                            if (codePoint <= kLastCodePoint) {
                                *out++ = CoveragePair{codePoint, selector};
                            }
                        }
                        return true;
                    });
}

[[nodiscard]] constexpr std::uint64_t SortKey(const CoveragePair& pair) noexcept {
    return (std::uint64_t{pair.codePoint} << 32) | pair.selector;
}

} // namespace

void ReadIvsCoverage(Bytes cmapTable, CoverageList& coverage) {
    coverage.Clear();
    Format14Subtable subtable;
    if (!FindFormat14(cmapTable, subtable)) {
        (void)coverage.ResizeExactly(0);
        return;
    }
    const CoverageExtent extent = MeasureCoverage(cmapTable, subtable);
    const std::span<CoveragePair> pairs = coverage.ResizeExactly(extent.pairs);
    CollectCoverage(cmapTable, subtable, extent.records, pairs.data());
    std::sort(pairs.begin(), pairs.end(), [](const CoveragePair& left, const CoveragePair& right) {
        return SortKey(left) < SortKey(right);
    });
}

bool CmapHasIvsSelector(Bytes cmapTable) noexcept {
    Format14Subtable subtable;
    if (!FindFormat14(cmapTable, subtable)) {
        return false;
    }
    for (std::uint32_t index = 0; index < subtable.records.Count(); ++index) {
        if (IsIvsSelector(subtable.records[index].VarSelector())) {
            return true;
        }
    }
    return false;
}

void CoveredSelectors(std::uint32_t base, const CoverageList& coverage, std::u32string& selectors) {
    selectors.clear();
    const std::span<const CoveragePair> pairs = coverage.Pairs();
    auto pair = std::lower_bound(
        pairs.begin(), pairs.end(), base,
        [](const CoveragePair& element, std::uint32_t value) { return element.codePoint < value; });
    for (; pair != pairs.end() && pair->codePoint == base; ++pair) {
        selectors.push_back(static_cast<char32_t>(pair->selector));
    }
}

} // namespace glyphwell
