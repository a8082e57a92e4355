// ivdlookup check over small text files: what it reports for registered, unregistered and
// orphan sequences in every encoding it reads, what a broken file gives, and the exit status.
#include "TextBytes.h"
#include "ToolRun.h"
#include "tools/ivdlookup/FindingText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace glyphwell::test {
namespace {

// Runs the check command on files written into a fixture folder and compares standard output,
// standard error and exit status with full expected texts. Findings go to standard output,
// followed by one summary for the whole run; without --json, errors go to standard error. The
// status is 0 without findings, 1 with findings and 2 as soon as something could not be read. The
// last test calls the JSON escaping directly, without a run.
struct CheckCase {
    const char* what;
    // Kept as code points, so that one text can be written out in each encoding and still be
    // expected to give the same positions.
    std::u32string text;
    // An unregistered sequence is reported at its base, an orphan at the selector itself.
    // Selectors take a column too: with a base at column 1 and its selector at 2, a second
    // selector is at 3.
    std::string findings; // "LINE:COLUMN: message" lines, the file name left off
    // Orphans count among the variation sequences, so a text with a single stray selector has 1
    // sequence and 1 orphan. The nouns follow the number: 1 file, 2 files.
    std::string summary;
    int status;
};

// The expected lines with the file's name in front of each.
std::string WithFile(const std::string& file, const std::string& findings) {
    // Empty findings give an empty string, so a case without findings expects the summary alone.
    std::string out;
    std::size_t start = 0;
    while (start < findings.size()) {
        // Each finding has to end in a newline: without one, find returns npos, end + 1 wraps to 0
        // and the loop starts over.
        const std::size_t end = findings.find('\n', start);
        // The newline is copied along: for a file t, "1:3: x\n" becomes "t:1:3: x\n".
        out += file + ":" + findings.substr(start, end + 1 - start);
        start = end + 1;
    }
    return out;
}

TEST(CheckCommand, FindingsAreTheSameInEveryEncoding) {
    const CheckCase cases[] = {
        {"registered sequences only", U"葛\U000E0100と葛\U000E0102\n", "",
         "1 file, 2 variation sequences: 0 unregistered, 0 orphan selectors\n", 0},
        {"an unregistered selector names the registered ones", U"x葛\U000E0105y",
         "1:2: unregistered sequence U+845B U+E0105 (葛\U000E0105); registered selectors of "
         "U+845B: U+E0100 U+E0101 U+E0102\n",
         "1 file, 1 variation sequence: 1 unregistered, 0 orphan selectors\n", 1},
        {"a base without any sequence", U"ab\U000E0100",
         "1:2: unregistered sequence U+0062 U+E0100 (b\U000E0100); U+0062 has no registered "
         "sequences\n",
         "1 file, 1 variation sequence: 1 unregistered, 0 orphan selectors\n", 1},
        {"a selector at the start of the text", U"\U000E0100葛",
         "1:1: variation selector U+E0100 has no base character before it\n",
         "1 file, 1 variation sequence: 0 unregistered, 1 orphan selector\n", 1},
        {"a selector at the start of a CR LF line", U"葛\r\n\U000E0101",
         "2:1: variation selector U+E0101 has no base character before it\n",
         "1 file, 1 variation sequence: 0 unregistered, 1 orphan selector\n", 1},
        {"a selector after a CR or a tab", U"葛\r\U000E0100\t\U000E0101",
         "1:3: variation selector U+E0100 has no base character before it\n"
         "1:5: variation selector U+E0101 has no base character before it\n",
         "1 file, 2 variation sequences: 0 unregistered, 2 orphan selectors\n", 1},
        {"a second selector after a sequence", U"葛\U000E0100\U000E0101",
         "1:3: variation selector U+E0101 has no base character before it\n",
         "1 file, 2 variation sequences: 0 unregistered, 1 orphan selector\n", 1},
        {"supplementary bases count one column", U"\U00020B9F\U000E0100 \U00020B9F\U000E0101",
         "1:4: unregistered sequence U+20B9F U+E0101 (\U00020B9F\U000E0101); registered "
         "selectors of U+20B9F: U+E0100\n",
         "1 file, 2 variation sequences: 1 unregistered, 0 orphan selectors\n", 1},
        {"findings on later CR LF lines", U"a\r\nb\r\n  葛\U000E0103\r\n",
         "3:3: unregistered sequence U+845B U+E0103 (葛\U000E0103); registered selectors of "
         "U+845B: U+E0100 U+E0101 U+E0102\n",
         "1 file, 1 variation sequence: 1 unregistered, 0 orphan selectors\n", 1},
        {"a selector after a standardized variation selector has no base", U"葛\uFE00\U000E0100",
         "1:3: variation selector U+E0100 has no base character before it\n",
         "1 file, 1 variation sequence: 0 unregistered, 1 orphan selector\n", 1},
        {"a selector after a combining mark has no base", U"e\u0301\U000E0100 か\u3099\U000E0101",
         "1:3: variation selector U+E0100 has no base character before it\n"
         "1:7: variation selector U+E0101 has no base character before it\n",
         "1 file, 2 variation sequences: 0 unregistered, 2 orphan selectors\n", 1},
        {"a selector after a joiner has no base", U"葛\u200D\U000E0100葛\u200C\U000E0101",
         "1:3: variation selector U+E0100 has no base character before it\n"
         "1:6: variation selector U+E0101 has no base character before it\n",
         "1 file, 2 variation sequences: 0 unregistered, 2 orphan selectors\n", 1},
        {"a standardized variation selector is an ordinary character", U"葛\uFE00", "",
         "1 file, 0 variation sequences: 0 unregistered, 0 orphan selectors\n", 0},
        {"an empty text", U"", "",
         "1 file, 0 variation sequences: 0 unregistered, 0 orphan selectors\n", 0},
    };
    ToolFixture fixture;
    for (const CheckCase& c : cases) {
        // Columns must not depend on the encoding: U+20B9F takes four bytes in UTF-8 and two units
        // in UTF-16 but counts once, and a byte order mark moves nothing.
        for (const FixtureEncoding encoding :
             {FixtureEncoding::Utf8, FixtureEncoding::Utf8Bom, FixtureEncoding::Utf16Le,
              FixtureEncoding::Utf16Be}) {
            SCOPED_TRACE(std::string(c.what) + ", " + FixtureEncodingName(encoding));
            const std::string file = fixture.Write("text.txt", EncodeText(c.text, encoding));
            const ToolResult result = fixture.Run({"check", file});
            // The whole output is compared, so the order of the findings and the place of the
            // summary after them are fixed as well.
            EXPECT_EQ(result.out, WithFile(file, c.findings) + c.summary);
            EXPECT_EQ(result.err, "");
            EXPECT_EQ(result.status, c.status);
        }
    }
}

TEST(CheckCommand, AnEmptyFileOfNoBytesIsClean) {
    ToolFixture fixture;
    // There are no bytes to tell an encoding from, yet the file still counts as one in the
    // summary.
    const ToolResult result = fixture.Run({"check", fixture.Write("empty.txt", "")});
    EXPECT_EQ(result.out, "1 file, 0 variation sequences: 0 unregistered, 0 orphan selectors\n");
    EXPECT_EQ(result.status, 0);
}

TEST(CheckCommand, ABrokenUnitEndsTheFileWithAnErrorAfterTheFindingsBeforeIt) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string error; // after "FILE:"
    };
    using namespace std::string_literals;
    // An orphan selector on line 1 comes first in every case.
    const std::string orphanUtf8 = "\xF3\xA0\x84\x80\n";
    // The s suffix keeps the NUL bytes, at which a plain literal would be cut off. Byte order
    // mark, surrogate pair and newline take 2 + 4 + 2 bytes, so the appended part starts at byte
    // 8.
    const std::string orphanUtf16Le = "\xFF\xFE\x40\xDB\x00\xDD\n\0"s;
    // Bytes are counted from 0 over the whole file, columns from 1 within the line. The UTF-8
    // prefix is 5 bytes long, so in the first case a and b are bytes 5 and 6, and FF is byte 7 at
    // column 3.
    const Case cases[] = {
        {"invalid UTF-8",
         orphanUtf8 + "ab\xFF"
                      "c",
         "2:3: error: invalid UTF-8 in UTF-8 text at byte 7; the rest of the file is not "
         "checked\n"},
        {"a selector cut by the end", orphanUtf8 + "葛\xF3\xA0\x84",
         "2:2: error: invalid UTF-8 in UTF-8 text at byte 8; the rest of the file is not "
         "checked\n"},
        {"an unpaired surrogate", orphanUtf16Le + "a\0\x00\xDC"s,
         "2:2: error: unpaired UTF-16 surrogate in UTF-16LE text at byte 10; the rest of the "
         "file is not checked\n"},
        {"half a UTF-16 unit", orphanUtf16Le + "a"s,
         "2:1: error: UTF-16 text ends in the middle of a unit in UTF-16LE text at byte 8; the "
         "rest of the file is not checked\n"},
        {"a binary file",
         orphanUtf8 + "\x7F"
                      "ELF\x02\x01\x01\0\0"s,
         "2:8: error: NUL character (not a text file, or UTF-16 without a byte order mark) in "
         "UTF-8 text at byte 12; the rest of the file is not checked\n"},
    };
    ToolFixture fixture;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = fixture.Write("broken.txt", c.bytes);
        const ToolResult result = fixture.Run({"check", file});
        // Identical for every case, since the orphan is found before the broken unit is reached.
        // The file is counted as a file and as unreadable, and what was found in it stays in the
        // totals.
        EXPECT_EQ(result.out, file + ":1:1: variation selector U+E0100 has no base character "
                                     "before it\n1 file (1 unreadable), 1 variation sequence: 0 "
                                     "unregistered, 1 orphan selector\n");
        EXPECT_EQ(result.err, file + ":" + c.error);
        // The error outranks the orphan, which alone would give 1.
        EXPECT_EQ(result.status, 2);
    }
}

