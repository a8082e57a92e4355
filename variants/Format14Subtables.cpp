/*
 * Bounds-checks the encoding records and format 14 subtables of a 'cmap' table and gathers the
 * subtables without repeats. ForEachFormat14Subtable takes the records from the first check,
 * passes each variation sequences record's offset to the second, and DistinctFormat14Subtables
 * collects what that walk visits.
 */
#include "variants/Format14Subtables.h"

#include <algorithm>
#include <numeric>

namespace glyphwell::cmap {

using opentype::ArrayAt;
using opentype::Bytes;
using opentype::FitsAt;
using opentype::RecordArray;

bool EncodingRecordsOf(Bytes table, RecordArray<EncodingRecord>& encodings) noexcept {
    if (!FitsAt(table, 0, CmapHeader::kSize)) {
        return false;
    }
    const CmapHeader header(table.data());
    return header.Version() == 0 &&
           ArrayAt(table, CmapHeader::kSize, header.NumTables(), encodings);
}

bool Format14SubtableAt(Bytes table, std::size_t encodingsEnd, std::uint32_t offset,
                        Format14Subtable& subtable) noexcept {
    const std::size_t start = offset;
    // A start equal to encodingsEnd passes, since the subtable may directly follow the encoding
    // records.
    if (start < encodingsEnd || !FitsAt(table, start, Format14Header::kSize)) {
        return false;
    }
    const Format14Header format14(table.data() + start);
    // start + kSize lies inside the table (just checked), so the sum cannot overflow.
    if (!ArrayAt(table, start + Format14Header::kSize, format14.NumVarSelectorRecords(),
                 subtable.records)) {
        return false;
    }
    subtable.start = start;
    // UvsTableAt rejects offsets below this end; with the standard 10-byte header and 11-byte
    // records, two records give 32.
    subtable.headerEnd =
        Format14Header::kSize + subtable.records.Count() * VariationSelectorRecord::kSize;
    return true;
}

std::vector<Format14Subtable> DistinctFormat14Subtables(Bytes table) {
    std::vector<Format14Subtable> subtables;
    (void)ForEachFormat14Subtable(table, [&](const Format14Subtable& subtable) {
        subtables.push_back(subtable);
        return true;
    });
    if (subtables.size() < 2) {
        return subtables;
    }
    // At most 65,535 records: sort their places by offset, keep the first place of each offset,
    // and put the kept ones back in record order.
    std::vector<std::uint32_t> places(subtables.size());
    std::iota(places.begin(), places.end(), 0u);
    // Stability matters: equal offsets stay in record order, so std::unique below keeps the
    // earliest place.
    std::stable_sort(places.begin(), places.end(), [&](std::uint32_t a, std::uint32_t b) {
        return subtables[a].start < subtables[b].start;
    });
    const auto repeats =
        std::unique(places.begin(), places.end(), [&](std::uint32_t a, std::uint32_t b) {
            return subtables[a].start == subtables[b].start;
        });
    places.erase(repeats, places.end());
    // Starts 40, 20, 40 sort to places 1, 0, 2; dropping 2 leaves 1, 0, and this sort restores 0,
    // 1.
    std::sort(places.begin(), places.end());
    std::vector<Format14Subtable> distinct;
    distinct.reserve(places.size());
    for (const std::uint32_t place : places) {
        distinct.push_back(subtables[place]);
    }
    return distinct;
}

} // namespace glyphwell::cmap
