// Feeds arbitrary bytes to the sequence file parser through a table and checks what a load
// promises: an error leaves the table empty, a success leaves it sorted, with every text inside
// its pool and no spare capacity.
#include "database/IvdInfoRecordsError.h"
#include "database/IvdSequenceTable.h"
#include "database/SequenceDataLine.h"
#include "database/SequenceFileLines.h"
#include "database/SequenceFileParser.h"
#include "database/SequenceText.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

// Aborting makes the fuzzer keep the input as a crash, and unlike assert it still works with
// NDEBUG defined.
void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Offset 0 holds a null, so a record's text starts at 1 at the earliest, and the closing null ends
// the last text inside the pool. The emptiness test comes first because front and back need at
// least one byte.
void CheckPool(const glyphwell::IvdTextPool& pool) {
    const std::string_view bytes = pool.View();
    Require(!bytes.empty() && bytes.front() == '\0' && bytes.back() == '\0');
    Require(pool.capacity() == pool.size());
}

// The quick path for the usual line form must agree with the general one on every line it takes.
void CheckQuickPathAgrees(std::string_view bytes) {
    using namespace glyphwell::sequence_line;
    std::size_t start = 0;
    while (start < bytes.size()) {
        // Without a further LF, find gives npos, which min turns into the input's size; start then
        // ends up one past it and the loop stops.
        const std::size_t lineFeed = std::min(bytes.find('\n', start), bytes.size());
        const std::string_view line = bytes.substr(start, lineFeed - start);
        DataLine quick;
        // Lines the quick path refuses are not compared, since it need not take every valid line.
        if (ParseCanonicalDataLine(line, quick)) {
            DataLine general;
            Require(ParseDataLine(line, general));
            Require(general.key == quick.key && general.collection == quick.collection &&
                    general.sequenceId == quick.sequenceId);
        }
        start = lineFeed + 1;
    }
}

// The line reader gives the lines that a plain search for each LF gives.
void CheckLinesAgree(std::string_view bytes) {
    glyphwell::sequence_line::LineReader reader(bytes);
    std::size_t start = 0;
    std::string_view line;
    while (start < bytes.size()) {
        const std::size_t lineFeed = std::min(bytes.find('\n', start), bytes.size());
        std::string_view expected = bytes.substr(start, lineFeed - start);
        // A CR is dropped only before an LF: "a\r\nb\r" gives "a" and then "b\r".
        if (lineFeed < bytes.size() && expected.ends_with('\r')) {
            expected.remove_suffix(1);
        }
        if (start == 0 && expected.starts_with("\xEF\xBB\xBF")) {
            expected.remove_prefix(3);
        }
        // Comparing the data pointers as well requires views into the input at the right place,
        // even for empty lines, where equal content proves nothing.
        Require(reader.Next(line) && line.data() == expected.data() && line == expected);
        start = lineFeed + 1;
    }
    // An input ending in LF has no empty line after it, so the reader must be finished here.
    Require(!reader.Next(line));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace glyphwell;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CheckQuickPathAgrees(bytes);
    CheckLinesAgree(bytes);
    const SequenceFileMeasure measure = MeasureSequenceBytes(bytes);
    IvdSequenceTable table;
    // An exception of another type escapes and ends the run as a failure.
    try {
        table.LoadFromBytes(bytes, GLYPHWELL_WIDE("fuzz"));
    } catch (const IvdInfoRecordsError& error) {
        Require(error.kind == 2 && error.line > 0);
        // The number of LFs plus one is the highest line number there can be: 2 for "a\nb".
        Require(static_cast<std::size_t>(error.line) <=
                static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1);
        Require(!error.MessageText().empty());
        Require(!table.IsLoaded() && table.AllRecords().empty());
        return 0;
    }
    Require(table.IsLoaded());
    const auto& records = table.AllRecords();
    // Both passes agree on which lines are data.
    Require(records.size() == measure.dataLines);
    Require(std::is_sorted(records.begin(), records.end(), IvdSequenceRecordOrder{}));
    Require(records.capacity() == records.size());
    CheckPool(table.CollectionPool());
    CheckPool(table.SequenceIdPool());
    std::size_t checked = 0;
    for (const IvdSequenceRecord& record : records) {
        Require(record.collectionOffset >= 1 &&
                record.collectionOffset < table.CollectionPool().size());
        Require(record.sequenceIdOffset >= 1 &&
                record.sequenceIdOffset < table.SequenceIdPool().size());
        const auto ofBase = table.RecordsOfBase(record.key.base);
        Require(std::find(ofBase.begin(), ofBase.end(), record) != ofBase.end());
        const auto ofKey = table.RecordsOfSequence(record.key);
        Require(std::find(ofKey.begin(), ofKey.end(), record) != ofKey.end());
        // The first 16 records alone get these checks, so the number of calls stays bounded
        // however many records load.
        if (++checked <= 16) {
            const std::u32string selectors = table.SelectorsOf(record.key.base);
            // The predicate stops at a neighbour that is not larger, so a repeated selector fails
            // as well as a wrong order.
            Require(std::adjacent_find(selectors.begin(), selectors.end(),
                                       [](char32_t a, char32_t b) { return a >= b; }) ==
                    selectors.end());
            Require(!FormatSequenceDescription(record.key, table).empty());
        }
    }
    return 0;
}