TEST(CheckCommand, ManyFilesShareOneSummaryAndAMissingOneDoesNotStopTheOthers) {
    ToolFixture fixture;
    // The four bytes after the base are U+E0105, which is not among its registered selectors.
    const std::string first = fixture.Write("first.txt", "葛\xF3\xA0\x84\x85\n");
    const std::string second = fixture.Write("second.txt", "\xF3\xA0\x84\x80");
    // Only the path is built; nothing is written there, so the tool meets a file that does not
    // exist.
    const std::string missing = (fixture.Folder().Path() / "missing.txt").string();
    const std::string folder = fixture.Folder().Path().string();

    // Findings follow the order of the arguments, and the single summary adds up both files: one
    // unregistered sequence and one orphan.
    const ToolResult clean = fixture.Run({"check", first, second});
    EXPECT_EQ(clean.out, first +
                             ":1:1: unregistered sequence U+845B U+E0105 (葛\xF3\xA0\x84\x85); "
                             "registered selectors of U+845B: U+E0100 U+E0101 U+E0102\n" +
                             second +
                             ":1:1: variation selector U+E0100 has no base character before "
                             "it\n2 files, 2 variation sequences: 1 unregistered, 1 orphan "
                             "selector\n");
    EXPECT_EQ(clean.status, 1);

    // The readable file comes last, so its sequence is counted only if the tool goes on after both
    // failures.
    const ToolResult withMissing = fixture.Run({"check", missing, folder, second});
    // Errors about an argument itself start with the program's name and have no line or column,
    // unlike errors inside a file.
    EXPECT_EQ(withMissing.err, "ivdlookup: error: " + missing +
                                   ": no such file\nivdlookup: error: " + folder +
                                   ": is a folder; give the files in it, such as " +
                                   (fixture.Folder().Path() / "*.txt").string() + "\n");
    // The missing file and the folder count as files and as unreadable; the one sequence comes
    // from the second file.
    EXPECT_NE(withMissing.out.find("3 files (2 unreadable), 1 variation sequence"),
              std::string::npos)
        << withMissing.out;
    EXPECT_EQ(withMissing.status, 2);
}

