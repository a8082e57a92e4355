// What the commands of ivdlookup share: the sequence file and the font they read, and how they
// complain. Each command is a file of its own (LookupCommand.cpp, CheckCommand.cpp,
// FontsCommand.cpp); RunIvdlookup picks one.
#pragma once

#include "database/IvdSequenceTable.h"
#include "tools/ivdlookup/CommandLine.h"
#include "tools/ivdlookup/IvdlookupTool.h"
#include "variants/CoverageList.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace glyphwell::tools {

// "ivdlookup: text" on the error stream.
void Complain(ToolOutput& output, std::string_view text);

// "1 file", "2 files".
[[nodiscard]] std::string Plural(std::uint64_t count, std::string_view one, std::string_view many);

// Loads the sequence file into table, or complains and returns false.
[[nodiscard]] bool LoadTable(const CommandLine& line, const std::filesystem::path& programFolder,
                             IvdSequenceTable& table, ToolOutput& output);

// The font of --font: its coverage, and the name the findings call it by.
struct CheckedFont {
    CoverageList coverage;
    std::string name;
};

// Reads the font of --font (FILE or FILE#INDEX), or complains and returns false.
[[nodiscard]] bool LoadFont(std::string_view text, CheckedFont& font, ToolOutput& output);

// The commands; each returns the exit status.
[[nodiscard]] int RunLookup(const CommandLine& line, const IvdSequenceTable& table,
                            ToolOutput& output);
[[nodiscard]] int RunCheck(const CommandLine& line, const IvdSequenceTable& table,
                           ToolOutput& output);
[[nodiscard]] int RunFonts(const CommandLine& line, const IvdSequenceTable& table,
                           ToolOutput& output);

} // namespace glyphwell::tools
