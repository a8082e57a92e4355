// A set of variation sequences (base, IVS selector) for the checker's one question per sequence:
// is it in? The sequence table and a font's coverage list answer it by bisection; a text of
// millions of sequences asks it millions of times, so the checker builds this copy once.
//
// Nine sequences in ten of the real file have a base in CJK Extension A or the URO block
// (U+3400..U+9FFF) and one of the first 32 selectors: those are bits of one 32-bit mask per base,
// an array of 108 KiB indexed by the base, which stays in the processor's cache while a large
// text streams past. Every other sequence is a key of a hash table: the base (at most 21 bits)
// and the selector's index (8 bits) packed into 29 bits, open addressing with linear probing over
// a power-of-two table at most a quarter full, a key's first slot the hash of its base plus the
// selector's index.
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
        const std::uint32_t index = selector - kFirstIvsSelector;
        const std::uint32_t offset = base - kFirstMaskBase; // wraps for bases below
        if (index < 32 && offset < kMaskBases) {
            return offset < m_masks.size() && (m_masks[offset] >> index & 1u) != 0;
        }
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

    [[nodiscard]] std::size_t Size() const noexcept { return m_size; }

private:
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFF;
    static constexpr std::uint32_t kLargestBase = 0x10FFFF;
    static constexpr std::uint32_t kFirstMaskBase = 0x3400;
    static constexpr std::uint32_t kMaskBases = 0xA000 - kFirstMaskBase;

    [[nodiscard]] static constexpr std::uint32_t Key(std::uint32_t base,
                                                     std::uint32_t selector) noexcept {
        return base << 8 | (selector - kFirstIvsSelector);
    }
    void InsertKey(std::uint32_t base, std::uint32_t selector);
    // Fibonacci hashing of the base: the high bits of the product, which every bit reaches.
    [[nodiscard]] std::size_t Slot(std::uint32_t base, std::uint32_t selector) const noexcept {
        return (static_cast<std::size_t>((base * 0x9E3779B1u) >> m_shift) +
                (selector - kFirstIvsSelector)) &
               m_mask;
    }
    void Grow();

    std::vector<std::uint32_t> m_masks; // empty until a sequence goes there
    std::vector<std::uint32_t> m_slots;
    std::size_t m_mask = 0;
    unsigned m_shift = 32;
    std::size_t m_hashed = 0; // keys in m_slots
    std::size_t m_size = 0;   // all sequences
};

} // namespace glyphwell::tools