TEST(CheckCommand, JsonLinesCarryTheSameFindings) {
    ToolFixture fixture;
    const std::string file =
        fixture.Write("a \"quoted\" name.txt", "葛\xF3\xA0\x84\x85\n\xF3\xA0\x84\x80\xFF");
    const ToolResult result = fixture.Run({"check", "--json", file});
    // The quotes are escaped once for JSON and once more for C++. The folder's path is inserted as
    // it is, so it must hold nothing that JSON escapes.
    const std::string name =
        "\"" + fixture.Folder().Path().string() + "/a \\\"quoted\\\" name.txt\"";
    // With --json the error is a line of standard output too, in its place after the findings.
    // Every line is an object of its own, and the summary is the only one without a file.
    EXPECT_EQ(result.out,
              "{\"file\":" + name +
                  ",\"line\":1,\"column\":1,\"kind\":\"unregistered\",\"base\":\"U+845B\","
                  "\"selector\":\"U+E0105\",\"registered\":[\"U+E0100\",\"U+E0101\",\"U+E0102\"],"
                  "\"message\":\"unregistered sequence U+845B U+E0105 (葛\xF3\xA0\x84\x85); "
                  "registered selectors of U+845B: U+E0100 U+E0101 U+E0102\"}\n"
                  "{\"file\":" +
                  name +
                  ",\"line\":2,\"column\":1,\"kind\":\"orphan-selector\",\"selector\":\"U+E0100\","
                  "\"message\":\"variation selector U+E0100 has no base character before it\"}\n"
                  "{\"file\":" +
                  name +
                  ",\"line\":2,\"column\":2,\"kind\":\"error\",\"message\":\"invalid UTF-8 in "
                  "UTF-8 text at byte 12; the "
                  "rest of the file is not checked\"}\n"
                  "{\"kind\":\"summary\",\"files\":1,\"unreadable\":1,\"sequences\":2,"
                  "\"unregistered\":1,\"orphanSelectors\":1}\n");
    EXPECT_EQ(result.status, 2);
}

