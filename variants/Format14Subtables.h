// The format 14 subtables of a 'cmap' table, as the coverage readers and the glyph lookup walk
// them: those of every platform 0 / encoding 5 encoding record, in record order, each distinct
// subtable offset once, and only those whose header and selector records lie inside the table.
#pragma once

#include "variants/CmapRecords.h"
#include "variants/OpenTypeBytes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace glyphwell::cmap {

// One sound format 14 subtable.
struct Format14Subtable {
    std::size_t start = 0;     // from the table start
    std::size_t headerEnd = 0; // from the subtable start: header and selector records
    opentype::RecordArray<VariationSelectorRecord> records;
};

// The sound format 14 subtables that the table's platform 0 / encoding 5 records lead to, in
// record order; a record whose offset an earlier one had already is left out, so a table that
// repeats one record many times is read no more often. None when the version is not 0 or the
// encoding records run past the end. A subtable that points back into the 'cmap' header or the
// encoding records, or does not fit, is skipped. Throws std::bad_alloc.
[[nodiscard]] std::vector<Format14Subtable> DistinctFormat14Subtables(opentype::Bytes table);

// The same walk without leaving repeated offsets out, for when no memory is left to tell them
// apart: calls visit(subtable) for each sound subtable in record order until it returns false.
// False when visit stopped the walk.
template <typename Visit>
bool ForEachFormat14Subtable(opentype::Bytes table, Visit&& visit);

// The records of the UVS table at offset from the subtable start; empty when the offset is 0, when
// it points into the subtable's header or selector records, or when the table's count or records
// run past the end.
template <typename Record>
[[nodiscard]] opentype::RecordArray<Record>
UvsTableAt(opentype::Bytes table, const Format14Subtable& subtable, std::uint32_t offset) noexcept {
    opentype::RecordArray<Record> records;
    if (offset < subtable.headerEnd || !opentype::FitsAt(table, subtable.start, offset)) {
        return records; // offset 0 is below headerEnd too
    }
    const std::size_t at = subtable.start + offset; // inside the table: checked just above
    if (!opentype::FitsAt(table, at, UvsTableHeader::kSize)) {
        return records;
    }
    const UvsTableHeader header(table.data() + at);
    if (!opentype::ArrayAt(table, at + UvsTableHeader::kSize, header.Count(), records)) {
        return {};
    }
    return records;
}

// Reads the subtable of one encoding record; false when it is not a sound format 14 subtable
// (see DistinctFormat14Subtables). encodingsEnd is where the encoding records end.
[[nodiscard]] bool Format14SubtableAt(opentype::Bytes table, std::size_t encodingsEnd,
                                      std::uint32_t offset, Format14Subtable& subtable) noexcept;

// The encoding records of the table, or false when the version is not 0 or they do not fit.
[[nodiscard]] bool EncodingRecordsOf(opentype::Bytes table,
                                     opentype::RecordArray<EncodingRecord>& encodings) noexcept;

[[nodiscard]] inline bool IsVariationSequencesRecord(EncodingRecord encoding) noexcept {
    return encoding.PlatformId() == kUnicodePlatform &&
           encoding.EncodingId() == kVariationSequencesEncoding;
}

template <typename Visit>
bool ForEachFormat14Subtable(opentype::Bytes table, Visit&& visit) {
    opentype::RecordArray<EncodingRecord> encodings;
    if (!EncodingRecordsOf(table, encodings)) {
        return true;
    }
    // Fits in the table, so it cannot overflow.
    const std::size_t encodingsEnd = CmapHeader::kSize + encodings.Count() * EncodingRecord::kSize;
    for (std::uint32_t index = 0; index < encodings.Count(); ++index) {
        const EncodingRecord encoding = encodings[index];
        Format14Subtable subtable;
        if (IsVariationSequencesRecord(encoding) &&
            Format14SubtableAt(table, encodingsEnd, encoding.SubtableOffset(), subtable) &&
            !visit(subtable)) {
            return false;
        }
    }
    return true;
}

} // namespace glyphwell::cmap
