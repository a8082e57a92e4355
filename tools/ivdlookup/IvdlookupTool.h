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

// The sequence file's name beside the program, when --sequences is not given.
inline constexpr const char* kSequenceFileName = "IVD_Sequences.txt";

// arguments without the program's name, in UTF-8; programFolder is where the program lies.
int RunIvdlookup(const std::vector<std::string>& arguments,
                 const std::filesystem::path& programFolder, ToolOutput& output);

} // namespace glyphwell::tools
