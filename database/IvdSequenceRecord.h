// One registered variation sequence as the table keeps it: the key and where its two texts lie in
// the table's text pools.
#pragma once

#include "portable/LargeBlocks.h"

#include <boost/container/vector.hpp>

#include <compare>
#include <cstdint>

namespace glyphwell {

// A base character and its variation selector; selector 0 when the sequence has none. Ordered by
// base, then selector, both unsigned.
struct IvdSequenceKey {
    std::uint32_t base = 0;
    std::uint32_t selector = 0;

    friend constexpr auto operator<=>(const IvdSequenceKey&, const IvdSequenceKey&) = default;
};

struct IvdSequenceRecord {
    IvdSequenceKey key;
    std::uint64_t collectionOffset = 0; // first byte of the collection name in the collection pool
    std::uint64_t sequenceIdOffset = 0; // first byte of the identifier in the identifier pool

    friend constexpr bool operator==(const IvdSequenceRecord&, const IvdSequenceRecord&) = default;
};

// The key as one number with the same order: base in the high half, selector in the low.
constexpr std::uint64_t Packed(const IvdSequenceKey& key) noexcept {
    return static_cast<std::uint64_t>(key.base) << 32 | key.selector;
}

// Orders records by key alone, so that records of equal key keep the order they came in.
struct IvdSequenceRecordOrder {
    constexpr bool operator()(const IvdSequenceRecord& left,
                              const IvdSequenceRecord& right) const noexcept {
        return Packed(left.key) < Packed(right.key);
    }
};

// The contiguous record array: the sequence type of the table's sorted container, so that a parsed
// array becomes the table's content without a copy. A real file's records take whole pages of
// their own, given back to the system when a reload frees them.
using IvdSequenceRecordArray =
    boost::container::vector<IvdSequenceRecord, LargeBlockAllocator<IvdSequenceRecord>>;

} // namespace glyphwell
