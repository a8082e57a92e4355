// A set of variation sequences (base, IVS selector) for the checker's one question per sequence:
// is it in? The sequence table and a font's coverage list answer it by bisection; a text of
// millions of sequences asks it millions of times, so the checker builds this hashed copy once.
//
// A key packs the base (at most 21 bits) and the selector's index in U+E0100..U+E01EF (8 bits)
// into 29 bits; open addressing with linear probing over a power-of-two table at most a quarter
// full, where nine keys in ten of the real file sit in their first slot.
// A key's first slot is the hash of its base plus the selector's index, so the sequences of one
// base lie side by side, mostly in one cache line: the checker fetches that line (Prefetch) when
// it meets a character, before it knows whether a selector follows. Over a large text the table
// does not stay in the cache, and the fetch hides most of the wait.
#pragma once

#include "database/IvdSequenceTable.h"
#include "variants/CoverageList.h"
#include "variants/IvsSelector.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace glyphwell::tools {

class SequenceSet {
public:
    SequenceSet() = default;

    // The sequences of the table with an IVS selector (others are never asked for). The caller
    // holds the table's lock shared.
    [[nodiscard]] static SequenceSet FromTable(const IvdSequenceTable& table);
    [[nodiscard]] static SequenceSet FromCoverage(const CoverageList& coverage);

    void Insert(std::uint32_t base, std::uint32_t selector);

    // selector must be an IVS selector. Does not allocate.
    [[nodiscard]] bool Contains(std::uint32_t base, std::uint32_t selector) const noexcept {
        if (m_slots.empty() || base > kLargestBase) {
            return false;
        }
        const std::uint32_t key = Key(base, selector);
        for (std::size_t slot = Slot(base, selector);; slot = (slot + 1) & m_mask) {
            const std::uint32_t held = m_slots[slot];
            if (held == key) {
                return true;
            }
            if (held == kEmpty) {
                return false;
            }
        }
    }

    // Asks the processor to fetch the slots of the base's sequences; no effect on the answers.
    void Prefetch(std::uint32_t base) const noexcept {
#if defined(__GNUC__)
        if (!m_slots.empty()) {
            __builtin_prefetch(m_slots.data() + Slot(base, kFirstIvsSelector));
        }
#else
        (void)base;
#endif
    }

    [[nodiscard]] std::size_t Size() const noexcept {
        return m_size;
    }

private:
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFF;
    static constexpr std::uint32_t kLargestBase = 0x10FFFF;

    [[nodiscard]] static constexpr std::uint32_t Key(std::uint32_t base,
                                                     std::uint32_t selector) noexcept {
        return base << 8 | (selector - kFirstIvsSelector);
    }
    // Fibonacci hashing of the base: the high bits of the product, which every bit reaches.
    [[nodiscard]] std::size_t Slot(std::uint32_t base, std::uint32_t selector) const noexcept {
        return (static_cast<std::size_t>((base * 0x9E3779B1u) >> m_shift) +
                (selector - kFirstIvsSelector)) &
               m_mask;
    }
    void Grow();

    std::vector<std::uint32_t> m_slots;
    std::size_t m_mask = 0;
    unsigned m_shift = 32;
    std::size_t m_size = 0;
};

} // namespace glyphwell::tools
