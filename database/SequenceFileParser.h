// Reads a sequence file in the format of the Ideographic Variation Database (IVD_Sequences.txt)
// into records sorted by key and two text pools.
//
// The first bad data line ends the parse with an error: no line is skipped as faulty, because a
// table that silently lacks sequences would look complete to the user.
#pragma once

#include "database/IvdInfoRecordsError.h"
#include "database/IvdSequenceRecord.h"
#include "database/IvdTextPool.h"
#include "portable/WideString.h"

#include <cstddef>
#include <string_view>

namespace glyphwell {

// Reads the file at path and parses it as ParseSequenceBytes does. The outputs are emptied first
// (the pools keep their capacity). Throws IvdInfoRecordsError: kind 0 when nothing exists at the
// path, kind 1 when something does but does not open, kind 2 for a bad line. On a throw the
// outputs hold partial data for the caller to discard.
void ParseSequenceFile(WideStringView path, IvdSequenceRecordArray& records,
                       IvdTextPool& collectionPool, IvdTextPool& sequenceIdPool);

// Parses the bytes of a sequence file already in memory; path only names the file in errors.
// Records come out stably sorted by key; each pool starts with one NUL byte.
void ParseSequenceBytes(std::string_view bytes, WideStringView path,
                        IvdSequenceRecordArray& records, IvdTextPool& collectionPool,
                        IvdTextPool& sequenceIdPool);

// The data lines up to "# EOF" and their total length in bytes: the first pass of the parse.
struct SequenceFileMeasure {
    std::size_t dataLines = 0;
    std::size_t dataBytes = 0;
};
[[nodiscard]] SequenceFileMeasure MeasureSequenceBytes(std::string_view bytes) noexcept;

} // namespace glyphwell
