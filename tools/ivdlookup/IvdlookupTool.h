// ivdlookup as a function of its arguments: the programs' main functions only turn their
// arguments into UTF-8 and carry the output to the console, so tests run the whole tool here.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace glyphwell::tools {

inline constexpr int kExitClean = 0;   // all is well
inline constexpr int kExitFound = 1;   // check found something
inline constexpr int kExitTrouble = 2; // bad usage, or an input that cannot be read

// Where the tool writes: UTF-8 text, results to Out, messages to Err.
class ToolOutput {
public:
    virtual ~ToolOutput() = default;
    virtual void Out(std::string_view text) = 0;
    virtual void Err(std::string_view text) = 0;
};

// Where the shell leaves wildcards to the program (Windows), the names of the files a pattern
// with * or ? in its last part matches; natively the shell has expanded them already.
class FileNamePatterns {
public:
    virtual ~FileNamePatterns() = default;
    // The matching files, each with the pattern's folder part in front, sorted; none when
    // nothing matches.
    [[nodiscard]] virtual std::vector<std::string> Expand(std::string_view pattern) const = 0;
};

// The sequence file's name beside the program, when --sequences is not given.
inline constexpr const char* kSequenceFileName = "IVD_Sequences.txt";

class SystemFontSource;

// arguments without the program's name, in UTF-8; programFolder is where the program lies;
// patterns, when given, expands the wildcards of check's files; systemFonts, when given, is where
// fonts --system looks at the installed fonts.
int RunIvdlookup(const std::vector<std::string>& arguments,
                 const std::filesystem::path& programFolder, ToolOutput& output,
                 const FileNamePatterns* patterns = nullptr,
                 const SystemFontSource* systemFonts = nullptr);

} // namespace glyphwell::tools
