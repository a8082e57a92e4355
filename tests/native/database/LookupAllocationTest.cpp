// Lookups by base and by sequence allocate nothing. A program of its own, since it replaces the
// global operator new to count.
#include "database/IvdSequenceTable.h"

#include "CountingOperatorNew.h"

#include <gtest/gtest.h>

#include <string>

namespace glyphwell::test {
namespace {

TEST(IvdSequenceTableLookups, AllocateNothing) {
    const std::string bytes = "3402 E0100;A;a\n3402 E0101;A;b\n3402 E0101;B;c\n845B;C;d\n";
    IvdSequenceTable table;
    table.LoadFromBytes(bytes, GLYPHWELL_WIDE("memory"));

    const long before = AllocationCount();
    std::size_t found = 0;
    for (std::uint32_t base = 0x3400; base < 0x3404; ++base) {
        found += table.RecordsOfBase(base).size();
        found += table.RecordsOfSequence({base, 0xE0101}).size();
    }
    for (const IvdSequenceRecord& record : table.RecordsOfBase(0x3402)) {
        found += table.CollectionName(record).size() + table.SequenceId(record).size();
    }
    const long after = AllocationCount();
    EXPECT_EQ(found, 3u + 2u + 6u);
    EXPECT_EQ(after, before);

    // The counter does count: a list of more selectors than a short string holds is allocated.
    table.LoadFromBytes("3402 1;A;a\n3402 2;A;a\n3402 3;A;a\n3402 4;A;a\n3402 5;A;a\n",
                        GLYPHWELL_WIDE("memory"));
    const long reloaded = AllocationCount();
    EXPECT_EQ(table.SelectorsOf(0x3402).size(), 5u);
    EXPECT_GT(AllocationCount(), reloaded);
}

} // namespace
} // namespace glyphwell::test
