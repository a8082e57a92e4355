#include "variants/CmapCoverage.h"

#include "variants/CmapRecords.h"
#include "variants/IvsSelector.h"

#include <algorithm>
#include <array>
#include <memory>
#include <span>
#include <utility>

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

// The pairs are put in order in two steps, both linear in the count whatever the table holds: the
// walk writes each pair straight into the bucket of its code point's block of 256 (a counting sort
// on code point >> 8, counted by the first pass), and each bucket is then sorted on its own, where
// it is small.
constexpr std::uint32_t kBlockBits = 8;
constexpr std::size_t kBuckets = (kLastCodePoint >> kBlockBits) + 1;
using BucketCounts = std::array<std::uint32_t, kBuckets>; // counts fit: kMaxListedCoveragePairs
static_assert(kMaxListedCoveragePairs <= 0xFFFFFFFF);

[[nodiscard]] constexpr std::uint32_t BucketOf(std::uint32_t codePoint) noexcept {
    return codePoint >> kBlockBits;
}

// Adds to the bucket counts, keeping the run of the latest bucket in a register: the pairs of a
// table come mostly in code point order, so most pairs fall in the bucket of the one before.
class BucketCounter {
public:
    explicit BucketCounter(BucketCounts& counts) noexcept : m_counts(counts) {}
    BucketCounter(const BucketCounter&) = delete;
    BucketCounter& operator=(const BucketCounter&) = delete;
    ~BucketCounter() { Flush(); }

    void Add(std::uint32_t bucket, std::uint32_t count) noexcept {
        if (bucket != m_bucket) {
            Flush();
            m_bucket = bucket;
        }
        m_run += count;
    }

private:
    void Flush() noexcept {
        if (m_bucket < kBuckets) {
            m_counts[m_bucket] += m_run;
        }
        m_run = 0;
    }

    BucketCounts& m_counts;
    std::uint32_t m_bucket = kBuckets; // none yet
    std::uint32_t m_run = 0;
};

// Writes pairs at the next free place of their bucket, keeping the latest bucket's place in a
// register for the same reason.
class BucketWriter {
public:
    BucketWriter(BucketCounts& next, CoveragePair* pairs) noexcept : m_next(next), m_pairs(pairs) {}
    BucketWriter(const BucketWriter&) = delete;
    BucketWriter& operator=(const BucketWriter&) = delete;
    ~BucketWriter() { Flush(); }

    void Put(std::uint32_t codePoint, std::uint32_t selector) noexcept {
        const std::uint32_t bucket = BucketOf(codePoint);
        if (bucket != m_bucket) {
            Flush();
            m_bucket = bucket;
            m_place = m_next[bucket];
        }
        m_pairs[m_place++] = {codePoint, selector};
    }

private:
    void Flush() noexcept {
        if (m_bucket < kBuckets) {
            m_next[m_bucket] = m_place;
        }
    }

    BucketCounts& m_next;
    CoveragePair* m_pairs;
    std::uint32_t m_bucket = kBuckets; // none yet
    std::uint32_t m_place = 0;
};

struct CoverageExtent {
    std::uint32_t records = 0;             // selector records read, from the first
    std::size_t pairs = 0;                 // pairs they give
    bool selectorsAscending = true;        // the walk gives the pairs in selector order
    std::uint32_t lowest = kLastCodePoint; // the lowest and highest code point of the pairs
    std::uint32_t highest = 0;
};

// First pass: how many selector records fit the budget of listed pairs, how many pairs they give,
// and how many of those fall in each bucket. Each range or mapping visited uses up at least one
// listed pair, so the work is bounded by the budget whatever the table repeats.
[[nodiscard]] CoverageExtent MeasureCoverage(Bytes table, const Format14Subtable& subtable,
                                             BucketCounts& buckets) noexcept {
    CoverageExtent extent{subtable.records.Count(), 0, true};
    std::size_t budget = kMaxListedCoveragePairs;
    std::uint32_t previousSelector = 0;
    BucketCounter counter(buckets);
    VisitIvsRecords(table, subtable, subtable.records.Count(),
                    [&](std::uint32_t index, std::uint32_t selector,
                        RecordArray<UnicodeRange> ranges, RecordArray<UvsMapping> mappings) {
                        std::size_t listed = mappings.Count();
                        for (std::uint32_t i = 0; i < ranges.Count() && listed <= budget; ++i) {
                            listed += ranges[i].AdditionalCount() + 1u;
                        }
                        if (listed > budget) {
                            extent.records = index;
                            return false;
                        }
                        budget -= listed;
                        std::size_t pairs = 0;
                        for (std::uint32_t i = 0; i < ranges.Count(); ++i) {
                            const KeptRange kept = KeptCodePoints(ranges[i]);
                            if (kept.first > kept.last) {
                                continue;
                            }
                            // At most 256 code points: one bucket, or the ends of two neighbours.
                            const std::uint32_t firstBucket = BucketOf(kept.first);
                            const std::uint32_t lastBucket = BucketOf(kept.last);
                            if (firstBucket == lastBucket) {
                                counter.Add(firstBucket, kept.last + 1 - kept.first);
                            } else {
                                const std::uint32_t split = lastBucket << kBlockBits;
                                counter.Add(firstBucket, split - kept.first);
                                counter.Add(lastBucket, kept.last + 1 - split);
                            }
                            pairs += kept.last - kept.first + 1u;
                            extent.lowest = std::min(extent.lowest, kept.first);
                            extent.highest = std::max(extent.highest, kept.last);
                        }
                        for (std::uint32_t i = 0; i < mappings.Count(); ++i) {
                            const std::uint32_t codePoint = mappings[i].UnicodeValue();
                            if (codePoint <= kLastCodePoint) {
                                counter.Add(BucketOf(codePoint), 1);
                                ++pairs;
                                extent.lowest = std::min(extent.lowest, codePoint);
                                extent.highest = std::max(extent.highest, codePoint);
                            }
                        }
                        extent.pairs += pairs;
                        extent.selectorsAscending =
                            extent.selectorsAscending && previousSelector <= selector;
                        previousSelector = selector;
                        return true;
                    });
    return extent;
}

