#include "variants/CmapGlyphLookup.h"

#include "variants/CmapMappingRecords.h"
#include "variants/CmapRecords.h"
#include "variants/Format14Subtables.h"

#include <array>

namespace glyphwell {
namespace {

using cmap::EncodingRecord;
using cmap::Format12Header;
using cmap::Format14Subtable;
using cmap::Format4Header;
using cmap::SequentialMapGroup;
using cmap::SubtableFormat;
using cmap::U16Field;
using cmap::UnicodeRange;
using cmap::UvsMapping;
using cmap::UvsTableAt;
using cmap::VariationSelectorRecord;
using opentype::ArrayAt;
using opentype::ArrayFitsAt;
using opentype::Bytes;
using opentype::FitsAt;
using opentype::ReadU16;
using opentype::RecordArray;

// The Unicode encodings, in the order they are preferred.
struct Encoding {
    std::uint16_t platform;
    std::uint16_t encoding;
};
constexpr std::array<Encoding, 8> kUnicodeEncodings = {{
    {3, 10}, // Windows, full repertoire
    {0, 6},  // Unicode, full repertoire (format 13)
    {0, 4},  // Unicode 2.0, full repertoire
    {3, 1},  // Windows, BMP
    {0, 3},  // Unicode 2.0, BMP
    {0, 2},  // ISO 10646
    {0, 1},  // Unicode 1.1
    {0, 0},  // Unicode 1.0
}};

// The first index in [0, count) for which below(index) is false, when below holds for a prefix.
template <typename Below>
[[nodiscard]] std::uint32_t PartitionPoint(std::uint32_t count, Below&& below) noexcept {
    std::uint32_t first = 0;
    while (count > 0) {
        const std::uint32_t half = count / 2;
        if (below(first + half)) {
            first += half + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    return first;
}

// Format 4 arrays, each segCount uint16 from the subtable start: the four arrays lie after the
// 14-byte header, with the 2-byte reservedPad between the first and the second.
constexpr std::size_t kEndCodeAt = Format4Header::kSize;
[[nodiscard]] constexpr std::size_t StartCodeAt(std::size_t segCount) noexcept {
    return Format4Header::kSize + 2 * segCount + 2;
}
[[nodiscard]] constexpr std::size_t IdDeltaAt(std::size_t segCount) noexcept {
    return StartCodeAt(segCount) + 2 * segCount;
}
[[nodiscard]] constexpr std::size_t IdRangeOffsetAt(std::size_t segCount) noexcept {
    return IdDeltaAt(segCount) + 2 * segCount;
}
[[nodiscard]] constexpr std::size_t GlyphIdArrayAt(std::size_t segCount) noexcept {
    return IdRangeOffsetAt(segCount) + 2 * segCount;
}

// The subtable at offset, when its header and arrays lie inside the table: its format (4 or 12)
// and its count of segments or groups. False for any other format, or one that does not fit.
[[nodiscard]] bool MappingSubtableAt(Bytes table, std::size_t start, std::uint16_t wanted,
                                     std::uint32_t& count) noexcept {
    if (!FitsAt(table, start, SubtableFormat::kSize) ||
        SubtableFormat(table.data() + start).Format() != wanted) {
        return false;
    }
    if (wanted == 4) {
        if (!FitsAt(table, start, Format4Header::kSize)) {
            return false;
        }
        const std::uint16_t segCount = Format4Header(table.data() + start).SegCount();
        // start + 14 lies inside the table, and 8 × 65535 / 2 bytes cannot overflow either.
        if (!FitsAt(table, start, GlyphIdArrayAt(segCount))) {
            return false;
        }
        count = segCount;
        return true;
    }
    if (!FitsAt(table, start, Format12Header::kSize)) {
        return false;
    }
    const std::uint32_t groups = Format12Header(table.data() + start).NumGroups();
    if (!ArrayFitsAt(table, start + Format12Header::kSize, groups, SequentialMapGroup::kSize)) {
        return false;
    }
    count = groups;
    return true;
}

// The record of selector in the subtable, or false. The records are sorted by selector.
[[nodiscard]] bool SelectorRecordOf(const Format14Subtable& subtable, std::uint32_t selector,
                                    VariationSelectorRecord& found) noexcept {
    const RecordArray<VariationSelectorRecord>& records = subtable.records;
    const std::uint32_t at = PartitionPoint(records.Count(), [&](std::uint32_t index) {
        return records[index].VarSelector() < selector;
    });
    if (at == records.Count() || records[at].VarSelector() != selector) {
        return false;
    }
    found = records[at];
    return true;
}

// True when a range of the default UVS table covers base. The ranges are sorted by start.
[[nodiscard]] bool DefaultTableLists(RecordArray<UnicodeRange> ranges,
                                     std::uint32_t base) noexcept {
    const std::uint32_t after = PartitionPoint(
        ranges.Count(), [&](std::uint32_t index) { return ranges[index].Start() <= base; });
    if (after == 0) {
        return false;
    }
    const UnicodeRange range = ranges[after - 1];
    // start is 24 bits and additionalCount 8: the sum cannot overflow.
    return base <= range.Start() + range.AdditionalCount();
}

// The glyph of base in the non-default UVS table, or 0. The mappings are sorted by code point.
[[nodiscard]] std::uint16_t NonDefaultGlyph(RecordArray<UvsMapping> mappings,
                                            std::uint32_t base) noexcept {
    const std::uint32_t at = PartitionPoint(mappings.Count(), [&](std::uint32_t index) {
        return mappings[index].UnicodeValue() < base;
    });
    if (at == mappings.Count() || mappings[at].UnicodeValue() != base) {
        return 0;
    }
    return mappings[at].GlyphId();
}

} // namespace

CmapGlyphLookup::CmapGlyphLookup(Bytes cmapTable) noexcept : m_table(cmapTable) {
    RecordArray<EncodingRecord> encodings;
    if (!cmap::EncodingRecordsOf(cmapTable, encodings)) {
        return;
    }
    // Fits in the table, so it cannot overflow.
    const std::size_t encodingsEnd =
        cmap::CmapHeader::kSize + encodings.Count() * EncodingRecord::kSize;
    for (const std::uint16_t format : {std::uint16_t{12}, std::uint16_t{4}}) {
        for (const Encoding& wanted : kUnicodeEncodings) {
            for (std::uint32_t index = 0; index < encodings.Count(); ++index) {
                const EncodingRecord encoding = encodings[index];
                const std::size_t start = encoding.SubtableOffset();
                std::uint32_t count = 0;
                if (encoding.PlatformId() == wanted.platform &&
                    encoding.EncodingId() == wanted.encoding && start >= encodingsEnd &&
                    MappingSubtableAt(cmapTable, start, format, count)) {
                    m_format = format;
                    m_start = start;
                    m_count = count;
                    return;
                }
            }
        }
    }
}

bool CmapGlyphLookup::NominalGlyph(std::uint32_t codePoint, std::uint16_t& glyph) const noexcept {
    glyph = 0;
    switch (m_format) {
    case 12:
        return Format12Glyph(codePoint, glyph);
    case 4:
        return Format4Glyph(codePoint, glyph);
    default:
        return false;
    }
}

bool CmapGlyphLookup::Format12Glyph(std::uint32_t codePoint, std::uint16_t& glyph) const noexcept {
    const RecordArray<SequentialMapGroup> groups(m_table.data() + m_start + Format12Header::kSize,
                                                 m_count); // checked at construction
    const std::uint32_t after = PartitionPoint(
        m_count, [&](std::uint32_t index) { return groups[index].StartCharCode() <= codePoint; });
    if (after == 0) {
        return false;
    }
    const SequentialMapGroup group = groups[after - 1];
    if (codePoint > group.EndCharCode()) {
        return false;
    }
    // codePoint >= start here; the sum is formed in 64 bits, so it cannot wrap.
    const std::uint64_t id =
        std::uint64_t{group.StartGlyphId()} + (codePoint - group.StartCharCode());
    if (id == 0 || id > 0xFFFF) {
        return false;
    }
    glyph = static_cast<std::uint16_t>(id);
    return true;
}

bool CmapGlyphLookup::Format4Glyph(std::uint32_t codePoint, std::uint16_t& glyph) const noexcept {
    if (codePoint > 0xFFFF) {
        return false;
    }
    // The arrays were checked at construction to lie inside the table.
    const std::uint8_t* subtable = m_table.data() + m_start;
    const std::size_t segCount = m_count;
    const RecordArray<U16Field> endCodes(subtable + kEndCodeAt, m_count);
    const std::uint32_t segment = PartitionPoint(
        m_count, [&](std::uint32_t index) { return endCodes[index].Value() < codePoint; });
    if (segment == m_count) {
        return false;
    }
    const std::uint16_t startCode = ReadU16(subtable + StartCodeAt(segCount) + 2 * segment);
    if (codePoint < startCode) {
        return false;
    }
    const std::uint16_t idDelta = ReadU16(subtable + IdDeltaAt(segCount) + 2 * segment);
    const std::size_t rangeOffsetAt = IdRangeOffsetAt(segCount) + 2 * std::size_t{segment};
    const std::uint16_t idRangeOffset = ReadU16(subtable + rangeOffsetAt);
    std::uint32_t id = codePoint;
    if (idRangeOffset != 0) {
        // The offset counts from the idRangeOffset field itself, in whole glyph ids (an odd
        // offset is rounded down); it must lead into glyphIdArray, not back into the arrays
        // before it. All terms are small: no overflow.
        const std::size_t at = rangeOffsetAt + (idRangeOffset & ~std::size_t{1}) +
                               2 * std::size_t{codePoint - startCode};
        if (at < GlyphIdArrayAt(segCount) || !FitsAt(m_table, m_start + at, 2)) {
            return false;
        }
        id = ReadU16(subtable + at);
        if (id == 0) {
            return false;
        }
    }
    // idDelta is added modulo 65536: U+FFFF's sentinel segment (delta 1) lands on glyph 0.
    glyph = static_cast<std::uint16_t>(id + idDelta);
    return glyph != 0;
}

// 0 while no subtable lists the sequence; kUseDefault when one lists it as the base's glyph.
constexpr std::uint32_t kUseDefault = 0x10000;

std::uint32_t CmapGlyphLookup::SubtableGlyph(const Format14Subtable& subtable, std::uint32_t base,
                                             std::uint32_t selector, bool& listed) const noexcept {
    listed = false;
    VariationSelectorRecord record(nullptr);
    if (!SelectorRecordOf(subtable, selector, record)) {
        return 0;
    }
    if (DefaultTableLists(UvsTableAt<UnicodeRange>(m_table, subtable, record.DefaultUvsOffset()),
                          base)) {
        listed = true;
        return kUseDefault;
    }
    const std::uint32_t found = NonDefaultGlyph(
        UvsTableAt<UvsMapping>(m_table, subtable, record.NonDefaultUvsOffset()), base);
    listed = found != 0;
    return found;
}

bool CmapGlyphLookup::VariationGlyph(std::uint32_t base, std::uint32_t selector,
                                     std::uint16_t& glyph) const noexcept {
    glyph = 0;
    if (selector == 0) {
        return NominalGlyph(base, glyph);
    }
    std::uint32_t found = 0;
    // A table that repeats one subtable many times asks it as often; each time is a few binary
    // searches, and the answer is the same.
    (void)cmap::ForEachFormat14Subtable(m_table, [&](const Format14Subtable& subtable) {
        bool listed = false;
        found = SubtableGlyph(subtable, base, selector, listed);
        return !listed;
    });
    if (found == kUseDefault) {
        return NominalGlyph(base, glyph);
    }
    glyph = static_cast<std::uint16_t>(found);
    return found != 0;
}

bool CmapGlyphLookup::VariationGlyph(std::uint32_t base, std::uint32_t selector,
                                     std::span<const Format14Subtable> subtables,
                                     std::uint16_t& glyph) const noexcept {
    glyph = 0;
    if (selector == 0) {
        return NominalGlyph(base, glyph);
    }
    std::uint32_t found = 0;
    for (const Format14Subtable& subtable : subtables) {
        bool listed = false;
        found = SubtableGlyph(subtable, base, selector, listed);
        if (listed) {
            break;
        }
    }
    if (found == kUseDefault) {
        return NominalGlyph(base, glyph);
    }
    glyph = static_cast<std::uint16_t>(found);
    return found != 0;
}

} // namespace glyphwell
