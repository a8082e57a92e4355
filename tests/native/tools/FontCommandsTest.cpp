// ivdlookup with a real font (IPAmj Mincho): check and the lookup mark the sequences the font
// lacks, fonts lists it with its counts per collection, and files that are no font are refused.
#include "ToolRun.h"
#include "tools/ivdlookup/FamilyNames.h"
#include "tools/ivdlookup/FontCoverage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace glyphwell::test {
namespace {

// IPAmj Mincho has 葛 U+E0102 (Hanyo-Denshi and Moji_Joho) but not U+E0100 or U+E0101
// (Adobe-Japan1), and not 𠮟 U+E0100.
class IpamjMinchoTest : public testing::Test {
protected:
    // A skip in SetUp keeps the test body from running, so the tests of this class need no check
    // of their own for the font.
    void SetUp() override {
        if (!std::filesystem::exists(kIpamjMinchoPath)) {
            GTEST_SKIP() << kIpamjMinchoPath << " is not installed (fonts-ipamj-mincho)";
        }
    }
    // GoogleTest builds a new object of this class for each test, so files written by one test are
    // not in the fixture of the next.
    ToolFixture m_fixture;
};

TEST_F(IpamjMinchoTest, CheckReportsTheRegisteredSequencesTheFontLacks) {
    struct Case {
        const char* what;
        std::string text;
        // The text after the file's path, which is known only once the file is written; empty when
        // nothing is to be reported.
        std::string findings;
        // The summary line without its opening "1 file, " and without the line end.
        std::string counts;
        int status;
    };
    const Case cases[] = {
        {"葛 U+E0102 is covered", "葛\xF3\xA0\x84\x82", "",
         "1 variation sequence: 0 unregistered, 0 orphan selectors, 0 not in ipamjm.ttf", 0},
        {"葛 U+E0100 is not", "葛\xF3\xA0\x84\x80",
         ":1:1: sequence U+845B U+E0100 (葛\xF3\xA0\x84\x80) is not in the font ipamjm.ttf\n",
         "1 variation sequence: 0 unregistered, 0 orphan selectors, 1 not in ipamjm.ttf", 1},
        {"nor 𠮟 U+E0100", "a\n \xF0\xA0\xAE\x9F\xF3\xA0\x84\x80",
         ":2:2: sequence U+20B9F U+E0100 (\xF0\xA0\xAE\x9F\xF3\xA0\x84\x80) is not in the font "
         "ipamjm.ttf\n",
         "1 variation sequence: 0 unregistered, 0 orphan selectors, 1 not in ipamjm.ttf", 1},
        // The font has 葛 U+E0103, but the fixture does not register it: reported once, as
        // unregistered, and not also as present or absent in the font.
        {"an unregistered sequence is not asked about", "葛\xF3\xA0\x84\x83",
         ":1:1: unregistered sequence U+845B U+E0103 (葛\xF3\xA0\x84\x83); registered "
         "selectors of U+845B: U+E0100 U+E0101 U+E0102\n",
         "1 variation sequence: 1 unregistered, 0 orphan selectors, 0 not in ipamjm.ttf", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = m_fixture.Write("text.txt", c.text);
        // Naming face 0 explicitly must change nothing, and the messages must show the font's file
        // name without the #0.
        for (const std::string& font :
             {std::string(kIpamjMinchoPath), std::string(kIpamjMinchoPath) + "#0"}) {
            const ToolResult result = m_fixture.Run({"check", file, "--font", font});
            // The path belongs to the finding, so it is left out when there is none; otherwise a
            // bare path would be expected before the summary.
            const std::string findings = c.findings.empty() ? "" : file + c.findings;
            EXPECT_EQ(result.out, findings + "1 file, " + c.counts + "\n");
            EXPECT_EQ(result.err, "");
            EXPECT_EQ(result.status, c.status);
        }
    }
}

TEST_F(IpamjMinchoTest, LookupMarksEachSequenceInOrNotInTheFont) {
    const ToolResult result = m_fixture.Run({"--font", kIpamjMinchoPath, "葛"});
    // Two of the three sequences are missing from the font, yet the status is 0: a lookup only
    // informs, while check exits with 1 for the same lack.
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "U+845B 葛: 3 registered sequences, 1 in ipamjm.ttf\n"
                          "  U+845B U+E0100  葛\xF3\xA0\x84\x80  not in the font\n"
                          "    Unicode: U+845B U+E0100\n"
                          "    Adobe-Japan1: CID+1481\n"
                          "  U+845B U+E0101  葛\xF3\xA0\x84\x81  not in the font\n"
                          "    Unicode: U+845B U+E0101\n"
                          "    Adobe-Japan1: CID+7652\n"
                          "  U+845B U+E0102  葛\xF3\xA0\x84\x82  in the font\n"
                          "    Unicode: U+845B U+E0102\n"
                          "    Hanyo-Denshi: JA1975\n"
                          "    Moji_Joho: MJ022335\n");
}

// The fixture's four sequences give the totals per collection: Adobe-Japan1 has U+E0100 and
// U+E0101 of 葛, Hanyo-Denshi has U+E0102 of 葛 and U+E0100 of U+20B9F, and Moji_Joho has U+E0102 of
// 葛. The one sequence the font shares with them counts in two collections but is taken off the
// font's total once, so 11385 - 1 = 11384 are not registered.
TEST_F(IpamjMinchoTest, FontsListsTheFontsWithSequencesAndTheirCountsPerCollection) {
    const std::filesystem::path fonts = m_fixture.Folder().Path() / "fonts";
    // This creates fonts as well as deeper, so the folder exists before the files below are
    // written into it.
    std::filesystem::create_directories(fonts / "deeper");
    // The link sits one folder down and has its extension in upper case, so listing it shows that
    // subfolders are entered, links are followed and the extension's case is ignored.
    std::filesystem::create_symlink(kIpamjMinchoPath, fonts / "deeper" / "IPAmj.TTF");
    // Its extension makes it count as one of the 2 font files, but it adds no face and does not
    // turn the status into a failure.
    m_fixture.Write("fonts/broken.ttf", "not a font at all");
    m_fixture.Write("fonts/readme.txt", "not even looked at");

    const ToolResult result = m_fixture.Run({"fonts", fonts.string()});
    EXPECT_EQ(result.status, 0) << result.err;
    // Of the fixture's four sequences the font has only 葛 U+E0102, which two collections
    // register; the rest of its 11,385 sequences are not in the fixture.
    EXPECT_EQ(result.out, (fonts / "deeper" / "IPAmj.TTF").string() +
                              " (IPAmjMincho, IPAmj明朝): 11385 variation sequences\n"
                              "  Adobe-Japan1: 0 of 2\n"
                              "  Hanyo-Denshi: 1 of 2\n"
                              "  Moji_Joho: 1 of 1\n"
                              "  not registered: 11384\n"
                              "2 font files, 1 face with variation sequences\n");
}

TEST_F(IpamjMinchoTest, FontsRefusesWhatIsNoFolder) {
    const ToolResult result = m_fixture.Run({"fonts", kIpamjMinchoPath});
    EXPECT_EQ(result.status, 2);
    // The path appears twice, in the complaint and in the suggested command, because a single font
    // file is a likely thing to pass here.
    EXPECT_EQ(result.err, std::string("ivdlookup: error: ") + kIpamjMinchoPath +
                              ": not a folder; give the folders the fonts are in (a single font "
                              "file goes with --font: ivdlookup CHAR --font " +
                              kIpamjMinchoPath + ")\n");
}

TEST(FontOption, WhatIsNoUsableFontEndsTheRunBeforeAnyCheck) {
    ToolFixture fixture;
    // This sequence is registered, and a check that got as far as the text would print at least
    // its summary. The empty output expected below therefore shows that the font was refused
    // first.
    const std::string text = fixture.Write("text.txt", "葛\xF3\xA0\x84\x80");
    const std::string notAFont = fixture.Write("font.ttf", "just text");
    // The TrueType version, then a table directory that runs past the end of the file.
    const std::string brokenDirectory =
        fixture.Write("broken.ttf", std::string("\0\1\0\0\0\x09\0\0\0\0\0\0cmap", 16));
    const std::string missing = (fixture.Folder().Path() / "missing.ttf").string();
    const std::string folder = fixture.Folder().Path().string();
    struct Case {
        std::string font;
        std::string message;
    };
    // The broken font declares 9 tables, whose directory would need 12 + 9 * 16 = 156 bytes, but
    // the file has 16. It must be refused with the same words as plain text.
    std::vector<Case> cases = {
        {notAFont, "font " + notAFont + ": not an OpenType or TrueType font"},
        {brokenDirectory, "font " + brokenDirectory + ": not an OpenType or TrueType font"},
        {missing, "font " + missing + ": no such file"},
        {folder, "font " + folder + ": is a folder; give a font file in it (ivdlookup fonts " +
                     folder + " lists those with variation sequences)"},
    };
    // The face index cases need a font that opens. They are added only when it is installed, so
    // the cases above still run without it.
    if (std::filesystem::exists(kIpamjMinchoPath)) {
        const std::string ipamj = kIpamjMinchoPath;
        // The index is well formed but one past the only face, so the message names the path
        // without it.
        cases.push_back({ipamj + "#1", "font " + ipamj + ": no face #1; the file has 1 face (#0)"});
        // These endings are not a usable index: a letter, nothing, and a number beyond 32 bits.
        // They stay part of the name, so the message repeats the whole argument.
        for (const char* index : {"#x", "#", "#99999999999"}) {
            cases.push_back({ipamj + index, "font " + ipamj + index +
                                                ": the face index after # is not a number of a "
                                                "face: " +
                                                ipamj + " has 1 face (#0)"});
        }
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.font);
        // The word lookup only selects the branch below and is not passed to the program, since a
        // lookup has no command word.
        for (const char* command : {"check", "lookup"}) {
            const ToolResult result = std::string(command) == "check"
                                          ? fixture.Run({"check", text, "--font", c.font})
                                          : fixture.Run({"--font", c.font, "845B"});
            EXPECT_EQ(result.out, "");
            // The whole error stream is compared, so no usage text may follow the message as it
            // does after bad usage.
            EXPECT_EQ(result.err, "ivdlookup: error: " + c.message + "\n");
            EXPECT_EQ(result.status, 2);
        }
    }
}

