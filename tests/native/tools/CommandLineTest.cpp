// ivdlookup's conventions: --help and --version, bad usage and unreadable inputs (exit 2 with a
// message on the error stream), and where the sequence file comes from.
#include "ToolRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace glyphwell::test {
namespace {

// Runs ivdlookup with whole command lines and compares its exit status, output stream and error
// stream with fixed text. Tests that go through Run name no sequence file and still expect the
// fixture's registrations in the output. Tests that go through RunBare spell out the command line
// themselves and pass, as second argument, the folder that counts as the one the program is in.
// Text written with the fixture's Write lands in its temporary inputs, so those calls come before
// the run that reads them.
TEST(CommandLine, HelpAndVersionNeedNoSequenceFile) {
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{"--help"}, {"-h"}, {"check", "--help"}}) {
        const ToolResult result = ToolFixture::RunBare(arguments, {});
        EXPECT_EQ(result.status, 0);
        // Searching with rfind from position 0 can only match at the very start, so a result of 0
        // means the output begins with this text; what follows it is left open.
        EXPECT_EQ(result.out.rfind("usage: ivdlookup", 0), 0u) << result.out;
        EXPECT_EQ(result.err, "");
    }
    const ToolResult version = ToolFixture::RunBare({"--version"}, {});
    EXPECT_EQ(version.status, 0);
    // GLYPHWELL_VERSION has to be a string literal, since it is joined to its neighbours at
    // compile time. The whole output is compared, so the version stands on one line with nothing
    // after it.
    EXPECT_EQ(version.out, "ivdlookup " GLYPHWELL_VERSION "\n");
}

TEST(CommandLine, BadUsageExitsWithTwoAndSaysWhy) {
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    // A missing value is tested in both spellings: --font as the last word, and --sequences= with
    // nothing after the equals sign. The later cases use options that exist but belong to another
    // command, which must be refused and not ignored.
    const Case cases[] = {
        {{}, "nothing to look up"},
        {{"check"}, "check needs a FILE"},
        {{"fonts"}, "fonts needs a DIR"},
        {{"--frobnicate", "845B"}, "unknown option --frobnicate"},
        {{"845B", "--font"}, "--font needs a value"},
        {{"check", "a.txt", "--sequences="}, "--sequences needs a value"},
        {{"find"}, "find needs an ID"},
        {{"--json", "845B"}, "--json belongs to check and find"},
        {{"fonts", "--font", "a.ttf", "/usr"}, "--font does not go with fonts"},
        {{"check", "--system", "a.txt"}, "--system belongs to fonts"},
        {{"fonts", "--system", "/usr"},
         "fonts --system takes no DIR: it looks at the installed fonts"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const ToolResult result = ToolFixture::RunBare(c.arguments, {});
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        // The expected start runs from the message through the line end into the usage text, so
        // extra words after the message would fail here.
        EXPECT_EQ(result.err.rfind("ivdlookup: error: " + c.message + "\nusage: ivdlookup", 0), 0u)
            << result.err;
    }
}

TEST(CommandLine, ACharacterThatIsNoCodePointIsBadUsage) {
    ToolFixture fixture;
    // Each argument fails differently: letters that are not hexadecimal, the prefix without
    // digits, the prefix before a character, 110000, which is one past the last code point 10FFFF,
    // and a byte that cannot occur in UTF-8.
    for (const char* argument : {"xyz", "U+", "U+葛", "110000", "\xFF"}) {
        const ToolResult result = fixture.Run({argument});
        EXPECT_EQ(result.status, 2) << argument;
        EXPECT_EQ(
            result.err.rfind(std::string("ivdlookup: error: not a character or a code point: ") +
                                 argument +
                                 " (give the characters, such as 葛, or "
                                 "hexadecimal such as 845B or U+845B)\n",
                             0),
            0u)
            << result.err;
    }
}

// Each character of an argument is looked up in turn, and bare hexadecimal, which could be taken
// for characters, says which code point it was read as.
TEST(CommandLine, LookupTakesEveryCharacterOfAnArgumentAndEchoesBareHexadecimal) {
    ToolFixture fixture;
    const ToolResult characters = fixture.Run({"葛飾"});
    EXPECT_EQ(characters.status, 0) << characters.err;
    EXPECT_EQ(characters.out.rfind("U+845B 葛: 3 registered sequences\n", 0), 0u) << characters.out;
    // The leading line end in the searched text makes sure that the second character's result
    // starts a line of its own.
    EXPECT_NE(characters.out.find("\nU+98FE 飾: no registered sequences\n"), std::string::npos)
        << characters.out;

    // The echo keeps the lower case as typed while the code point is printed in upper case. The
    // argument ab could be two letters or a number, and the expected result is the number, U+00AB.
    const ToolResult hexadecimal = fixture.Run({"845b", "ab"});
    EXPECT_EQ(hexadecimal.out.rfind("U+845B 葛 (read from the hexadecimal 845b): 3 registered "
                                    "sequences\n",
                                    0),
              0u)
        << hexadecimal.out;
    EXPECT_NE(hexadecimal.out.find("\nU+00AB \u00AB (read from the hexadecimal ab): no "
                                   "registered sequences\n"),
              std::string::npos)
        << hexadecimal.out;
}

TEST(CommandLine, OptionsStandAnywhereAndTheCommandIsTheFirstOtherWord) {
    ToolFixture fixture;
    // The file holds just the selector U+E0100 with no character before it, so a run that reads
    // both files properly has one finding at 1:1.
    const std::string file = fixture.Write("text.txt", "\xF3\xA0\x84\x80");
    // The option comes after the command, before it, joined by an equals sign, and under its other
    // name --file. The last spelling also puts a lone -- before the file, which must not be taken
    // for a file name.
    const std::vector<std::vector<std::string>> spellings = {
        {"check", "--sequences", fixture.SequencesPath(), file},
        {"--sequences", fixture.SequencesPath(), "check", file},
        {"--sequences=" + fixture.SequencesPath(), "check", file},
        {"--file", fixture.SequencesPath(), "check", "--", file},
    };
    for (const auto& arguments : spellings) {
        const ToolResult result = ToolFixture::RunBare(arguments, {});
        // Status 1 means that check ran and found something; a misread option or path would give
        // 2.
        EXPECT_EQ(result.status, 1) << arguments[0] << " " << arguments[1];
        EXPECT_EQ(result.out.rfind(file + ":1:1: variation selector", 0), 0u) << result.out;
    }
}

TEST(CommandLine, LookupPrintsTheSequencesOfEachCharacter) {
    ToolFixture fixture;
    // A character without registered sequences leaves the status at 0 here, whereas find exits
    // with 1 for an unknown identifier.
    const ToolResult result = fixture.Run({"U+20B9F", "a"});
    EXPECT_EQ(result.status, 0);
    // In the sequence the base and the selector follow each other directly: F0 A0 AE 9F is U+20B9F
    // and F3 A0 84 80 is U+E0100. The count of one also fixes the singular wording.
    EXPECT_EQ(result.out, "U+20B9F \xF0\xA0\xAE\x9F: 1 registered sequence\n"
                          "  U+20B9F U+E0100  \xF0\xA0\xAE\x9F\xF3\xA0\x84\x80\n"
                          "    Unicode: U+20B9F U+E0100\n"
                          "    Hanyo-Denshi: KS410710\n"
                          "U+0061 a: no registered sequences\n");
}

TEST(SequenceFile, WithoutTheOptionTheFileBesideTheProgramIsRead) {
    ToolFixture fixture;
    // This run has to come before the Write below, while the folder still has no
    // IVD_Sequences.txt.
    const ToolResult missing = ToolFixture::RunBare({"845B"}, fixture.Folder().Path());
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "ivdlookup: error: no sequence file: give --sequences FILE, or put "
                           "IVD_Sequences.txt beside the program (in " +
                               fixture.Folder().Path().string() +
                               "); it is the file of the Unicode IVD, https://unicode.org/ivd/\n");

    // The collection name Beside appears only in this file, so finding it in the output shows
    // which file was read.
    fixture.Write("IVD_Sequences.txt", "845B E0100; Beside; X1\n");
    const ToolResult beside = ToolFixture::RunBare({"845B"}, fixture.Folder().Path());
    EXPECT_EQ(beside.status, 0) << beside.err;
    EXPECT_NE(beside.out.find("Beside: X1"), std::string::npos) << beside.out;

    // The option wins over the file beside the program.
    const ToolResult given = ToolFixture::RunBare({"--sequences", fixture.SequencesPath(), "845B"},
                                                  fixture.Folder().Path());
    // The file beside the program is still there and has no such line for 845B, so this text can
    // only come from the file given by the option.
    EXPECT_NE(given.out.find("Adobe-Japan1: CID+1481"), std::string::npos) << given.out;
}

