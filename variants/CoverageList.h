// The variation sequences that a font has glyphs for: pairs (code point, selector), sorted by code
// point and then by selector, in one exclusively owned block. A pair that the font lists twice is
// held twice.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <type_traits>

namespace glyphwell {

// Trivial, so that a block of them is allocated without being cleared first.
struct CoveragePair {
    std::uint32_t codePoint;
    std::uint32_t selector;

    friend constexpr auto operator<=>(const CoveragePair&, const CoveragePair&) = default;
};
static_assert(sizeof(CoveragePair) == 8, "8 bytes a sequence");
static_assert(std::is_trivial_v<CoveragePair>);

class CoverageList {
public:
    CoverageList() noexcept = default;
    CoverageList(const CoverageList&) = delete;
    CoverageList& operator=(const CoverageList&) = delete;
    CoverageList(CoverageList&& other) noexcept;
    CoverageList& operator=(CoverageList&& other) noexcept;
    ~CoverageList() = default;

    [[nodiscard]] std::size_t Count() const noexcept { return m_count; }
    [[nodiscard]] std::size_t Capacity() const noexcept { return m_capacity; }
    [[nodiscard]] bool Empty() const noexcept { return m_count == 0; }
    [[nodiscard]] std::span<const CoveragePair> Pairs() const noexcept {
        return {m_block.get(), m_count};
    }

    // Count 0; the block is kept.
    void Clear() noexcept { m_count = 0; }

    // Makes the list hold exactly count pairs of unspecified value in a block of exactly that
    // capacity (none when count is 0), and returns the block for the caller to fill. The block is
    // reused when its capacity already matches. Throws std::bad_alloc.
    [[nodiscard]] std::span<CoveragePair> ResizeExactly(std::size_t count);

private:
    std::unique_ptr<CoveragePair[]> m_block;
    std::size_t m_count = 0;
    std::size_t m_capacity = 0;
};

} // namespace glyphwell
