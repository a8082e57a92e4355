// The sequence table: lookups by base and by sequence, what a failed load leaves, and the
// containers' capacity after a load.
#include "database/IvdInfoRecordsError.h"
#include "database/IvdSequenceTable.h"
#include "TableRows.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace glyphwell::test {
namespace {

using namespace std::string_literals;

// Loads and expects IvdInfoRecordsError; returns it (kind -1 when nothing was thrown).
IvdInfoRecordsError LoadFailure(IvdSequenceTable& table, const WideString& path) {
    try {
        table.Load(path);
    } catch (const IvdInfoRecordsError& error) {
        return error;
    }
    ADD_FAILURE() << "the load succeeded";
    return IvdInfoRecordsError(-1, nullptr, path);
}

// Asks for keys that kSample contains, so rows left over from an earlier successful load would
// show up here. Lookups on an empty table have to return empty results rather than fail.
void ExpectEmptyAndNotLoaded(const IvdSequenceTable& table) {
    EXPECT_FALSE(table.IsLoaded());
    EXPECT_TRUE(table.AllRecords().empty());
    EXPECT_TRUE(table.RecordsOfBase(0x3402).empty());
    EXPECT_TRUE(table.RecordsOfSequence({0x3402, 0xE0100}).empty());
    EXPECT_TRUE(table.SelectorsOf(0x3402).empty());
}

// Base 3402 has its selectors out of order, a row without a selector after the others, and one
// sequence listed in two collections. Base 3403 is left out, so lookups also meet a gap between
// two existing bases.
const std::string kSample = "3402 E0101;A;a1\n"
                            "3402 E0100;A;a0\n"
                            "3402 E0100;B;b0\n"
                            "3402;C;c\n"
                            "3404 E0100;A;x\n";

TEST(IvdSequenceTable, EmptyBeforeAnyLoad) {
    IvdSequenceTable table;
    ExpectEmptyAndNotLoaded(table);
}

TEST(IvdSequenceTable, LookupsByBaseAndBySequence) {
    TempFolder folder;
    IvdSequenceTable table;
    table.Load(WidePath(folder.Write("s.txt", kSample)));
    ASSERT_TRUE(table.IsLoaded());

    // Four rows give three selectors: E0100 is listed once although two collections have it, the
    // row without a selector counts as 0, and the result ascends whatever the file's order.
    EXPECT_EQ(table.SelectorsOf(0x3402), (std::u32string{0, 0xE0100, 0xE0101}));
    EXPECT_EQ(table.RecordsOfBase(0x3402).size(), 4u);
    EXPECT_EQ(table.SelectorsOf(0x3404), std::u32string{0xE0100});

    const auto both = table.RecordsOfSequence({0x3402, 0xE0100});
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(table.CollectionName(both[0]), "A");
    EXPECT_EQ(table.SequenceId(both[0]), "a0");
    EXPECT_EQ(table.CollectionName(both[1]), "B");
    EXPECT_EQ(table.SequenceId(both[1]), "b0");

    // Neighbours of existing records, and keys beyond both ends.
    for (const std::uint32_t base : {0u, 0x3401u, 0x3403u, 0x3405u, 0xFFFFFFFFu}) {
        // 0xFFFFFFFF is the largest base the type holds; a search that took base + 1 as its upper
        // end would wrap to 0 there.
        SCOPED_TRACE(base);
        EXPECT_TRUE(table.RecordsOfBase(base).empty());
        EXPECT_TRUE(table.SelectorsOf(base).empty());
    }
    for (const IvdSequenceKey key : {IvdSequenceKey{0x3402, 0xE0102}, IvdSequenceKey{0x3402, 1},
                                     IvdSequenceKey{0x3403, 0xE0100}, IvdSequenceKey{0, 0}}) {
        // The keys fall after the last selector of 3402, between its selectors 0 and E0100, in the
        // gap at 3403, and before the first record.
        EXPECT_TRUE(table.RecordsOfSequence(key).empty());
    }
}

TEST(IvdSequenceTable, NoSpareCapacityAfterALoad) {
    TempFolder folder;
    IvdSequenceTable table;
    table.Load(WidePath(folder.Write("s.txt", kSample)));
    // A load has to end with each container trimmed to its content, whatever it reserved or grew
    // to while reading.
    EXPECT_EQ(table.AllRecords().capacity(), table.AllRecords().size());
    EXPECT_EQ(table.CollectionPool().capacity(), table.CollectionPool().size());
    EXPECT_EQ(table.SequenceIdPool().capacity(), table.SequenceIdPool().size());

    // Lines shorter than nine bytes on average make no reservation; the load is the same.
    table.Load(WidePath(folder.Write("short.txt", "1;;x\n2;;y\n3;A;B\n")));
    // The file has 16 bytes in three lines, a little over five per line. The count of 3 also shows
    // that a second load replaces the five earlier rows instead of adding to them.
    EXPECT_EQ(table.AllRecords().size(), 3u);
    EXPECT_EQ(table.AllRecords().capacity(), 3u);
    EXPECT_EQ(table.CollectionPool().capacity(), table.CollectionPool().size());

    table.Load(WidePath(folder.Write("empty.txt", "")));
    // An empty file is a successful load without records, unlike a failed one, which leaves
    // IsLoaded false.
    EXPECT_TRUE(table.IsLoaded());
    EXPECT_EQ(table.AllRecords().capacity(), 0u);
    // The s suffix keeps the NUL, so this expects a pool of exactly one character; a plain "\0"
    // literal would be taken as an empty string.
    EXPECT_EQ(table.CollectionPool().View(), "\0"s);
    EXPECT_EQ(table.CollectionPool().capacity(), 1u);
    EXPECT_EQ(table.SequenceIdPool().capacity(), 1u);
}

TEST(IvdSequenceTable, FailedLoadEmptiesTheTableAndALaterLoadWorks) {
    TempFolder folder;
    const WideString good = WidePath(folder.Write("good.txt", kSample));
    std::string fortyLines;
    // Writes 39 valid lines, from "3001 E0100;X;1" to "3039 E0100;X;39".
    for (int i = 1; i < 40; ++i) {
        fortyLines += std::to_string(3000 + i) + " E0100;X;" + std::to_string(i) + "\n";
    }
    fortyLines += "40 E0100;X\n";
    const WideString bad = WidePath(folder.Write("bad.txt", fortyLines));

    IvdSequenceTable table;
    // Loaded first so that the failing load has old rows to clear.
    table.Load(good);
    const IvdInfoRecordsError error = LoadFailure(table, bad);
    EXPECT_EQ(error.kind, 2);
    EXPECT_EQ(error.line, 40);
    ExpectEmptyAndNotLoaded(table);

    table.Load(good);
    EXPECT_TRUE(table.IsLoaded());
    EXPECT_EQ(table.RecordsOfBase(0x3402).size(), 4u);
}

TEST(IvdSequenceTable, FilesThatDoNotOpen) {
    TempFolder folder;
    const WideString good = WidePath(folder.Write("good.txt", kSample));
    struct Case {
        const char* name;
        WideString path;
        std::int32_t kind;
        const WideChar* message;
    };
    // Kind 0 means that nothing exists at the path, kind 1 that something is there but cannot be
    // opened as a file. The path with a NUL starts with the name of an existing file: cut at the
    // NUL, as a C string would be, it would open good.txt instead of failing.
    const Case cases[] = {
        {"missing file", WidePath(folder.Path() / "missing.txt"), 0,
         IvdInfoRecordsError::kNotFoundText},
        {"missing folder on the way", WidePath(folder.Path() / "no" / "s.txt"), 0,
         IvdInfoRecordsError::kNotFoundText},
        {"empty path", WideString(), 0, IvdInfoRecordsError::kNotFoundText},
        {"a NUL inside the path", good + GLYPHWELL_WIDE('\0') + GLYPHWELL_WIDE("x"), 0,
         IvdInfoRecordsError::kNotFoundText},
        {"a directory", WidePath(folder.Path()), 1, IvdInfoRecordsError::kOpenFailedText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IvdSequenceTable table;
        table.Load(good);
        const IvdInfoRecordsError error = LoadFailure(table, c.path);
        EXPECT_EQ(error.kind, c.kind);
        // No line had been read when these failed, so the number stays 0 and the message text
        // leaves it out.
        EXPECT_EQ(error.line, 0);
        EXPECT_EQ(error.message, c.message);
        EXPECT_EQ(error.path, c.path);
        ExpectEmptyAndNotLoaded(table);
        table.Load(good);
        EXPECT_TRUE(table.IsLoaded());
    }
}

TEST(IvdSequenceTable, UnreadableFileIsKindOne) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "file permissions do not bind root";
    }
    TempFolder folder;
    const auto path = folder.Write("locked.txt", kSample);
    // With no permission bits left the file still exists, so the failure is kind 1 and not the
    // kind 0 of a missing file.
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    IvdSequenceTable table;
    EXPECT_EQ(LoadFailure(table, WidePath(path)).kind, 1);
    ExpectEmptyAndNotLoaded(table);
}

