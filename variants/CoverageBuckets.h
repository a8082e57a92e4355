// The counting sort that puts a font's (code point, selector) pairs in order in linear time,
// whatever the table holds: a first pass counts the pairs of each block of 256 code points (a
// bucket), a second writes every pair straight into its bucket, and each bucket is then sorted on
// its own, where it is small.
#pragma once

#include "variants/CoverageList.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace glyphwell::coverage {

inline constexpr std::uint32_t kLastCodePoint = 0x10FFFF;
inline constexpr std::uint32_t kBlockBits = 8;
inline constexpr std::size_t kBuckets = (kLastCodePoint >> kBlockBits) + 1;
// One count or place per bucket. Counts fit: the pairs of a table are limited far below 2^32.
using BucketCounts = std::array<std::uint32_t, kBuckets>;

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
// register for the same reason. Each write is checked against its bucket's end and the block's:
// the second pass reads the table again, and bytes that are not what the first pass measured
// (a font file changed under a mapping, a fault in the walk) must not take a write past them. A
// pair that finds its bucket full is dropped, and Overflowed tells.
class BucketWriter {
public:
    // next[b] is where bucket b's free places begin, ends[b] where they end; pairs is the block.
    BucketWriter(BucketCounts& next, const BucketCounts& ends,
                 std::span<CoveragePair> pairs) noexcept
        : m_next(next), m_ends(ends), m_pairs(pairs) {}
    BucketWriter(const BucketWriter&) = delete;
    BucketWriter& operator=(const BucketWriter&) = delete;
    ~BucketWriter() { Flush(); }

    void Put(std::uint32_t codePoint, std::uint32_t selector) noexcept {
        const std::uint32_t bucket = BucketOf(codePoint);
        if (bucket != m_bucket) {
            Flush();
            if (bucket >= kBuckets) {
                m_overflowed = true;
                return;
            }
            m_bucket = bucket;
            m_place = m_next[bucket];
            m_end = m_ends[bucket] < m_pairs.size() ? m_ends[bucket]
                                                    : static_cast<std::uint32_t>(m_pairs.size());
        }
        if (m_place >= m_end) {
            m_overflowed = true;
            return;
        }
        m_pairs[m_place++] = {codePoint, selector};
    }

    // True when a pair was dropped because its bucket was full.
    [[nodiscard]] bool Overflowed() const noexcept { return m_overflowed; }

    // Writes the place of the latest bucket back, so that next holds every bucket's free place.
    void Flush() noexcept {
        if (m_bucket < kBuckets) {
            m_next[m_bucket] = m_place;
        }
    }

private:
    BucketCounts& m_next;
    const BucketCounts& m_ends;
    std::span<CoveragePair> m_pairs;
    std::uint32_t m_bucket = kBuckets; // none yet
    std::uint32_t m_place = 0;
    std::uint32_t m_end = 0;
    bool m_overflowed = false;
};

// Sorts one bucket (code points of one block of 256) by code point and then selector: insertion
// when small, otherwise stable counting passes through spare and places (room for the bucket's
// pairs and for as many places), by selector first unless the pairs came in selector order
// already. Selectors must be IVS selectors.
void SortBucket(std::span<CoveragePair> bucket, CoveragePair* spare, std::uint32_t* places,
                bool selectorsAscending) noexcept;

} // namespace glyphwell::coverage