// The font is the smallest that fits the format: a 12-byte header and one 16-byte table record put
// the table at offset 28, and its 4 bytes end the file at 32. The length is passed explicitly
// because the bytes start with a NUL, at which a string built from the bare literal would end.
TEST(FontOption, AFontWithoutSequencesCoversNothingAndSaysSo) {
    ToolFixture fixture;
    // One table, a 'cmap' of version 0 without encoding records: a font, but with no sequences.
    const std::string font =
        fixture.Write("plain.ttf", std::string("\0\1\0\0"           // sfntVersion
                                               "\0\1\0\0\0\0\0\0"   // numTables 1, search fields
                                               "cmap\0\0\0\0"       // tag, checksum
                                               "\0\0\0\x1C\0\0\0\4" // offset 28, length 4
                                               "\0\0\0\0",          // version 0, numTables 0
                                               32));
    const std::string text = fixture.Write("text.txt", "葛\xF3\xA0\x84\x80");
    const ToolResult result = fixture.Run({"check", text, "--font", font});
    // The note goes to the error stream and the run continues, unlike a file that is no font.
    // Status 1 then comes from the finding, not from the note.
    EXPECT_EQ(result.err, "ivdlookup: note: font " + font + " lists no variation sequences\n");
    EXPECT_EQ(result.out, text + ":1:1: sequence U+845B U+E0100 (葛\xF3\xA0\x84\x80) is not in "
                                 "the font plain.ttf\n1 file, 1 variation sequence: 0 "
                                 "unregistered, 0 orphan selectors, 1 not in plain.ttf\n");
    EXPECT_EQ(result.status, 1);
}