// The file's bytes are read once: a pipe, which cannot be read twice, loads whole, and the table
// keeps its texts after the file is gone.
TEST(IvdSequenceTable, FileIsReadOnce) {
    TempFolder folder;
    const auto fifo = folder.Path() / "pipe.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The writer needs its own thread: opening a pipe for reading waits for a writer, and the data
    // is larger than a pipe normally holds, so both ends must run at once.
    std::thread writer([&] {
        // Non-blocking open until the load has the reading end, so a failed load cannot hang us.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        int fd = -1;
        while (fd < 0 && std::chrono::steady_clock::now() < deadline) {
            fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd < 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        if (fd < 0) {
            return;
        }
        ::fcntl(fd, F_SETFL, 0);
        // Far more than the reader's first buffer, which a pipe cannot tell it the size of.
        std::string bytes = "# header\n" + kSample;
        // Adds about 429,000 bytes, several times the 64 KiB that a Linux pipe holds by default,
        // so the writer has to wait for the load to drain it.
        for (int i = 0; i < 20000; ++i) {
            bytes += "4E00 E0100;Pipe;" + std::to_string(i) + "\n";
        }
        std::size_t written = 0;
        // A write to a pipe may take fewer bytes than asked for, so the loop goes on from where
        // the last one stopped.
        while (written < bytes.size()) {
            const ssize_t got = ::write(fd, bytes.data() + written, bytes.size() - written);
            if (got <= 0) {
                break;
            }
            written += static_cast<std::size_t>(got);
        }
        EXPECT_EQ(written, bytes.size());
        ::close(fd);
    });
    IvdSequenceTable table;
    table.Load(WidePath(fifo));
    // Joined before the ASSERT below, which returns from the test on failure; destroying a thread
    // that is still joinable would end the process.
    writer.join();
    // The "# header" line yields no record, leaving the five sample rows and the 20000 generated
    // ones.
    EXPECT_EQ(table.AllRecords().size(), 5u + 20000u);
    const auto last = table.RecordsOfSequence({0x4E00, 0xE0100});
    ASSERT_EQ(last.size(), 20000u);
    // Rows of one sequence keep the file's order: sorted by their text, "9999" would come last
    // instead.
    EXPECT_EQ(table.SequenceId(last.back()), "19999");

    const auto file = folder.Write("gone.txt", kSample);
    table.Load(WidePath(file));
    std::filesystem::remove(file);
    ASSERT_EQ(table.RecordsOfBase(0x3404).size(), 1u);
    EXPECT_EQ(table.SequenceId(table.RecordsOfBase(0x3404)[0]), "x");
}

// A read that fails part way ends the file there; what was read counts.
TEST(IvdSequenceTable, ReadFailureCountsAsTheEndOfTheFile) {
    const char* const unreadable = "/proc/self/mem"; // opens, but reading offset 0 fails
    if (!std::filesystem::exists(unreadable)) {
        GTEST_SKIP() << unreadable << " is absent";
    }
    IvdSequenceTable table;
    table.Load(WidePath(unreadable));
    // A read that fails at once gives the same state as an empty file, not an error of kind 2.
    EXPECT_TRUE(table.IsLoaded());
    EXPECT_TRUE(table.AllRecords().empty());
}

TEST(IvdSequenceTable, ProcessWideTableIsOneAndStartsEmpty) {
    IvdSequenceTable& table = ProcessSequenceTable();
    EXPECT_EQ(&table, &ProcessSequenceTable());
    const SharedLockGuard guard(table.Lock());
    // Holds only as long as nothing else in this process has loaded the shared table before this
    // test runs.
    EXPECT_FALSE(table.IsLoaded());
}

} // namespace
} // namespace glyphwell::test
