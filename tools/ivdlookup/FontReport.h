// How much of each collection of the sequence file a font covers: the counts that `fonts`
// prints for every face with variation sequences.
#pragma once

#include "database/IvdSequenceTable.h"
#include "variants/CoverageList.h"

#include <cstdint>
#include <map>
#include <string>

namespace glyphwell::tools {

struct CollectionCount {
    std::uint64_t covered = 0;    // distinct sequences of the collection that the font has
    std::uint64_t registered = 0; // distinct sequences of the collection
};

struct FontReport {
    std::uint64_t sequences = 0;    // distinct (base, IVS selector) pairs the font lists
    std::uint64_t unregistered = 0; // of those, the ones no collection registers
    std::map<std::string, CollectionCount> collections; // every collection of the table
};

// The registered counts of every collection; the caller holds the table's lock shared.
[[nodiscard]] std::map<std::string, CollectionCount>
CollectionTotals(const IvdSequenceTable& table);

// totals from CollectionTotals, so that the table is walked once for many fonts.
[[nodiscard]] FontReport ReportFont(const CoverageList& coverage, const IvdSequenceTable& table,
                                    const std::map<std::string, CollectionCount>& totals);

} // namespace glyphwell::tools
