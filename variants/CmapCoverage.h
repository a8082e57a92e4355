// Which ideographic variation sequences a font lists in its 'cmap' table (format 14 subtable).
//
// The readers take the table's bytes alone: whoever fetched them (DirectWrite on Windows, a font
// file natively) keeps them alive for the call. Nothing outside the span is ever read, whatever
// the table holds.
#pragma once

#include "variants/CoverageList.h"
#include "variants/OpenTypeBytes.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace glyphwell {

// Pairs listed beyond this many in one table are not read (see ReadIvsCoverage). The whole
// sequence database registers about 40,000 sequences, so no real font comes near.
inline constexpr std::size_t kMaxListedCoveragePairs = std::size_t{1} << 21;

// Replaces the content of coverage with the (code point, IVS selector) pairs that the table
// lists in its default and non-default UVS tables, sorted; capacity == count afterwards.
//
// Faults: the table is read as far as it is sound, one structure at a time. A structure (the
// encoding record array, the format 14 subtable, one UVS table) whose count or offset points
// outside the table, or whose offset points back into the header it was reached from, is skipped
// as a whole and the walk goes on with the next record; pairs read before are kept. Every
// platform 0 / encoding 5 subtable that can be read is followed, in record order, each distinct
// subtable offset once (a record repeated adds nothing). Code points above U+10FFFF are not
// characters and are dropped, including the part of a default UVS range that runs past it. When
// the pairs listed so far would exceed kMaxListedCoveragePairs, the walk stops before the selector
// record that crosses it. Throws std::bad_alloc, leaving the list empty.
//
// Two passes: the first counts, the second writes. The first trusts a non-default UVS table to be
// in code point order, as the format requires, and searches for where each block of 256 code
// points ends instead of reading every mapping. When the second pass finds the counts wrong
// (mappings out of order, or bytes that read differently the second time), both are made again
// with every mapping read; when they still disagree, the list is empty.
void ReadIvsCoverage(opentype::Bytes cmapTable, CoverageList& coverage);

// True when the table has a variation selector record for an IVS selector, in the subtables that
// ReadIvsCoverage reads; their UVS tables are not looked at.
[[nodiscard]] bool CmapHasIvsSelector(opentype::Bytes cmapTable) noexcept;

// Replaces selectors with the selectors of every pair of base in coverage, ascending (twice when
// listed twice). Allocates nothing apart from growing selectors; throws only std::bad_alloc.
void CoveredSelectors(std::uint32_t base, const CoverageList& coverage, std::u32string& selectors);

} // namespace glyphwell
