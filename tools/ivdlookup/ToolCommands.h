// What the commands of ivdlookup share: the sequence file and the font they read, and how they
// complain. Each command is a file of its own (LookupCommand.cpp, CheckCommand.cpp,
// FontsCommand.cpp); RunIvdlookup picks one.
#pragma once

#include "database/IvdSequenceTable.h"
#include "tools/ivdlookup/CommandLine.h"
#include "tools/ivdlookup/IvdlookupTool.h"
#include "tools/ivdlookup/SystemFonts.h"
#include "variants/CoverageList.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace glyphwell::tools {

// Every message has one form, as compilers write theirs: "WHERE: error: text" or
// "WHERE: note: text", WHERE being "FILE:LINE:COLUMN" for a place in a text and "ivdlookup"
// otherwise. These two write the "ivdlookup" ones.
void Complain(ToolOutput& output, std::string_view text);
void Remark(ToolOutput& output, std::string_view text);

// "is a folder; give ..." when path names a folder, with what to give instead; empty otherwise.
[[nodiscard]] std::string FolderComplaint(std::string_view path, std::string_view insteadGive);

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

// The lines of one registered sequence as the lookup prints them: its code points and the
// sequence itself, with covered given whether the font has it, then its collections and
// identifiers. The caller holds the table's lock shared.
[[nodiscard]] std::string SequenceItemText(IvdSequenceKey key, const IvdSequenceTable& table,
                                           const std::u32string* covered);

// The commands; each returns the exit status.
[[nodiscard]] int RunLookup(const CommandLine& line, const IvdSequenceTable& table,
                            ToolOutput& output);
[[nodiscard]] int RunCheck(const CommandLine& line, const IvdSequenceTable& table,
                           const FileNamePatterns* patterns, ToolOutput& output);
[[nodiscard]] int RunFind(const CommandLine& line, const IvdSequenceTable& table,
                          ToolOutput& output);
// fonts --system, from the fonts of source (none: not on this system).
[[nodiscard]] int RunSystemFonts(const IvdSequenceTable& table, const SystemFontSource* source,
                                 ToolOutput& output);
[[nodiscard]] int RunFonts(const CommandLine& line, const IvdSequenceTable& table,
                           ToolOutput& output);

} // namespace glyphwell::tools