TEST(FontOption, AFaceIndexFollowsTheLastHashWhenOnlyDigitsFollowIt) {
    struct Case {
        const char* text;
        const char* path;
        std::uint32_t index;
    };
    // In dir#1/a.ttc the last hash is followed by more than digits, so the path stays whole and
    // the index is 0. In a#b.ttc#10 only the last hash separates the index.
    const Case cases[] = {
        {"a.ttc#2", "a.ttc", 2},
        {"a.ttf", "a.ttf", 0},
        {"dir#1/a.ttc", "dir#1/a.ttc", 0},
        {"a#b.ttc#10", "a#b.ttc", 10},
        {"a.ttc#", "a.ttc#", 0},
        {"a.ttc#x", "a.ttc#x", 0},
        {"a.ttc#99999999999", "a.ttc#99999999999", 0}, // out of range: part of the name
    };
    for (const Case& c : cases) {
        const tools::FontArgument font = tools::ParseFontArgument(c.text);
        EXPECT_EQ(font.path, c.path) << c.text;
        EXPECT_EQ(font.faceIndex, c.index) << c.text;
    }
}

// A 'name' table of the records given, each (platform, encoding, language, name id, text as
// UTF-16BE bytes).
struct NameRecord {
    std::uint16_t platform, encoding, language, nameId;
    std::string utf16be;
};
// Lays out a 6-byte header, one 12-byte record for each name, and then all the texts in a row. The
// header's third value is where the texts begin: with two records, 6 + 12 * 2 = 30.
std::string NameTable(const std::vector<NameRecord>& records) {
    // Appends the low 16 bits with the high byte first, as font tables store numbers: 0x409
    // becomes 04 09.
    const auto u16 = [](std::string& out, std::size_t value) {
        out += static_cast<char>((value >> 8) & 0xFF);
        out += static_cast<char>(value & 0xFF);
    };
    std::string table;
    u16(table, 0);
    u16(table, records.size());
    u16(table, 6 + 12 * records.size());
    std::string storage;
    for (const NameRecord& r : records) {
        u16(table, r.platform);
        u16(table, r.encoding);
        u16(table, r.language);
        u16(table, r.nameId);
        u16(table, r.utf16be.size());
        // A text's offset is the size of the storage before the text is added, so this has to come
        // before the append. With two texts of 10 bytes the offsets are 0 and 10.
        u16(table, storage.size());
        storage += r.utf16be;
    }
    return table + storage;
}

