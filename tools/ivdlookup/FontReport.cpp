/*
 * Counts, for each collection, the sequences it registers and how many of them a font covers.
 * CollectionTotals walks the whole table; ReportFont starts from a copy of that result and looks
 * up just the font's own pairs. Both take the names from DistinctCollections, so a sequence counts
 * once per collection on either side.
 */
#include "tools/ivdlookup/FontReport.h"

#include "variants/IvsSelector.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace glyphwell::tools {

namespace {

// The distinct collection names of records of one key (a collection may register it twice).
std::vector<std::string_view> DistinctCollections(std::span<const IvdSequenceRecord> records,
                                                  const IvdSequenceTable& table) {
    std::vector<std::string_view> names;
    for (const IvdSequenceRecord& record : records) {
        const std::string_view name = table.CollectionName(record);
        if (std::find(names.begin(), names.end(), name) == names.end()) {
            names.push_back(name);
        }
    }
    return names;
}

} // namespace

std::map<std::string, CollectionCount> CollectionTotals(const IvdSequenceTable& table) {
    std::map<std::string, CollectionCount> totals;
    const auto& records = table.AllRecords();
    // Each run of neighbouring records with equal keys is taken as one sequence, so the table must
    // keep the records of a key together; a key split over two runs would count twice.
    for (auto run = records.begin(); run != records.end();) {
        const auto runEnd = std::find_if(
            run, records.end(), [&](const IvdSequenceRecord& r) { return r.key != run->key; });
        if (IsIvsSelector(run->key.selector)) {
            const std::span<const IvdSequenceRecord> same(&*run,
                                                          static_cast<std::size_t>(runEnd - run));
            // Three records of one key, two in collection A and one in B, add 1 to A and 1 to B.
            for (const std::string_view name : DistinctCollections(same, table)) {
                ++totals[std::string(name)].registered;
            }
        }
        run = runEnd;
    }
    return totals;
}

FontReport ReportFont(const CoverageList& coverage, const IvdSequenceTable& table,
                      const std::map<std::string, CollectionCount>& totals) {
    FontReport report;
    report.collections = totals;
    // The copy keeps the collections this font has nothing of, so they are reported with covered
    // 0.
    for (auto& entry : report.collections) {
        entry.second.covered = 0;
    }
    const auto pairs = coverage.Pairs();
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        // Looks at the pair just before, so it relies on Pairs() giving equal pairs side by side.
        if (i > 0 && pairs[i] == pairs[i - 1]) {
            continue; // listed in both UVS tables
        }
        ++report.sequences;
        const auto records = table.RecordsOfSequence({pairs[i].codePoint, pairs[i].selector});
        if (records.empty()) {
            ++report.unregistered;
            continue;
        }
        // A pair that two collections register counts in both, so the covered counts can add up to
        // more than sequences.
        for (const std::string_view name : DistinctCollections(records, table)) {
            ++report.collections[std::string(name)].covered;
        }
    }
    return report;
}

} // namespace glyphwell::tools
