// The content of a sequence table as plain rows, for comparing with what a test expects.
#pragma once

#include "database/IvdSequenceTable.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace glyphwell::test {

// Copies a table's records into rows that own their texts, so that tests can compare whole tables
// with == and GoogleTest can print the rows that differ.
struct Row {
    std::uint32_t base;
    std::uint32_t selector;
    std::string collection;
    std::string sequenceId;

    friend bool operator==(const Row&, const Row&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Row& row) {
        // Goes back to decimal after the numbers, since std::hex would otherwise stay set on the
        // caller's stream.
        return out << std::hex << "{" << row.base << " " << row.selector << std::dec << " '"
                   << row.collection << "' '" << row.sequenceId << "'}";
    }
};

inline std::vector<Row> RowsOf(const IvdSequenceTable& table) {
    std::vector<Row> rows;
    for (const IvdSequenceRecord& record : table.AllRecords()) {
        // The texts are copied, so the rows stay valid after the table is reloaded or destroyed.
        rows.push_back(Row{record.key.base, record.key.selector,
                           std::string(table.CollectionName(record)),
                           std::string(table.SequenceId(record))});
    }
    return rows;
}

} // namespace glyphwell::test
