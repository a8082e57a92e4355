#include "variants/CoverageBuckets.h"

#include "variants/IvsSelector.h"

#include <algorithm>
#include <utility>

namespace glyphwell::coverage {
namespace {

[[nodiscard]] constexpr std::uint64_t SortKey(const CoveragePair& pair) noexcept {
    return (std::uint64_t{pair.codePoint} << 32) | pair.selector;
}

} // namespace

void SortBucket(std::span<CoveragePair> bucket, CoveragePair* spare, std::uint32_t* places,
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
        // Every place first, then every move: on blocks of a few hundred pairs this took half the
        // time of one loop that does both.
        for (std::size_t i = 0; i < bucket.size(); ++i) {
            places[i] = start[digitOf(bucket[i])]++;
        }
        for (std::size_t i = 0; i < bucket.size(); ++i) {
            spare[places[i]] = bucket[i];
        }
        std::copy(spare, spare + bucket.size(), bucket.begin());
    };
    if (!selectorsAscending) {
        pass([](const CoveragePair& pair) { return pair.selector - kFirstIvsSelector; });
    }
    pass([](const CoveragePair& pair) { return pair.codePoint & 0xFFu; });
}

} // namespace glyphwell::coverage
