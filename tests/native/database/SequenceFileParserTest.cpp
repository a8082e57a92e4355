// The sequence file's format: which lines are data, how a data line splits into its fields, and
// which lines end the load with an error and on which line number.
#include "database/IvdInfoRecordsError.h"
#include "database/IvdSequenceTable.h"
#include "database/SequenceFileParser.h"
#include "TableRows.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace glyphwell::test {
namespace {

using namespace std::string_literals;

// Feeds small files to the parser and checks either the rows they give or the error that ends the
// load. Two case tables drive the main tests: accepted bytes with their rows, and rejected bytes
// with the number of the offending line. Each case is written to a temporary folder and loaded
// into a fresh IvdSequenceTable. Further tests call ParseSequenceFile directly to see the bytes of
// the text pools and the offsets in the records, or check very long lines and parsing from memory.
struct AcceptedCase {
    const char* name;
    // A std::string, so that a case can contain NUL bytes. Such cases need the s suffix on the
    // literal, since a plain literal converted to std::string is cut at its first NUL.
    std::string bytes;
    std::vector<Row> rows; // in table order
};

// Where the byte order mark is followed by a hexadecimal digit, the literal is split in two: a \x
// escape takes as many hexadecimal digits as follow it, so "\xBF3402" would be read as one escape.
// Numbers are read as signed 32-bit hexadecimal and stored unsigned: -1 becomes 0xFFFFFFFF and
// -80000000 becomes 0x80000000, while 7FFFFFFF is the largest value without a sign.
const std::vector<AcceptedCase>& AcceptedCases() {
    static const std::vector<AcceptedCase> cases = {
        {"empty file", "", {}},
        {"comments and empty lines only", "# a\n\n#\n\r\n", {}},
        {"base alone", "3402;A;B", {{0x3402, 0, "A", "B"}}},
        {"two spaces before the selector", "3402  E0100; A; B", {{0x3402, 0xE0100, "A", "B"}}},
        {"tab is no separator", "3402\tE0100; A; B", {{0x3402, 0, "A", "B"}}},
        {"identifier keeps further semicolons",
         "3402 E0100; A; X;Y",
         {{0x3402, 0xE0100, "A", "X;Y"}}},
        {"identifier of spaces becomes empty", "3402 E0100; A;   ", {{0x3402, 0xE0100, "A", ""}}},
        {"empty collection name", "3402 E0100;;B", {{0x3402, 0xE0100, "", "B"}}},
        {"texts trimmed of C white space",
         "3402 E0100;\t\v A \f;  B \t\r",
         {{0x3402, 0xE0100, "A", "B"}}},
        {"lower-case digits, texts keep case",
         "845b e0100;adobe;cid+1",
         {{0x845B, 0xE0100, "adobe", "cid+1"}}},
        {"0x prefixes and leading zeros", "0x3402 0X000E0100;A;B", {{0x3402, 0xE0100, "A", "B"}}},
        {"0x without a digit after it is the number 0", "0xg;A;B", {{0, 0, "A", "B"}}},
        {"number ends at the first non-digit", "3402Z E0100!;A;B", {{0x3402, 0xE0100, "A", "B"}}},
        {"negative values keep their bits",
         "-1 -80000000;A;B",
         {{0xFFFFFFFF, 0x80000000, "A", "B"}}},
        {"largest signed 32-bit value",
         "7FFFFFFF +7fffffff;A;B",
         {{0x7FFFFFFF, 0x7FFFFFFF, "A", "B"}}},
        {"selector outside the IVS range is kept", "3402 FE00;A;B", {{0x3402, 0xFE00, "A", "B"}}},
        {"# EOF ends the data", "3402;A;B\n# EOF\n3403;A;B\nnot a line\n", {{0x3402, 0, "A", "B"}}},
        {"# EOF with CR LF ends the data",
         "3402;A;B\r\n# EOF\r\nnot a line\r\n",
         {{0x3402, 0, "A", "B"}}},
        {"near misses of # EOF are comments",
         "#EOF\n# EOF \n# eof\n#  EOF\n3402;A;B",
         {{0x3402, 0, "A", "B"}}},
        {"byte order mark and CR LF",
         "\xEF\xBB\xBF"
         "3402 E0100;A;B\r\n3403;C;D\r\n",
         {{0x3402, 0xE0100, "A", "B"}, {0x3403, 0, "C", "D"}}},
        {"byte order mark before # EOF", "\xEF\xBB\xBF# EOF\n3402;A;B\n", {}},
        {"byte order mark alone on the first line",
         "\xEF\xBB\xBF\n3402;A;B",
         {{0x3402, 0, "A", "B"}}},
        {"CR not before LF stays in the line", "3402;A\rB;C\rD\n", {{0x3402, 0, "A\rB", "C\rD"}}},
        {"texts end at a NUL byte", "3402;A\0B;C\0D\n"s, {{0x3402, 0, "A", "C"}}},
        {"a NUL ends a number, not the field", "3402\0x E0100;A;B"s, {{0x3402, 0xE0100, "A", "B"}}},
        {"out of order in the file, ascending in the table",
         "3402 E0102;A;x\n3402 E0100;A;y\n3401 E0101;A;z\n",
         {{0x3401, 0xE0101, "A", "z"}, {0x3402, 0xE0100, "A", "y"}, {0x3402, 0xE0102, "A", "x"}}},
        {"selector 0 first",
         "3402 E0100;A;x\n3402;A;y\n",
         {{0x3402, 0, "A", "y"}, {0x3402, 0xE0100, "A", "x"}}},
        {"selectors compared unsigned",
         "3402 -1;A;x\n3402 E0100;A;y\n",
         {{0x3402, 0xE0100, "A", "y"}, {0x3402, 0xFFFFFFFF, "A", "x"}}},
        {"equal keys keep file order",
         "3402 E0100;C2;Y\n3401;A;B\n3402 E0100;C1;X\n",
         {{0x3401, 0, "A", "B"}, {0x3402, 0xE0100, "C2", "Y"}, {0x3402, 0xE0100, "C1", "X"}}},
        {"identical lines all stay",
         "3402 E0100;A;B\n3402 E0100;A;B\n",
         {{0x3402, 0xE0100, "A", "B"}, {0x3402, 0xE0100, "A", "B"}}},
    };
    return cases;
}

TEST(SequenceFileFormat, AcceptedFilesGiveTheirRecords) {
    TempFolder folder;
    for (const AcceptedCase& c : AcceptedCases()) {
        SCOPED_TRACE(c.name);
        IvdSequenceTable table;
        try {
            // Write truncates an existing file, so the cases can share one file name.
            table.Load(WidePath(folder.Write("sequences.txt", c.bytes)));
        } catch (const IvdInfoRecordsError& error) {
            ADD_FAILURE() << "kind " << error.kind << " on line " << error.line;
            // Goes on to the next case; the rows of a failed load would only add a second failure
            // for the same cause.
            continue;
        }
        EXPECT_TRUE(table.IsLoaded());
        EXPECT_EQ(RowsOf(table), c.rows);
    }
}

struct RejectedCase {
    const char* name;
    std::string bytes;
    // Counted from 1, with comments and empty lines included.
    int line;
};

const std::vector<RejectedCase>& RejectedCases() {
    static const std::vector<RejectedCase> cases = {
        {"no semicolon", "3402 E0100", 1},
        {"one semicolon", "3402 E0100; A", 1},
        {"nothing after the second semicolon", "3402 E0100; A;", 1},
        {"nothing after the first semicolon", "3402 E0100;", 1},
        {"line begins with a semicolon", ";A;B", 1},
        {"space with nothing after it", "3402 ;A;B", 1},
        {"U+ prefix has no digit", "U+3402 U+E0100;A;B", 1},
        {"field 1 begins with a space", " 3402 E0100;A;B", 1},
        {"selector without a digit", "3402 xyz;A;B", 1},
        {"sign without a digit", "- E0100;A;B", 1},
        {"base above the signed 32-bit range", "80000000;A;B", 1},
        {"selector below the signed 32-bit range", "3402 -80000001;A;B", 1},
        {"far too many digits", "3402 FFFFFFFFFFFFFFFFFFFFFFFF;A;B", 1},
        {"white space only", "   \t", 1},
        {"a space before #", " # note", 1},
        {"a tab alone", "\t", 1},
        {"the fifth line after comments, an empty line and data",
         "# one\n# two\n\n3402;A;B\n3403 E0100\n", 5},
        {"line numbers count CR LF lines", "# c\r\n3402;A;B\r\n3403\r\n", 3},
        {"byte order mark only on the first line",
         "3402;A;B\n\xEF\xBB\xBF"
         "3403;A;B\n",
         2},
        {"the first bad line is reported", "3402;A;B\nbad\nworse;\n", 2},
        {"a NUL before the selector's digits", "3402 \0E0100;A;B"s, 1},
    };
    return cases;
}

TEST(SequenceFileFormat, BadLinesEndTheLoadWithTheirLineNumber) {
    TempFolder folder;
    for (const RejectedCase& c : RejectedCases()) {
        SCOPED_TRACE(c.name);
        const WideString path = WidePath(folder.Write("sequences.txt", c.bytes));
        IvdSequenceTable table;
        try {
            table.Load(path);
            // Reached only if Load returns, so a bad line that is accepted fails the test and
            // reports how many records it gave.
            ADD_FAILURE() << "loaded " << RowsOf(table).size() << " records";
        } catch (const IvdInfoRecordsError& error) {
            // Kind 2 is the error for a line that cannot be read, as opposed to a file that cannot
            // be opened.
            EXPECT_EQ(error.kind, 2);
            EXPECT_EQ(error.line, c.line);
            EXPECT_EQ(WideString(error.message), IvdInfoRecordsError::kReadErrorText);
            EXPECT_EQ(error.path, path);
        }
        // A failed load must leave no partial result, even when good lines came before the bad
        // one, as in "3402;A;B\nbad\nworse;\n".
        EXPECT_FALSE(table.IsLoaded());
        EXPECT_TRUE(table.AllRecords().empty());
    }
}

TEST(SequenceFileFormat, PoolsHoldEachLinesTextsInFileOrder) {
    TempFolder folder;
    const auto path = folder.Write("sequences.txt", "3402 E0101; B ; x\n# c\n3402 E0100;A;yy\n");
    IvdSequenceRecordArray records;
    IvdTextPool collections;
    IvdTextPool identifiers;
    ParseSequenceFile(WidePath(path), records, collections, identifiers);

    // Each pool begins with a NUL at offset 0, and each text is followed by its own NUL. The first
    // line's "B" is thus at 1 and the last line's "A" at 3; in the other pool "x" is at 1 and "yy"
    // at 3. Sorting moves the records, not the texts.
    EXPECT_EQ(collections.View(), "\0B\0A\0"s);
    EXPECT_EQ(identifiers.View(), "\0x\0yy\0"s);
    ASSERT_EQ(records.size(), 2u);
    // Sorted by key; the offsets still name each line's own texts.
    EXPECT_EQ(records[0], (IvdSequenceRecord{{0x3402, 0xE0100}, 3, 3}));
    EXPECT_EQ(records[1], (IvdSequenceRecord{{0x3402, 0xE0101}, 1, 1}));
}

TEST(SequenceFileFormat, EmptyFileLeavesOnlyTheLeadingNulInEachPool) {
    TempFolder folder;
    IvdSequenceRecordArray records;
    IvdTextPool collections;
    // Text put in beforehand shows that the parse empties a pool before filling it, rather than
    // appending to what is there.
    collections.Append("left over");
    IvdTextPool identifiers;
    ParseSequenceFile(WidePath(folder.Write("empty.txt", "")), records, collections, identifiers);
    EXPECT_TRUE(records.empty());
    EXPECT_EQ(collections.View(), "\0"s);
    EXPECT_EQ(identifiers.View(), "\0"s);
}

TEST(SequenceFileFormat, ByteOrderMarkAndCrLfGiveTheSameRecords) {
    const std::string plain = "# header\n3402 E0100; Adobe-Japan1; CID+13698\n\n845B;X;Y\n# EOF\n";
    std::string marked = "\xEF\xBB\xBF";
    for (const char c : plain) {
        // Both branches must give a std::string, so the single character is wrapped in one; each
        // LF becomes CR LF and the other characters stay as they are.
        marked += c == '\n' ? "\r\n" : std::string(1, c);
    }
    TempFolder folder;
    IvdSequenceTable plainTable;
    IvdSequenceTable markedTable;
    plainTable.Load(WidePath(folder.Write("plain.txt", plain)));
    markedTable.Load(WidePath(folder.Write("marked.txt", marked)));
    EXPECT_EQ(RowsOf(plainTable).size(), 2u);
    EXPECT_EQ(RowsOf(markedTable), RowsOf(plainTable));
}

TEST(SequenceFileFormat, LinesOfSeveralMegabytes) {
    const std::string longId(6 * 1024 * 1024, 'x');
    // 6,291,456 digits: the value must be reported as out of range and must not wrap round to
    // something that fits.
    const std::string longJunk(6 * 1024 * 1024, '7');
    TempFolder folder;
    IvdSequenceTable table;
    table.Load(WidePath(folder.Write("long.txt", "3402 E0100;A;" + longId + "\n845B;B;C\n")));
    ASSERT_EQ(table.RecordsOfBase(0x3402).size(), 1u);
    EXPECT_EQ(table.SequenceId(table.RecordsOfBase(0x3402)[0]), longId);
    EXPECT_EQ(table.RecordsOfBase(0x845B).size(), 1u);

    // A long run of digits is out of range, whatever its length.
    try {
        table.Load(WidePath(folder.Write("long.txt", "# c\n" + longJunk + ";A;B\n")));
        ADD_FAILURE() << "a number of six million digits was accepted";
    } catch (const IvdInfoRecordsError& error) {
        EXPECT_EQ(error.kind, 2);
        EXPECT_EQ(error.line, 2);
    }
}

TEST(SequenceFileFormat, BytesInMemoryParseAsTheFileDoes) {
    // The mark, the CR LF ends, the comment and the descending selectors make the in-memory path
    // go through the same skipping, line splitting and sorting as the file path.
    const std::string bytes = "\xEF\xBB\xBF# c\r\n3402 E0101;A;B\r\n3402 E0100;C;D\r\n";
    TempFolder folder;
    IvdSequenceTable fromFile;
    IvdSequenceTable fromBytes;
    fromFile.Load(WidePath(folder.Write("s.txt", bytes)));
    fromBytes.LoadFromBytes(bytes, GLYPHWELL_WIDE("memory"));
    EXPECT_TRUE(fromBytes.IsLoaded());
    EXPECT_EQ(RowsOf(fromBytes), RowsOf(fromFile));
}

} // namespace
} // namespace glyphwell::test