// Second pass: writes the pairs of the measured records, each at the next free place of its
// bucket; next holds where each bucket's free places begin.
void CollectCoverage(Bytes table, const Format14Subtable& subtable, std::uint32_t records,
                     BucketCounts& next, CoveragePair* pairs) noexcept {
    BucketWriter writer(next, pairs);
    VisitIvsRecords(table, subtable, records,
                    [&](std::uint32_t, std::uint32_t selector, RecordArray<UnicodeRange> ranges,
                        RecordArray<UvsMapping> mappings) {
                        for (std::uint32_t i = 0; i < ranges.Count(); ++i) {
                            const KeptRange kept = KeptCodePoints(ranges[i]);
                            // first <= last <= U+10FFFF, so ++codePoint cannot wrap.
                            for (std::uint32_t codePoint = kept.first; codePoint <= kept.last;
                                 ++codePoint) {
                                writer.Put(codePoint, selector);
                            }
                        }
                        for (std::uint32_t i = 0; i < mappings.Count(); ++i) {
                            const std::uint32_t codePoint = mappings[i].UnicodeValue();
                            if (codePoint <= kLastCodePoint) {
                                writer.Put(codePoint, selector);
                            }
                        }
                        return true;
                    });
}

[[nodiscard]] constexpr std::uint64_t SortKey(const CoveragePair& pair) noexcept {
    return (std::uint64_t{pair.codePoint} << 32) | pair.selector;
}

// Sorts one bucket (code points of one block of 256) by code point and then selector: insertion
// when small, otherwise stable counting passes through spare, by selector first unless the pairs
// came in selector order already.
void SortBucket(std::span<CoveragePair> bucket, CoveragePair* spare,
                bool selectorsAscending) noexcept {
    constexpr std::size_t kInsertionLimit = 24;
    if (bucket.size() <= kInsertionLimit) {
        for (std::size_t i = 1; i < bucket.size(); ++i) {
            const CoveragePair pair = bucket[i];
            std::size_t j = i;
            for (; j > 0 && SortKey(pair) < SortKey(bucket[j - 1]); --j) {
                bucket[j] = bucket[j - 1];
            }
            bucket[j] = pair;
        }
        return;
    }
    // Selector offsets are below 240 and the low code point bits below 256.
    const auto pass = [&](auto digitOf) {
        std::array<std::uint32_t, 256> start{};
        for (const CoveragePair& pair : bucket) {
            ++start[digitOf(pair)];
        }
        std::uint32_t next = 0;
        for (std::uint32_t& count : start) {
            next += std::exchange(count, next);
        }
        for (const CoveragePair& pair : bucket) {
            spare[start[digitOf(pair)]++] = pair;
        }
        std::copy(spare, spare + bucket.size(), bucket.begin());
    };
    if (!selectorsAscending) {
        pass([](const CoveragePair& pair) { return pair.selector - kFirstIvsSelector; });
    }
    pass([](const CoveragePair& pair) { return pair.codePoint & 0xFFu; });
}

} // namespace

void ReadIvsCoverage(Bytes cmapTable, CoverageList& coverage) {
    coverage.Clear();
    Format14Subtable subtable;
    BucketCounts buckets{};
    const CoverageExtent extent = FindFormat14(cmapTable, subtable)
                                      ? MeasureCoverage(cmapTable, subtable, buckets)
                                      : CoverageExtent{};
    if (extent.pairs == 0) {
        (void)coverage.ResizeExactly(0); // frees the block
        return;
    }
    // Only the buckets from the lowest code point's to the highest's hold pairs. Their counts
    // become starts; after the walk each is its bucket's end.
    const std::span<std::uint32_t> used(buckets.data() + BucketOf(extent.lowest),
                                        BucketOf(extent.highest) + 1 - BucketOf(extent.lowest));
    std::uint32_t largest = 0;
    std::uint32_t next = 0;
    for (std::uint32_t& count : used) {
        largest = std::max(largest, count);
        next += std::exchange(count, next);
    }
    // Both blocks are made before anything is written, so a failure leaves the list empty; what
    // follows does not throw.
    const std::unique_ptr<CoveragePair[]> spare =
        std::make_unique_for_overwrite<CoveragePair[]>(largest);
    const std::span<CoveragePair> pairs = coverage.ResizeExactly(extent.pairs);
    CollectCoverage(cmapTable, subtable, extent.records, buckets, pairs.data());
    std::uint32_t begin = 0;
    for (const std::uint32_t end : used) {
        SortBucket(pairs.subspan(begin, end - begin), spare.get(), extent.selectorsAscending);
        begin = end;
    }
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
