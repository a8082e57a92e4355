// The 'cmap' subtables that map single characters to glyphs, as the glyph lookup reads them; one
// small view per record, read big-endian at fixed offsets, its size pinned in kSize. Whoever makes
// a view has checked that kSize bytes lie inside the table.
//
// Format 4 subtable (segment mapping to delta values; characters below U+10000)
//   +0   uint16   format                 4
//   +2   uint16   length                 not used: it overflows in large fonts; the table's end
//                                        bounds the reads instead
//   +4   uint16   language               not used
//   +6   uint16   segCountX2             2 × segCount
//   +8   uint16   searchRange, entrySelector, rangeShift (not used)
//   +14  uint16   endCode[segCount]      ascending, the last 0xFFFF
//   +    uint16   reservedPad
//   +    uint16   startCode[segCount]
//   +    int16    idDelta[segCount]
//   +    uint16   idRangeOffset[segCount]   0, or the offset in bytes from this very field to the
//                                           glyph of startCode in glyphIdArray
//   +    uint16   glyphIdArray[]         to the end of the subtable
//
// Format 12 subtable (segmented coverage; every character)
//   +0   uint16   format                 12
//   +2   uint16   reserved
//   +4   uint32   length, +8 uint32 language (not used)
//   +12  uint32   numGroups
//   +16  SequentialMapGroup [numGroups]  12 bytes each, ascending by startCharCode
#pragma once

#include "variants/OpenTypeBytes.h"

#include <cstddef>
#include <cstdint>

namespace glyphwell::cmap {

using opentype::ReadU16;
using opentype::ReadU32;

// The format field that opens every subtable.
class SubtableFormat {
public:
    static constexpr std::size_t kSize = 2;
    explicit SubtableFormat(const std::uint8_t* bytes) noexcept : m_bytes(bytes) {}

    [[nodiscard]] std::uint16_t Format() const noexcept { return ReadU16(m_bytes + 0); }

private:
    const std::uint8_t* m_bytes;
};

// The fixed part of a format 4 subtable, up to its first array.
class Format4Header {
public:
    static constexpr std::size_t kSize = 14;
    explicit Format4Header(const std::uint8_t* bytes) noexcept : m_bytes(bytes) {}

    [[nodiscard]] std::uint16_t SegCount() const noexcept {
        return static_cast<std::uint16_t>(ReadU16(m_bytes + 6) / 2);
    }

private:
    const std::uint8_t* m_bytes;
};
static_assert(6 + 2 + 6 == Format4Header::kSize);

// One uint16 of a format 4 array: endCode, startCode, idDelta (read as int16 modulo 2^16),
// idRangeOffset or glyphIdArray.
class U16Field {
public:
    static constexpr std::size_t kSize = 2;
    explicit U16Field(const std::uint8_t* bytes) noexcept : m_bytes(bytes) {}

    [[nodiscard]] std::uint16_t Value() const noexcept { return ReadU16(m_bytes); }

private:
    const std::uint8_t* m_bytes;
};

// The fixed part of a format 12 subtable.
class Format12Header {
public:
    static constexpr std::size_t kSize = 16;
    explicit Format12Header(const std::uint8_t* bytes) noexcept : m_bytes(bytes) {}

    [[nodiscard]] std::uint32_t NumGroups() const noexcept { return ReadU32(m_bytes + 12); }

private:
    const std::uint8_t* m_bytes;
};
static_assert(12 + 4 == Format12Header::kSize);

// +0 uint32 startCharCode, +4 uint32 endCharCode, +8 uint32 startGlyphID: startCharCode through
// endCharCode map to consecutive glyphs from startGlyphID.
class SequentialMapGroup {
public:
    static constexpr std::size_t kSize = 12;
    explicit SequentialMapGroup(const std::uint8_t* bytes) noexcept : m_bytes(bytes) {}

    [[nodiscard]] std::uint32_t StartCharCode() const noexcept { return ReadU32(m_bytes + 0); }
    [[nodiscard]] std::uint32_t EndCharCode() const noexcept { return ReadU32(m_bytes + 4); }
    [[nodiscard]] std::uint32_t StartGlyphId() const noexcept { return ReadU32(m_bytes + 8); }

private:
    const std::uint8_t* m_bytes;
};
static_assert(4 + 4 + 4 == SequentialMapGroup::kSize);

} // namespace glyphwell::cmap
