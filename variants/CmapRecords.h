// The parts of an OpenType 'cmap' table that the variation sequence readers use, one small view
// per record. A view reads big-endian fields at fixed offsets from its first byte; its size is
// pinned in kSize, and whoever makes a view has checked that kSize bytes lie inside the table.
//
// 'cmap' table
//   +0   uint16          version               0; any other version is not read
//   +2   uint16          numTables             encoding records that follow
//   +4   EncodingRecord  [numTables]           8 bytes each
//
// Format 14 subtable (Unicode Variation Sequences), at subtableOffset from the table start
//   +0   uint16          format                14; not checked, the subtable is read as format 14
//   +2   uint32          length                not used
//   +6   uint32          numVarSelectorRecords
//   +10  VariationSelectorRecord [numVarSelectorRecords]   11 bytes each
//
// Default UVS table, at defaultUVSOffset from the subtable start (0 = none)
//   +0   uint32          numUnicodeValueRanges
//   +4   UnicodeRange    [numUnicodeValueRanges]           4 bytes each
//
// Non-default UVS table, at nonDefaultUVSOffset from the subtable start (0 = none)
//   +0   uint32          numUVSMappings
//   +4   UVSMapping      [numUVSMappings]                  5 bytes each
//
// The subtables that map single characters to glyphs are in CmapMappingRecords.h.
#pragma once

#include "variants/OpenTypeBytes.h"

#include <cstddef>
#include <cstdint>

namespace glyphwell::cmap {

using opentype::ReadU16;
using opentype::ReadU24;
using opentype::ReadU32;

// The fixed part of the 'cmap' table.
class CmapHeader {
public:
    static constexpr std::size_t kSize = 4;
    explicit CmapHeader(const std::uint8_t* bytes) noexcept : m_bytes(bytes) {}

    [[nodiscard]] std::uint16_t Version() const noexcept { return ReadU16(m_bytes + 0); }
    [[nodiscard]] std::uint16_t NumTables() const noexcept { return ReadU16(m_bytes + 2); }

private:
    const std::uint8_t* m_bytes;
};
static_assert(2 + 2 == CmapHeader::kSize);

// +0 uint16 platformID, +2 uint16 encodingID, +4 Offset32 subtableOffset (from the table start).
class EncodingRecord {
public:
    static constexpr std::size_t kSize = 8;
    explicit EncodingRecord(const std::uint8_t* bytes) noexcept : m_bytes(bytes) {}

    [[nodiscard]] std::uint16_t PlatformId() const noexcept { return ReadU16(m_bytes + 0); }
    [[nodiscard]] std::uint16_t EncodingId() const noexcept { return ReadU16(m_bytes + 2); }
    [[nodiscard]] std::uint32_t SubtableOffset() const noexcept { return ReadU32(m_bytes + 4); }

private:
    const std::uint8_t* m_bytes;
};
static_assert(4 + 4 == EncodingRecord::kSize);

// The one encoding that carries variation sequences: Unicode platform, encoding 5.
inline constexpr std::uint16_t kUnicodePlatform = 0;
inline constexpr std::uint16_t kVariationSequencesEncoding = 5;

// The fixed part of a format 14 subtable.
class Format14Header {
public:
    static constexpr std::size_t kSize = 10;
    explicit Format14Header(const std::uint8_t* bytes) noexcept : m_bytes(bytes) {}

    [[nodiscard]] std::uint32_t NumVarSelectorRecords() const noexcept {
        return ReadU32(m_bytes + 6);
    }

private:
    const std::uint8_t* m_bytes;
};
static_assert(6 + 4 == Format14Header::kSize);

// +0 uint24 varSelector, +3 Offset32 defaultUVSOffset, +7 Offset32 nonDefaultUVSOffset; both
// offsets from the subtable start, 0 when the table is absent.
class VariationSelectorRecord {
public:
    static constexpr std::size_t kSize = 11;
    explicit VariationSelectorRecord(const std::uint8_t* bytes) noexcept : m_bytes(bytes) {}

    [[nodiscard]] std::uint32_t VarSelector() const noexcept { return ReadU24(m_bytes + 0); }
    [[nodiscard]] std::uint32_t DefaultUvsOffset() const noexcept { return ReadU32(m_bytes + 3); }
    [[nodiscard]] std::uint32_t NonDefaultUvsOffset() const noexcept {
        return ReadU32(m_bytes + 7);
    }

private:
    const std::uint8_t* m_bytes;
};
static_assert(7 + 4 == VariationSelectorRecord::kSize);

// The count that opens a default or a non-default UVS table.
class UvsTableHeader {
public:
    static constexpr std::size_t kSize = 4;
    explicit UvsTableHeader(const std::uint8_t* bytes) noexcept : m_bytes(bytes) {}

    [[nodiscard]] std::uint32_t Count() const noexcept { return ReadU32(m_bytes + 0); }

private:
    const std::uint8_t* m_bytes;
};

// Default UVS range: +0 uint24 startUnicodeValue, +3 uint8 additionalCount. It covers start
// through start + additionalCount, both ends included.
class UnicodeRange {
public:
    static constexpr std::size_t kSize = 4;
    explicit UnicodeRange(const std::uint8_t* bytes) noexcept : m_bytes(bytes) {}

    // One four-byte read: the walk reads this field for every range.
    [[nodiscard]] std::uint32_t Start() const noexcept { return ReadU32(m_bytes + 0) >> 8; }
    [[nodiscard]] std::uint32_t AdditionalCount() const noexcept { return m_bytes[3]; }

private:
    const std::uint8_t* m_bytes;
};
static_assert(3 + 1 == UnicodeRange::kSize);

// Non-default UVS mapping: +0 uint24 unicodeValue, +3 uint16 glyphID (the coverage readers do
// not use it; the glyph lookup does).
class UvsMapping {
public:
    static constexpr std::size_t kSize = 5;
    explicit UvsMapping(const std::uint8_t* bytes) noexcept : m_bytes(bytes) {}

    // One four-byte read (the glyph id follows in the record): the walk reads this field for
    // every mapping.
    [[nodiscard]] std::uint32_t UnicodeValue() const noexcept { return ReadU32(m_bytes + 0) >> 8; }
    [[nodiscard]] std::uint16_t GlyphId() const noexcept { return ReadU16(m_bytes + 3); }

private:
    const std::uint8_t* m_bytes;
};
static_assert(3 + 2 == UvsMapping::kSize);

} // namespace glyphwell::cmap