TEST(SequenceFile, ASequenceFileThatDoesNotLoadIsAnUnreadableInputAndSaysWhy) {
    ToolFixture fixture;
    const std::string bad = fixture.Write("bad.txt", "# fine\n845B E0100\n");
    const std::string missing = (fixture.Folder().Path() / "none.txt").string();
    const std::string folder = fixture.Folder().Path().string();
    struct Case {
        std::string path;
        std::string message;
    };
    // A fault inside the file is reported under its path and line number, while a path that cannot
    // be read is reported under the program's name.
    const Case cases[] = {
        {bad, bad + ":2: error: not a sequence file: this line is not of the form 'BASE SELECTOR; "
                    "COLLECTION; IDENTIFIER' (in hexadecimal: 845B E0100; Adobe-Japan1; "
                    "CID+1481); give IVD_Sequences.txt of the Unicode IVD, "
                    "https://unicode.org/ivd/\n"},
        {missing, "ivdlookup: error: sequence file " + missing + ": no such file\n"},
        {folder, "ivdlookup: error: sequence file " + folder +
                     ": is a folder; give the sequence file in it (" +
                     (fixture.Folder().Path() / "IVD_Sequences.txt").string() + ")\n"},
    };
    for (const Case& c : cases) {
        // Lookup and check must fail with the same message. The file bad also serves as the text
        // to check, but the empty output shows that no finding or summary was printed for it.
        for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
                 {"--sequences", c.path, "845B"}, {"check", "--sequences", c.path, bad}}) {
            const ToolResult result = ToolFixture::RunBare(arguments, {});
            EXPECT_EQ(result.status, 2);
            EXPECT_EQ(result.out, "");
            EXPECT_EQ(result.err, c.message);
        }
    }
}

} // namespace
} // namespace glyphwell::test
