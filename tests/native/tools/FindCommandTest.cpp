// ivdlookup find: the sequences registered under an identifier, however it is typed, in the
// lookup's format and as JSON lines; an identifier nobody registered says so.
#include "ToolRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace glyphwell::test {
namespace {

// Runs the find command on identifiers and compares the text or JSON it prints with the
// registrations expected. Most tests use the fixture's small sequence file, where whole outputs
// can be fixed; the last one reads the real file and fixes just the start of each result. Status 0
// means every identifier was found, 1 that at least one is unknown, and 2 that the question itself
// cannot be answered. This constant is the item that all spellings of one identifier must lead to.
const std::string kMj022335Item = "  U+845B U+E0102  葛\xF3\xA0\x84\x82\n"
                                  "    Unicode: U+845B U+E0102\n"
                                  "    Hanyo-Denshi: JA1975\n"
                                  "    Moji_Joho: MJ022335\n";

TEST(FindCommand, AnIdentifierMatchesInAnyCaseWithOrWithoutItsCollection) {
    ToolFixture fixture;
    // The spellings vary the case, the separator between collection and identifier (colon, colon
    // and space, semicolon, space) and the spaces around the whole.
    for (const char* id : {"MJ022335", "mj022335", "Moji_Joho:MJ022335", "moji_joho: mj022335",
                           "Moji_Joho;MJ022335", "Moji_Joho MJ022335", " MJ022335 "}) {
        const ToolResult result = fixture.Run({"find", id});
        EXPECT_EQ(result.status, 0) << id << ": " << result.err;
        // The heading repeats the argument exactly as typed, outer spaces included, while the item
        // shows the registered spelling. The item also lists the sequence's other registration,
        // JA1975, even when the argument names Moji_Joho.
        EXPECT_EQ(result.out, std::string(id) + ": 1 registered sequence\n" + kMj022335Item) << id;
        EXPECT_EQ(result.err, "") << id;
    }
}

TEST(FindCommand, EachIdentifierInTurnAndAnUnknownOneSaysSoAndExitsWithOne) {
    ToolFixture fixture;
    // JA1975 is registered, but under Hanyo-Denshi, so asking for it in Adobe-Japan1 finds
    // nothing. One unknown identifier is enough for status 1, although the first is found and
    // printed.
    const ToolResult result = fixture.Run({"find", "CID+7652", "MJ999999", "Adobe-Japan1:JA1975"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "CID+7652: 1 registered sequence\n"
                          "  U+845B U+E0101  葛\xF3\xA0\x84\x81\n"
                          "    Unicode: U+845B U+E0101\n"
                          "    Adobe-Japan1: CID+7652\n"
                          "MJ999999: no sequence is registered under this identifier\n"
                          "Adobe-Japan1:JA1975: no sequence is registered under this "
                          "identifier\n");
    EXPECT_EQ(result.err, "");
}

TEST(FindCommand, ACollectionTheFileDoesNotHaveIsNamedWithThoseItHas) {
    ToolFixture fixture;
    // The hyphen stands where the registered name has an underscore. Case is ignored in collection
    // names but punctuation is not, and an unknown collection is an error with status 2, not an
    // unknown identifier with status 1.
    const ToolResult result = fixture.Run({"find", "Moji-Joho:MJ022335"});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "ivdlookup: error: Moji-Joho:MJ022335: no collection named Moji-Joho "
                          "(the sequence file has Adobe-Japan1, Hanyo-Denshi, Moji_Joho)\n");
}

TEST(FindCommand, JsonGivesOneObjectPerRegistrationAndOneForAnUnknownIdentifier) {
    ToolFixture fixture;
    // In each object id keeps the argument as typed and identifier gives the registered form, as
    // ja1975 and JA1975 show. The same sequence is also registered as MJ022335, but only the
    // registration that matched gets an object.
    const ToolResult result = fixture.Run({"find", "--json", "ja1975", "KS410710", "X1"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out,
              "{\"id\":\"ja1975\",\"kind\":\"sequence\",\"collection\":\"Hanyo-Denshi\","
              "\"identifier\":\"JA1975\",\"base\":\"U+845B\",\"selector\":\"U+E0102\","
              "\"sequence\":\"葛\xF3\xA0\x84\x82\"}\n"
              "{\"id\":\"KS410710\",\"kind\":\"sequence\",\"collection\":\"Hanyo-Denshi\","
              "\"identifier\":\"KS410710\",\"base\":\"U+20B9F\",\"selector\":\"U+E0100\","
              "\"sequence\":\"\xF0\xA0\xAE\x9F\xF3\xA0\x84\x80\"}\n"
              "{\"id\":\"X1\",\"kind\":\"unknown\",\"message\":\"no sequence is registered under "
              "this identifier\"}\n");
}

TEST(FindCommand, WithAFontEachSequenceSaysWhetherTheFontHasIt) {
    // The expected marks depend on what this particular font contains, so without it the test is
    // skipped and not failed.
    if (!std::filesystem::exists(kIpamjMinchoPath)) {
        GTEST_SKIP() << kIpamjMinchoPath << " is not installed (fonts-ipamj-mincho)";
    }
    ToolFixture fixture;
    const ToolResult text = fixture.Run({"find", "--font", kIpamjMinchoPath, "CID+1481"});
    EXPECT_EQ(text.out, "CID+1481: 1 registered sequence\n"
                        "  U+845B U+E0100  葛\xF3\xA0\x84\x80  not in the font\n"
                        "    Unicode: U+845B U+E0100\n"
                        "    Adobe-Japan1: CID+1481\n");
    const ToolResult json = fixture.Run({"find", "--json", "--font", kIpamjMinchoPath, "MJ022335"});
    // Matching up to the closing brace fixes inFont as the last member of the object.
    EXPECT_NE(json.out.find(",\"inFont\":true}"), std::string::npos) << json.out;
}

// The real sequence file: the identifiers people ask about most.
TEST(FindCommand, FindsRegisteredGlyphsInTheRealSequenceFile) {
    const std::filesystem::path real =
        std::filesystem::path(GLYPHWELL_SHARED_DIR) / "data" / "IVD_Sequences.txt";
    if (!std::filesystem::exists(real)) {
        GTEST_SKIP() << real << " is absent";
    }
    struct Case {
        const char* id;
        const char* sequence; // the item's first line
    };
    const Case cases[] = {
        {"MJ022335", "  U+845B U+E0102  葛\xF3\xA0\x84\x82\n"},
        {"CID+1481", "  U+845B U+E0100  葛\xF3\xA0\x84\x80\n"},
        {"cid+1481", "  U+845B U+E0100  葛\xF3\xA0\x84\x80\n"},
        {"Adobe-Japan1:CID+1481", "  U+845B U+E0100  葛\xF3\xA0\x84\x80\n"},
    };
    for (const Case& c : cases) {
        // RunBare is used so that the real file is the only sequence file on the command line.
        const ToolResult result =
            ToolFixture::RunBare({"--sequences", real.string(), "find", c.id}, {});
        EXPECT_EQ(result.status, 0) << c.id << ": " << result.err;
        // Only the heading and the item's first line are compared, which leaves the registrations
        // listed below them free to differ from the fixture's.
        EXPECT_EQ(result.out.rfind(std::string(c.id) + ": 1 registered sequence\n" + c.sequence, 0),
                  0u)
            << result.out;
    }
    const ToolResult unknown =
        ToolFixture::RunBare({"--sequences", real.string(), "find", "MJ999999"}, {});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_EQ(unknown.out, "MJ999999: no sequence is registered under this identifier\n");
}

} // namespace
} // namespace glyphwell::test
