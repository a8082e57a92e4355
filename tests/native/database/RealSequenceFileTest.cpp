// The published sequence file (2014 edition) against an independent reading of its lines.
#include "database/IvdSequenceTable.h"
#include "database/SequenceText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace glyphwell::test {
namespace {

// Loads the published file once for the whole suite through IvdSequenceTable, reads it a second
// time with a simple line splitter, and compares the two results. The suite's set-up fills a
// shared table and a shared list of lines, which the tests then only read. If the file is absent,
// both pointers stay null and the tests are skipped. The comparisons cover counts per collection,
// selectors per base and the description of each key.
const std::filesystem::path kRealFile =
    std::filesystem::path(GLYPHWELL_SHARED_DIR) / "data" / "IVD_Sequences.txt";

// The file's data lines as a plain reading sees them: "BASE SELECTOR; COLLECTION; ID".
struct FileLine {
    IvdSequenceKey key;
    std::string collection;
    std::string sequenceId;
};

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    const auto last = text.find_last_not_of(' ');
    // For text of spaces alone both searches give npos, so it returns before the subtraction.
    // Example: " Adobe-Japan1" has first 1 and last 12, so 12 characters are kept.
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// Expects the published layout on each data line: base, one space, selector, then two semicolons.
// It has no error handling of its own; std::stoul throws where a number has no digits.
std::vector<FileLine> ReadLinesPlainly() {
    std::vector<FileLine> lines;
    std::ifstream in(kRealFile);
    std::string text;
    while (std::getline(in, text) && text != "# EOF") {
        if (text.empty() || text[0] == '#') {
            continue;
        }
        const auto semicolon1 = text.find(';');
        const auto semicolon2 = text.find(';', semicolon1 + 1);
        const std::string codePoints = text.substr(0, semicolon1);
        const auto space = codePoints.find(' ');
        FileLine line;
        line.key.base =
            static_cast<std::uint32_t>(std::stoul(codePoints.substr(0, space), nullptr, 16));
        line.key.selector =
            static_cast<std::uint32_t>(std::stoul(codePoints.substr(space + 1), nullptr, 16));
        // In "845B E0102; Hanyo-Denshi; JA1975" the semicolons are at 10 and 24, so 13 characters
        // from position 11 are taken and the leading space is trimmed.
        line.collection = Trimmed(text.substr(semicolon1 + 1, semicolon2 - semicolon1 - 1));
        line.sequenceId = Trimmed(text.substr(semicolon2 + 1));
        lines.push_back(std::move(line));
    }
    return lines;
}

class RealSequenceFile : public testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!std::filesystem::exists(kRealFile)) {
            return;
        }
        s_table = new IvdSequenceTable;
        const ExclusiveLockGuard guard(s_table->Lock());
        s_table->Load(kRealFile.u16string());
        s_lines = new std::vector<FileLine>(ReadLinesPlainly());
    }
    static void TearDownTestSuite() {
        delete s_table;
        delete s_lines;
        s_table = nullptr;
        s_lines = nullptr;
    }
    void SetUp() override {
        // Skipping in SetUp keeps the test body from running, so the null table and lines are not
        // dereferenced.
        if (s_table == nullptr) {
            GTEST_SKIP() << kRealFile << " is absent";
        }
    }

    static IvdSequenceTable* s_table;
    static std::vector<FileLine>* s_lines;
};

IvdSequenceTable* RealSequenceFile::s_table = nullptr;
std::vector<FileLine>* RealSequenceFile::s_lines = nullptr;

TEST_F(RealSequenceFile, CountsPerCollection) {
    std::map<std::string, std::size_t> expected;
    for (const FileLine& line : *s_lines) {
        ++expected[line.collection];
    }
    std::map<std::string, std::size_t> loaded;
    for (const IvdSequenceRecord& record : s_table->AllRecords()) {
        ++loaded[std::string(s_table->CollectionName(record))];
    }
    EXPECT_EQ(loaded, expected);
    EXPECT_EQ(s_table->AllRecords().size(), 38434u);
    EXPECT_EQ(loaded.size(), 3u);
    // operator[] adds a missing name with count 0, so the size is checked before this line. A
    // misspelt collection would leave the sum short of the total.
    EXPECT_EQ(loaded["Adobe-Japan1"] + loaded["Hanyo-Denshi"] + loaded["Moji_Joho"], 38434u);
}

TEST_F(RealSequenceFile, SelectorsOfEveryBaseAreDistinctAndAscending) {
    std::map<std::uint32_t, std::set<std::uint32_t>> expected;
    for (const FileLine& line : *s_lines) {
        // The set drops the repeats that come from several collections registering one sequence,
        // and it iterates in ascending order, which is the order SelectorsOf must give.
        expected[line.key.base].insert(line.key.selector);
    }
    for (const auto& [base, selectors] : expected) {
        const std::u32string listed = s_table->SelectorsOf(base);
        ASSERT_EQ(std::u32string(selectors.begin(), selectors.end()), listed) << std::hex << base;
    }
    // 葛 is registered in Adobe-Japan1, Hanyo-Denshi and Moji_Joho; E0102..E0108 in two of them.
    EXPECT_EQ(s_table->RecordsOfBase(0x845B).size(), 17u);
    EXPECT_EQ(s_table->SelectorsOf(0x845B).size(), 10u);
}

TEST_F(RealSequenceFile, DescriptionsListCollectionsInFileOrder) {
    std::map<IvdSequenceKey, std::vector<const FileLine*>> byKey;
    for (const FileLine& line : *s_lines) {
        // Lines are pushed in reading order, so each key's vector holds the collections in file
        // order.
        byKey[line.key].push_back(&line);
    }
    std::size_t shared = 0;
    for (const auto& [key, lines] : byKey) {
        WideString expected = GLYPHWELL_WIDE("Unicode: ") + FormatSequenceLabel(key);
        // Takes each line of the key without dropping repeats, whereas the description lists a
        // repeated pair once. The comparison therefore relies on the file having no identical pair
        // twice under one key.
        for (const FileLine* line : lines) {
            // The file is ASCII, so widening is a plain copy here.
            expected += GLYPHWELL_WIDE('\n');
            expected.append(line->collection.begin(), line->collection.end());
            expected += GLYPHWELL_WIDE(": ");
            expected.append(line->sequenceId.begin(), line->sequenceId.end());
        }
        if (lines.size() > 1) {
            ++shared;
        }
        ASSERT_EQ(FormatSequenceDescription(key, *s_table), expected);
    }
    // Makes sure that keys with several lines did occur, as otherwise the order of the collections
    // would not have been tested.
    EXPECT_GT(shared, 0u);
    EXPECT_EQ(FormatSequenceDescription({0x845B, 0xE0102}, *s_table),
              GLYPHWELL_WIDE("Unicode: U+845B U+E0102\nHanyo-Denshi: JA1975\nMoji_Joho: MJ022335"));
}

} // namespace
} // namespace glyphwell::test
