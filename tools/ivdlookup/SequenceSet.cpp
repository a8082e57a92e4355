/*
 * Builds the set from a sequence table or a coverage list, passing each pair with an IVS selector
 * to Insert, which sets a mask bit or hands the pair to InsertKey. InsertKey and Grow call each
 * other: a full table is doubled and its keys put back through InsertKey. Both stores add to one
 * size, in which a duplicate counts once.
 */
#include "tools/ivdlookup/SequenceSet.h"

#include <utility>

namespace glyphwell::tools {

SequenceSet SequenceSet::FromTable(const IvdSequenceTable& table) {
    SequenceSet set;
    for (const IvdSequenceRecord& record : table.AllRecords()) {
        if (IsIvsSelector(record.key.selector)) {
            set.Insert(record.key.base, record.key.selector);
        }
    }
    return set;
}

SequenceSet SequenceSet::FromCoverage(const CoverageList& coverage) {
    SequenceSet set;
    for (const CoveragePair& pair : coverage.Pairs()) {
        if (IsIvsSelector(pair.selector)) {
            set.Insert(pair.codePoint, pair.selector);
        }
    }
    return set;
}

void SequenceSet::Insert(std::uint32_t base, std::uint32_t selector) {
    // The bound also keeps each key below 0x11000000, so none can equal kEmpty.
    if (base > kLargestBase || !IsIvsSelector(selector)) {
        return; // no text holds it, so no question about it comes
    }
    const std::uint32_t index = selector - kFirstIvsSelector;
    const std::uint32_t offset = base - kFirstMaskBase;
    if (index < 32 && offset < kMaskBases) {
        if (m_masks.empty()) {
            m_masks.assign(kMaskBases, 0);
        }
        const std::uint32_t bit = 1u << index;
        m_size += (m_masks[offset] & bit) == 0 ? 1u : 0u;
        m_masks[offset] |= bit;
        return;
    }
    InsertKey(base, selector);
}

void SequenceSet::InsertKey(std::uint32_t base, std::uint32_t selector) {
    // Growing comes before probing, so an empty slot always ends the search. With 1024 slots, 256
    // keys fit; the next call doubles the table, even for a duplicate.
    if ((m_hashed + 1) * 4 > m_slots.size()) {
        Grow();
    }
    const std::uint32_t key = Key(base, selector);
    for (std::size_t slot = Slot(base, selector);; slot = (slot + 1) & m_mask) {
        if (m_slots[slot] == key) {
            return;
        }
        if (m_slots[slot] == kEmpty) {
            m_slots[slot] = key;
            ++m_hashed;
            ++m_size;
            return;
        }
    }
}

void SequenceSet::Grow() {
    const std::size_t count = m_slots.empty() ? 1024 : m_slots.size() * 2;
    std::vector<std::uint32_t> old =
        std::exchange(m_slots, std::vector<std::uint32_t>(count, kEmpty));
    m_mask = count - 1;
    m_shift = 32;
    for (std::size_t bits = count; bits > 1; bits >>= 1) {
        // Leaves the top bits of the hash as slot number: 1024 slots give a shift of 22, which
        // keeps 10 bits.
        --m_shift;
    }
    m_size -= m_hashed; // counted again as they go back in
    m_hashed = 0;
    for (const std::uint32_t key : old) {
        if (key != kEmpty) {
            // Undoes Key. The old keys fill at most an eighth of the new table, so this never
            // grows it again.
            InsertKey(key >> 8, (key & 0xFF) + kFirstIvsSelector);
        }
    }
}

} // namespace glyphwell::tools
