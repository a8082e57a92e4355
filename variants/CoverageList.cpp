#include "variants/CoverageList.h"

#include <utility>

namespace glyphwell {

CoverageList::CoverageList(CoverageList&& other) noexcept
    : m_block(std::move(other.m_block)), m_count(std::exchange(other.m_count, 0)),
      m_capacity(std::exchange(other.m_capacity, 0)) {}

CoverageList& CoverageList::operator=(CoverageList&& other) noexcept {
    if (this != &other) {
        m_block = std::move(other.m_block);
        m_count = std::exchange(other.m_count, 0);
        m_capacity = std::exchange(other.m_capacity, 0);
    }
    return *this;
}

std::span<CoveragePair> CoverageList::ResizeExactly(std::size_t count) {
    if (count != m_capacity) {
        // The new block is made before the old one goes, so a failure leaves the list as it was.
        std::unique_ptr<CoveragePair[]> block;
        if (count != 0) {
            block = std::make_unique_for_overwrite<CoveragePair[]>(count);
        }
        m_block = std::move(block);
        m_capacity = count;
    }
    m_count = count;
    return {m_block.get(), m_count};
}

} // namespace glyphwell
