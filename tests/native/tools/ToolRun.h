// Runs ivdlookup in the test's process, with a sequence file and text files written by the test,
// and keeps what it wrote to each stream.
#pragma once

#include "tests/native/database/TempFolder.h"
#include "tools/ivdlookup/IvdlookupTool.h"
#include "tools/ivdlookup/SystemFonts.h"

#include <string>
#include <vector>

namespace glyphwell::test {

inline constexpr const char* kIpamjMinchoPath = "/usr/share/fonts/truetype/ipamj/ipamjm.ttf";

// 葛 with three selectors over two collections (E0102 in both), 𠮟 (above U+FFFF) with one.
inline constexpr const char* kFixtureSequences = "# sequences for the tests\n"
                                                 "845B E0100; Adobe-Japan1; CID+1481\n"
                                                 "845B E0101; Adobe-Japan1; CID+7652\n"
                                                 "845B E0102; Hanyo-Denshi; JA1975\n"
                                                 "845B E0102; Moji_Joho; MJ022335\n"
                                                 "20B9F E0100; Hanyo-Denshi; KS410710\n"
                                                 "# EOF\n";

struct ToolResult {
    int status = -1;
    std::string out;
    std::string err;
};

class CapturedOutput : public tools::ToolOutput {
public:
    void Out(std::string_view text) override { out += text; }
    void Err(std::string_view text) override { err += text; }
    std::string out;
    std::string err;
};

// A folder with the fixture sequence file as sequences.txt.
class ToolFixture {
public:
    ToolFixture() { m_sequences = m_folder.Write("sequences.txt", kFixtureSequences).string(); }

    [[nodiscard]] const TempFolder& Folder() const { return m_folder; }
    [[nodiscard]] const std::string& SequencesPath() const { return m_sequences; }

    // Writes a file into the folder and returns its path.
    std::string Write(const std::string& name, std::string_view bytes) const {
        return m_folder.Write(name, bytes).string();
    }

    // ivdlookup with --sequences set to the fixture; programFolder empty unless given.
    ToolResult Run(std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin(), {"--sequences", m_sequences});
        return RunBare(arguments, {});
    }

    // ivdlookup with --sequences set to the fixture and systemFonts as the installed fonts.
    ToolResult RunWithSystemFonts(std::vector<std::string> arguments,
                                  const tools::SystemFontSource& systemFonts) const {
        arguments.insert(arguments.begin(), {"--sequences", m_sequences});
        return RunBare(arguments, {}, &systemFonts);
    }

    static ToolResult RunBare(const std::vector<std::string>& arguments,
                              const std::filesystem::path& programFolder,
                              const tools::SystemFontSource* systemFonts = nullptr) {
        CapturedOutput output;
        ToolResult result;
        result.status = tools::RunIvdlookup(arguments, programFolder, output, nullptr, systemFonts);
        result.out = std::move(output.out);
        result.err = std::move(output.err);
        return result;
    }

private:
    TempFolder m_folder;
    std::string m_sequences;
};

} // namespace glyphwell::test