// A file in a Japanese legacy encoding breaks UTF-8 at its first character: the message names
// the encoding and what to do; bytes that look like neither keep the plain message.
TEST(CheckCommand, AFileInALegacyEncodingIsNamedWithWhatToDo) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string error; // after "FILE:"
    };
    // Opens with the parenthesis that closes the "(invalid UTF-8 at byte" part of each case's
    // text.
    const std::string advice = "); save it as UTF-8, or UTF-16 with a byte order mark (in "
                               "EmEditor: File > Save As, Encoding), and check it again\n";
    const Case cases[] = {
        // 葛飾区 and ひらがな in Shift_JIS.
        {"Shift_JIS", "ab \x8A\x8B\x8F\xFC\x8B\xE6\n\x82\xD0\x82\xE7\x82\xAA\x82\xC8\n",
         "1:4: error: not UTF-8 text: it looks like Shift_JIS (invalid UTF-8 at byte 3" + advice},
        {"Shift_JIS half-width katakana", "\xB6\xC0\xB6\xC5\xB1 x",
         "1:1: error: not UTF-8 text: it looks like Shift_JIS (invalid UTF-8 at byte 0" + advice},
        // 葛飾区 in EUC-JP.
        {"EUC-JP", "x\n\xB3\xEB\xBE\xFC\xB6\xE8",
         "2:1: error: not UTF-8 text: it looks like EUC-JP (invalid UTF-8 at byte 2" + advice},
        {"neither", "\xFF\xFD\xFE",
         "1:1: error: invalid UTF-8 in UTF-8 text at byte 0; the rest of the file is not "
         "checked\n"},
        // UTF-8 Japanese first: one stray byte later is no sign of another encoding.
        {"UTF-8 with a stray byte", "葛\x8A\x8B",
         "1:2: error: invalid UTF-8 in UTF-8 text at byte 3; the rest of the file is not "
         "checked\n"},
    };
    ToolFixture fixture;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = fixture.Write("legacy.txt", c.bytes);
        const ToolResult result = fixture.Run({"check", file});
        EXPECT_EQ(result.err, file + ":" + c.error);
        // Recognizing the encoding does not make the file readable: the status is 2, as for other
        // broken text.
        EXPECT_EQ(result.status, 2);
    }
}

// A POSIX file name is any bytes; the JSON lines carry one that is not UTF-8 escaped, so each
// line stays valid JSON.
TEST(CheckCommand, JsonOfAFileNameThatIsNotUtf8StaysValid) {
    ToolFixture fixture;
    // 葛.txt with its name in Shift_JIS.
    const std::string file = fixture.Write("\x8A\x8B.txt", "\xF3\xA0\x84\x80");
    const ToolResult result = fixture.Run({"check", "--json", file});
    const std::string name = fixture.Folder().Path().string() + "/\\udc8a\\udc8b.txt";
    // Searching backwards from position 0 can match only at the start, so this checks the
    // beginning of the first line and leaves the rest open.
    EXPECT_EQ(result.out.rfind("{\"file\":\"" + name + "\",\"line\":1,\"column\":1,", 0), 0u)
        << result.out;
    // The odd name is not an error; the 1 comes from the orphan selector in the file.
    EXPECT_EQ(result.status, 1);
}

TEST(CheckCommand, JsonStringsEscapeQuotesBackslashesAndControls) {
    EXPECT_EQ(tools::JsonString("a\"b\\c\td\x01"
                                "葛"),
              "\"a\\\"b\\\\c\\u0009d\\u0001葛\"");
    // A byte of no UTF-8 character, a lone continuation byte and a cut character.
    EXPECT_EQ(tools::JsonString("a\xFF\x80"
                                "b\xE8\x91"),
              "\"a\\udcff\\udc80b\\udce8\\udc91\"");
}

} // namespace
} // namespace glyphwell::test
