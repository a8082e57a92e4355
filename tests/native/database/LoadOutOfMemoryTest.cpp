// A sequence file load that runs out of memory, at each of its allocations in turn: the load
// fails with the error of a file that cannot be opened, and the table is left empty. A program of
// its own, since it replaces the global operator new.
#include "database/IvdInfoRecordsError.h"
#include "database/IvdSequenceTable.h"

#include "FailingOperatorNew.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace glyphwell::test {
namespace {

struct LoadOutcome {
    bool allocationFailed = false;
    bool openError = false;  // IvdInfoRecordsError of kind 1, line 0, with the path
    bool otherError = false; // anything else that left Load
    bool loaded = false;
    std::size_t records = 0;
};

LoadOutcome LoadFailingAfter(IvdSequenceTable& table, const WideString& path, long allowed) {
    LoadOutcome outcome;
    const ExclusiveLockGuard guard(table.Lock());
    FailAllocationAfter(allowed);
    try {
        table.Load(path);
    } catch (const IvdInfoRecordsError& error) {
        outcome.openError = error.kind == IvdInfoRecordsError::kOpenFailed && error.line == 0 &&
                            error.path == path &&
                            error.message == IvdInfoRecordsError::kOpenFailedText;
        outcome.otherError = !outcome.openError;
    } catch (...) {
        outcome.otherError = true;
    }
    outcome.allocationFailed = StopFailingAllocations();
    outcome.loaded = table.IsLoaded();
    outcome.records = table.AllRecords().size();
    return outcome;
}

TEST(SequenceFileLoadOutOfMemory, FailsAsAFileThatCannotBeOpenedAndLeavesTheTableEmpty) {
    TempFolder folder;
    std::string bytes = "# IVD_Sequences.txt\n";
    for (int i = 0; i < 300; ++i) {
        bytes += "3402 E01" + std::to_string(10 + i % 90) + "; Collection; Id_" +
                 std::to_string(i) + "\n";
    }
    const WideString path = WidePath(folder.Write("IVD_Sequences.txt", bytes));
    IvdSequenceTable table;

    for (long allowed = 0; allowed < 1000; ++allowed) {
        {
            const ExclusiveLockGuard guard(table.Lock());
            table.Load(path);
            ASSERT_EQ(table.AllRecords().size(), 300u);
        }
        const LoadOutcome outcome = LoadFailingAfter(table, path, allowed);
        SCOPED_TRACE("allocation " + std::to_string(allowed + 1) + " of the load fails");
        EXPECT_FALSE(outcome.otherError) << "another exception than the file's open error";
        if (!outcome.allocationFailed) {
            // The load needs fewer allocations than that: every one of them has failed once.
            EXPECT_GT(allowed, 0) << "the load allocates nothing, so nothing was tested";
            EXPECT_TRUE(outcome.loaded);
            EXPECT_EQ(outcome.records, 300u);
            return;
        }
        if (outcome.openError) {
            EXPECT_FALSE(outcome.loaded);
            EXPECT_EQ(outcome.records, 0u);
        } else {
            // A failure that the load could do without (a sort's scratch space): all is there.
            EXPECT_TRUE(outcome.loaded);
            EXPECT_EQ(outcome.records, 300u);
        }
    }
    ADD_FAILURE() << "the load never got through its allocations";
}

} // namespace
} // namespace glyphwell::test
