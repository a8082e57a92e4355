// The command line of ivdlookup, parsed without running anything:
//   ivdlookup [--sequences FILE] [--font FILE[#INDEX]] CHAR...
//   ivdlookup check [--sequences FILE] [--font FILE[#INDEX]] [--json] FILE...
//   ivdlookup find [--sequences FILE] [--font FILE[#INDEX]] [--json] ID...
//   ivdlookup fonts [--sequences FILE] DIR...
//   ivdlookup fonts [--sequences FILE] --system
//   ivdlookup --help | --version
// The command word is the first word that is no option. Options may stand anywhere, as --name VALUE
// or --name=VALUE; "--" ends them. --file is the older spelling of --sequences.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace glyphwell::tools {

enum class ToolCommand { Lookup, Check, Find, Fonts };

struct CommandLine {
    ToolCommand command = ToolCommand::Lookup;
    std::vector<std::string> operands;
    std::optional<std::string> sequencesFile;
    std::optional<std::string> font;
    bool json = false;
    bool systemFonts = false; // fonts --system: the installed fonts, as the plug-in sees them
    bool help = false;
    bool version = false;
    std::string error; // not empty: the line is not usable, and this says why
};

[[nodiscard]] CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The whole help, and the lines that follow a usage error.
[[nodiscard]] std::string_view UsageText();
[[nodiscard]] std::string_view ShortUsageText();

} // namespace glyphwell::tools