TEST(FamilyNames, TheWindowsFamilyNameInEnglishAndJapanese) {
    using namespace std::string_literals;
    // The s suffix keeps the NUL bytes, which are the high bytes of the UTF-16 letters; a plain
    // literal would convert to an empty string.
    const std::string ipamj = "\0I\0P\0A\0m\0j"s;
    const std::string mincho = "\0I\0P\0A\0m\0j\x66\x0E\x67\x1D"s; // IPAmj明朝
    const std::string british = "\0G\0B"s;
    struct Case {
        const char* what;
        std::string table;
        std::string text;
    };
    // The first cut leaves the 18 bytes of header and record plus 4 of the 10 text bytes, so the
    // record is whole but its text runs past the end. The second cut, at 10 bytes, falls inside
    // the record. Both must give no name.
    const Case cases[] = {
        {"both", NameTable({{3, 1, 0x409, 1, ipamj}, {3, 1, 0x411, 1, mincho}}),
         "IPAmj, IPAmj明朝"},
        {"US English wins over another English whatever the order",
         NameTable({{3, 1, 0x809, 1, british}, {3, 1, 0x409, 1, ipamj}}), "IPAmj"},
        {"another English when there is no US one", NameTable({{3, 1, 0x809, 1, british}}), "GB"},
        {"the same name in both languages is given once",
         NameTable({{3, 1, 0x409, 1, ipamj}, {3, 1, 0x411, 1, ipamj}}), "IPAmj"},
        {"Japanese alone", NameTable({{3, 1, 0x411, 1, mincho}}), "IPAmj明朝"},
        {"other platforms, other names and other encodings are not family names",
         NameTable({{1, 0, 0, 1, "Mac"}, {3, 1, 0x409, 4, ipamj}, {3, 0, 0x409, 1, ipamj}}), ""},
        {"a string past the end of the table is left out",
         NameTable({{3, 1, 0x409, 1, ipamj}}).substr(0, 18 + 4), ""},
        {"a table cut in its records", NameTable({{3, 1, 0x409, 1, ipamj}}).substr(0, 10), ""},
        {"no table", "", ""},
    };
    for (const Case& c : cases) {
        // The reader gets a pointer and a length over the string's bytes, so the cut tables really
        // end where substr ended them.
        const tools::FamilyNames names = tools::ReadFamilyNames(
            {reinterpret_cast<const std::uint8_t*>(c.table.data()), c.table.size()});
        EXPECT_EQ(tools::FamilyNamesText(names), c.text) << c.what;
    }
}

} // namespace
} // namespace glyphwell::test
