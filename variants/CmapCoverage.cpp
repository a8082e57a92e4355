#include "variants/CmapCoverage.h"

#include "variants/CmapRecords.h"
#include "variants/CoverageBuckets.h"
#include "variants/Format14Subtables.h"
#include "variants/IvsSelector.h"

#include <algorithm>
#include <memory>
#include <new>
#include <span>
#include <utility>
#include <vector>

namespace glyphwell {
namespace {

using cmap::Format14Subtable;
using cmap::UnicodeRange;
using cmap::UvsMapping;
using cmap::UvsTableAt;
using cmap::VariationSelectorRecord;
using coverage::BucketCounter;
using coverage::BucketCounts;
using coverage::BucketOf;
using coverage::BucketWriter;
using coverage::kBlockBits;
using coverage::kLastCodePoint;
using opentype::Bytes;
using opentype::RecordArray;

static_assert(kMaxListedCoveragePairs <= 0xFFFFFFFF, "bucket counts are 32-bit");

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

// Where the walk of the subtables ends: before selector record `record` of subtable `subtable`.
struct WalkEnd {
    std::size_t subtable = 0;
    std::uint32_t record = 0;
};

// Calls visit(selector, ranges, mappings) for each IVS selector record before end, subtable after
// subtable, with empty arrays for absent or unreadable UVS tables, until visit returns false; then
// returns where it stopped (end when it did not).
template <typename Visit>
WalkEnd VisitIvsRecords(Bytes table, std::span<const Format14Subtable> subtables, WalkEnd end,
                        Visit&& visit) {
    for (std::size_t s = 0; s <= end.subtable && s < subtables.size(); ++s) {
        const Format14Subtable& subtable = subtables[s];
        const std::uint32_t limit = s < end.subtable ? subtable.records.Count() : end.record;
        for (std::uint32_t index = 0; index < limit; ++index) {
            const VariationSelectorRecord record = subtable.records[index];
            const std::uint32_t selector = record.VarSelector();
            if (!IsIvsSelector(selector)) {
                continue;
            }
            if (!visit(selector,
                       UvsTableAt<UnicodeRange>(table, subtable, record.DefaultUvsOffset()),
                       UvsTableAt<UvsMapping>(table, subtable, record.NonDefaultUvsOffset()))) {
                return {s, index};
            }
        }
    }
    return end;
}

[[nodiscard]] WalkEnd WholeWalk(std::span<const Format14Subtable> subtables) noexcept {
    return {subtables.size(), 0};
}

struct CoverageExtent {
    WalkEnd end;                           // the records read: those before end
    std::size_t pairs = 0;                 // pairs they give
    bool selectorsAscending = true;        // the walk gives the pairs in selector order
    std::uint32_t lowest = kLastCodePoint; // the lowest and highest code point of the pairs
    std::uint32_t highest = 0;
    bool mappingsLeftUnread = false; // taken to be past U+10FFFF, as the first one read was
};

// Counts the kept code points of one record's ranges into the buckets and the extent; returns how
// many there are.
std::size_t CountRanges(RecordArray<UnicodeRange> ranges, BucketCounts& buckets,
                        CoverageExtent& extent) noexcept {
    std::size_t pairs = 0;
    BucketCounter counter(buckets);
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
    return pairs;
}

// The same for one record's mappings.
std::size_t CountMappings(RecordArray<UvsMapping> mappings, BucketCounts& buckets,
                          CoverageExtent& extent) noexcept {
    std::size_t pairs = 0;
    std::uint32_t lowest = extent.lowest;
    std::uint32_t highest = extent.highest;
    BucketCounter counter(buckets);
    for (std::uint32_t i = 0; i < mappings.Count(); ++i) {
        const std::uint32_t codePoint = mappings[i].UnicodeValue();
        if (codePoint <= kLastCodePoint) {
            counter.Add(BucketOf(codePoint), 1);
            ++pairs;
            lowest = std::min(lowest, codePoint);
            highest = std::max(highest, codePoint);
        }
    }
    extent.lowest = lowest;
    extent.highest = highest;
    return pairs;
}

// The first index from `from` on whose code point is at least limit, or the count, in mappings
// ascending from `from`, as the format requires them; mappings[from] is below limit. A galloping
// search, so that a long run below limit is not read through. (Sizes, so that step cannot wrap.)
[[nodiscard]] std::uint32_t FirstAtLeast(RecordArray<UvsMapping> mappings, std::uint32_t from,
                                         std::uint32_t limit) noexcept {
    const std::size_t count = mappings.Count();
    std::size_t below = from; // its code point is below limit
    std::size_t step = 1;
    while (step < count - below &&
           mappings[static_cast<std::uint32_t>(below + step)].UnicodeValue() < limit) {
        below += step;
        step *= 2;
    }
    // The answer lies in (below, below + length]. Halved by a choice rather than a branch on the
    // values, which would be guessed wrong half the time.
    std::size_t length = std::min(step, count - below);
    while (length > 1) {
        const std::size_t half = length / 2;
        const bool before =
            mappings[static_cast<std::uint32_t>(below + half)].UnicodeValue() < limit;
        below = before ? below + half : below;
        length -= half;
    }
    return static_cast<std::uint32_t>(below + 1);
}

// The same as CountMappings for mappings in ascending order, one bucket at a time: the end of
// each bucket's run is searched for, not reached by reading every mapping. On mappings out of
// order the counts come out wrong, and the second pass, which reads every mapping, finds that.
std::size_t CountMappingsByBucket(RecordArray<UvsMapping> mappings, BucketCounts& buckets,
                                  CoverageExtent& extent) noexcept {
    std::size_t pairs = 0;
    BucketCounter counter(buckets);
    std::uint32_t index = 0;
    while (index < mappings.Count()) {
        const std::uint32_t codePoint = mappings[index].UnicodeValue();
        if (codePoint > kLastCodePoint) {
            extent.mappingsLeftUnread = true; // so are all after it, in order
            break;
        }
        const std::uint32_t bucket = BucketOf(codePoint);
        const std::uint32_t end = FirstAtLeast(mappings, index, (bucket + 1) << kBlockBits);
        counter.Add(bucket, end - index);
        pairs += end - index;
        // The run's last code point is its highest only when they are in order, and the
        // bucket's first must lie between the lowest and the highest whatever the order.
        extent.lowest = std::min(extent.lowest, codePoint);
        extent.highest = std::max({extent.highest, codePoint, mappings[end - 1].UnicodeValue()});
        index = end;
    }
    return pairs;
}

// How the first pass counts the mappings of a record.
enum class MappingCount {
    kByBucket, // searching for the end of each bucket's run, trusting their order
    kEach,     // reading every one
};

// First pass: how many selector records fit the budget of listed pairs, how many pairs they give,
// and how many of those fall in each bucket, the mappings counted as `counting` says. Each range or
// mapping visited uses up at least one listed pair, so the work is bounded by the budget whatever
// the table repeats.
[[nodiscard]] CoverageExtent MeasureCoverage(Bytes table,
                                             std::span<const Format14Subtable> subtables,
                                             MappingCount counting,
                                             BucketCounts& buckets) noexcept {
    CoverageExtent extent;
    std::size_t budget = kMaxListedCoveragePairs;
    std::uint32_t previousSelector = 0;
    extent.end =
        VisitIvsRecords(table, subtables, WholeWalk(subtables),
                        [&](std::uint32_t selector, RecordArray<UnicodeRange> ranges,
                            RecordArray<UvsMapping> mappings) {
                            std::size_t listed = mappings.Count();
                            for (std::uint32_t i = 0; i < ranges.Count() && listed <= budget; ++i) {
                                listed += ranges[i].AdditionalCount() + 1u;
                            }
                            if (listed > budget) {
                                return false;
                            }
                            budget -= listed;
                            extent.pairs += CountRanges(ranges, buckets, extent) +
                                            (counting == MappingCount::kByBucket
                                                 ? CountMappingsByBucket(mappings, buckets, extent)
                                                 : CountMappings(mappings, buckets, extent));
                            extent.selectorsAscending =
                                extent.selectorsAscending && previousSelector <= selector;
                            previousSelector = selector;
                            return true;
                        });
    return extent;
}

// Second pass: writes the pairs of the measured records, each at the next free place of its
// bucket; false when one was dropped.
[[nodiscard]] bool CollectCoverage(Bytes table, std::span<const Format14Subtable> subtables,
                                   WalkEnd end, BucketCounts& next, const BucketCounts& ends,
                                   std::span<CoveragePair> pairs) noexcept {
    bool overflowed = false;
    (void)VisitIvsRecords(table, subtables, end,
                          [&](std::uint32_t selector, RecordArray<UnicodeRange> ranges,
                              RecordArray<UvsMapping> mappings) {
                              BucketWriter writer(next, ends, pairs);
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
                              overflowed = overflowed || writer.Overflowed();
                              return true;
                          });
    return !overflowed;
}

// Both passes and the sort: counts with the first pass, makes the blocks, writes every pair into
// its bucket with the second, and sorts each bucket. False when the second pass disagreed with
// the counts of the first; the list then holds pairs of no use. Throws std::bad_alloc before
// writing anything.
[[nodiscard]] bool BuildCoverage(Bytes table, std::span<const Format14Subtable> subtables,
                                 MappingCount counting, CoverageList& coverage) {
    BucketCounts buckets{};
    const CoverageExtent extent = MeasureCoverage(table, subtables, counting, buckets);
    if (extent.pairs == 0) {
        // No second pass to check the first against: mappings left unread must be read.
        (void)coverage.ResizeExactly(0); // frees the block
        return !extent.mappingsLeftUnread;
    }
    // Only the buckets from the lowest code point's to the highest's hold pairs. Their counts
    // become starts, and ends are kept beside them; after the walk each start has reached its end.
    // Any other bucket ends where it starts, at 0, so that a pair written there is dropped.
    const std::size_t firstUsed = BucketOf(extent.lowest);
    const std::size_t usedCount = BucketOf(extent.highest) + 1 - firstUsed;
    const std::span<std::uint32_t> used(buckets.data() + firstUsed, usedCount);
    BucketCounts ends{};
    std::uint32_t largest = 0;
    std::uint32_t next = 0;
    for (std::size_t i = 0; i < usedCount; ++i) {
        largest = std::max(largest, used[i]);
        next += std::exchange(used[i], next);
        ends[firstUsed + i] = next;
    }
    // The blocks are all made before anything is written.
    const std::unique_ptr<CoveragePair[]> spare =
        std::make_unique_for_overwrite<CoveragePair[]>(largest);
    const std::unique_ptr<std::uint32_t[]> places =
        std::make_unique_for_overwrite<std::uint32_t[]>(largest);
    const std::span<CoveragePair> pairs = coverage.ResizeExactly(extent.pairs);
    if (!CollectCoverage(table, subtables, extent.end, buckets, ends, pairs)) {
        return false;
    }
    for (std::size_t i = 0; i < usedCount; ++i) {
        if (used[i] != ends[firstUsed + i]) {
            return false;
        }
    }
    std::uint32_t begin = 0;
    for (std::size_t i = 0; i < usedCount; ++i) {
        const std::uint32_t end = ends[firstUsed + i];
        coverage::SortBucket(pairs.subspan(begin, end - begin), spare.get(), places.get(),
                             extent.selectorsAscending);
        begin = end;
    }
    return true;
}

[[nodiscard]] bool HasIvsSelectorRecord(const Format14Subtable& subtable) noexcept {
    for (std::uint32_t index = 0; index < subtable.records.Count(); ++index) {
        if (IsIvsSelector(subtable.records[index].VarSelector())) {
            return true;
        }
    }
    return false;
}

} // namespace

void ReadIvsCoverage(Bytes cmapTable, CoverageList& coverage) {
    coverage.Clear();
    const std::vector<Format14Subtable> subtables = cmap::DistinctFormat14Subtables(cmapTable);
    if (BuildCoverage(cmapTable, subtables, MappingCount::kByBucket, coverage)) {
        return;
    }
    // Mappings out of order, or bytes that read differently the second time: counted again, each
    // mapping read. When the passes still disagree (a pair dropped, or a place left unwritten),
    // the list is empty rather than wrong.
    coverage.Clear();
    if (!BuildCoverage(cmapTable, subtables, MappingCount::kEach, coverage)) {
        (void)coverage.ResizeExactly(0);
    }
}

bool CmapHasIvsSelector(Bytes cmapTable) noexcept {
    try {
        const std::vector<Format14Subtable> subtables = cmap::DistinctFormat14Subtables(cmapTable);
        return std::any_of(subtables.begin(), subtables.end(), HasIvsSelectorRecord);
    } catch (const std::bad_alloc&) {
        // The same answer without telling repeated subtables apart, only slower.
        return !cmap::ForEachFormat14Subtable(cmapTable, [](const Format14Subtable& subtable) {
            return !HasIvsSelectorRecord(subtable);
        });
    }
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
