#include "database/SequenceFileParser.h"

#include "database/SequenceDataLine.h"
#include "database/SequenceFileLines.h"
#include "portable/FileContents.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

namespace glyphwell {

namespace {

using namespace sequence_line;

constexpr std::string_view kEndOfData = "# EOF";

enum class LineClass { Skipped, EndOfData, Data };

LineClass Classify(std::string_view line) noexcept {
    if (line.empty()) {
        return LineClass::Skipped;
    }
    if (line.front() == '#') {
        return line == kEndOfData ? LineClass::EndOfData : LineClass::Skipped;
    }
    // Everything else is data, even " # note" or a line of white space, which then fails.
    return LineClass::Data;
}

std::int32_t ReportedLineNumber(std::uint64_t lineNumber) noexcept {
    constexpr auto kLargest = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
    return static_cast<std::int32_t>(std::min(lineNumber, kLargest));
}

} // namespace

SequenceFileMeasure MeasureSequenceBytes(std::string_view bytes) noexcept {
    SequenceFileMeasure measure;
    LineReader reader(bytes);
    std::string_view line;
    while (reader.Next(line)) {
        const LineClass lineClass = Classify(line);
        if (lineClass == LineClass::EndOfData) {
            break;
        }
        if (lineClass == LineClass::Data) {
            ++measure.dataLines;
            measure.dataBytes += line.size();
        }
    }
    return measure;
}

void ParseSequenceBytes(std::string_view bytes, WideStringView path,
                        IvdSequenceRecordArray& records, IvdTextPool& collectionPool,
                        IvdTextPool& sequenceIdPool) {
    records.clear();
    collectionPool.clear();
    sequenceIdPool.clear();
    // The first pass sizes the containers; empty pools get s - 9n bytes (lines carry about nine
    // bytes of code points and separators each). Pools that kept the storage of an earlier load
    // fill that first and grow only when this file needs more: the bound is several times what
    // either pool takes.
    const SequenceFileMeasure measure = MeasureSequenceBytes(bytes);
    records.reserve(measure.dataLines);
    const double poolBytes = static_cast<double>(measure.dataBytes) -
                             0.75 * (12.0 * static_cast<double>(measure.dataLines));
    if (poolBytes > 0 && collectionPool.capacity() == 0 && sequenceIdPool.capacity() == 0) {
        const auto reserved = static_cast<std::size_t>(poolBytes);
        collectionPool.reserve(reserved);
        sequenceIdPool.reserve(reserved);
    }
    collectionPool.Append({});
    sequenceIdPool.Append({});

    LineReader reader(bytes);
    std::string_view line;
    std::uint64_t lineNumber = 0; // physical: every line counts, whatever its class
    while (reader.Next(line)) {
        ++lineNumber;
        const LineClass lineClass = Classify(line);
        if (lineClass == LineClass::EndOfData) {
            break;
        }
        if (lineClass == LineClass::Skipped) {
            continue;
        }
        // Most lines take the quick path; ParseDataLine is the rule for all.
        DataLine parsed;
        if (!ParseCanonicalDataLine(line, parsed) && !ParseDataLine(line, parsed)) {
            throw IvdInfoRecordsError(path, ReportedLineNumber(lineNumber));
        }
        records.push_back(
            IvdSequenceRecord{parsed.key, collectionPool.size(), sequenceIdPool.size()});
        collectionPool.Append(parsed.collection);
        sequenceIdPool.Append(parsed.sequenceId);
    }

    // The published file is already in order; the check spares the sort then.
    if (!std::is_sorted(records.begin(), records.end(), IvdSequenceRecordOrder{})) {
        std::stable_sort(records.begin(), records.end(), IvdSequenceRecordOrder{});
    }
}

void ParseSequenceFile(WideStringView path, IvdSequenceRecordArray& records,
                       IvdTextPool& collectionPool, IvdTextPool& sequenceIdPool) {
    // The whole file is read once; both passes run over these bytes.
    FileContents file;
    switch (file.Read(path)) {
    case FileReadResult::Read:
        break;
    case FileReadResult::NotFound:
        throw IvdInfoRecordsError(IvdInfoRecordsError::kNotFound,
                                  IvdInfoRecordsError::kNotFoundText, path);
    case FileReadResult::CannotOpen:
        throw IvdInfoRecordsError(IvdInfoRecordsError::kOpenFailed,
                                  IvdInfoRecordsError::kOpenFailedText, path);
    }
    ParseSequenceBytes(file.Bytes(), path, records, collectionPool, sequenceIdPool);
}

} // namespace glyphwell
