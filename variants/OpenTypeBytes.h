// Big-endian reads out of a font table, and the bounds checks that come before them.
//
// A table is a byte span. Every position is checked with FitsAt or ArrayFitsAt before anything is
// read there; the readers themselves do not check. Positions are std::size_t, so an offset read
// from the table (at most 32 bits) added to a start inside the table cannot wrap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace glyphwell::opentype {

using Bytes = std::span<const std::uint8_t>;

[[nodiscard]] constexpr std::uint16_t ReadU16(const std::uint8_t* at) noexcept {
    return static_cast<std::uint16_t>((at[0] << 8) | at[1]);
}
[[nodiscard]] constexpr std::uint32_t ReadU24(const std::uint8_t* at) noexcept {
    return (std::uint32_t{at[0]} << 16) | (std::uint32_t{at[1]} << 8) | std::uint32_t{at[2]};
}
[[nodiscard]] constexpr std::uint32_t ReadU32(const std::uint8_t* at) noexcept {
    return (std::uint32_t{at[0]} << 24) | (std::uint32_t{at[1]} << 16) |
           (std::uint32_t{at[2]} << 8) | std::uint32_t{at[3]};
}

// True when length bytes starting at offset lie inside bytes. Written as a subtraction after the
// first test, so offset + length is never formed and cannot overflow.
[[nodiscard]] constexpr bool FitsAt(Bytes bytes, std::size_t offset, std::size_t length) noexcept {
    return offset <= bytes.size() && length <= bytes.size() - offset;
}

// True when count records of recordSize bytes starting at offset lie inside bytes. The naive
// offset + count * recordSize <= size can overflow (count is read from the table); the division
// cannot.
[[nodiscard]] constexpr bool ArrayFitsAt(Bytes bytes, std::size_t offset, std::uint32_t count,
                                         std::size_t recordSize) noexcept {
    return offset <= bytes.size() && count <= (bytes.size() - offset) / recordSize;
}

// A big-endian tag as the table directory stores it: 'cmap' is 0x636D6170. (DirectWrite's
// DWRITE_MAKE_OPENTYPE_TAG builds the same four letters the other way round, 0x70616D63.)
[[nodiscard]] constexpr std::uint32_t Tag(const char (&letters)[5]) noexcept {
    return (std::uint32_t{static_cast<std::uint8_t>(letters[0])} << 24) |
           (std::uint32_t{static_cast<std::uint8_t>(letters[1])} << 16) |
           (std::uint32_t{static_cast<std::uint8_t>(letters[2])} << 8) |
           std::uint32_t{static_cast<std::uint8_t>(letters[3])};
}

// An array of fixed-size records whose extent was checked with ArrayFitsAt. Record is a view
// type constructed from a pointer to its first byte, with its size in Record::kSize.
template <typename Record>
class RecordArray {
public:
    RecordArray() noexcept = default;
    RecordArray(const std::uint8_t* first, std::uint32_t count) noexcept
        : m_first(first), m_count(count) {}

    [[nodiscard]] std::uint32_t Count() const noexcept { return m_count; }
    // index < Count(); index * kSize lies inside the checked extent, so it cannot overflow.
    [[nodiscard]] Record operator[](std::uint32_t index) const noexcept {
        return Record(m_first + std::size_t{index} * Record::kSize);
    }

private:
    const std::uint8_t* m_first = nullptr;
    std::uint32_t m_count = 0;
};

// The array of count records at offset, or false when it does not lie inside bytes.
template <typename Record>
[[nodiscard]] bool ArrayAt(Bytes bytes, std::size_t offset, std::uint32_t count,
                           RecordArray<Record>& array) noexcept {
    if (!ArrayFitsAt(bytes, offset, count, Record::kSize)) {
        return false;
    }
    array = RecordArray<Record>(bytes.data() + offset, count);
    return true;
}

} // namespace glyphwell::opentype
