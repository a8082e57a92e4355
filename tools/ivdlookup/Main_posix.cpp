// ivdlookup natively: arguments are UTF-8 already; results go to standard output, messages to
// standard error.
#include "tools/ivdlookup/IvdlookupTool.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

class StandardStreams : public glyphwell::tools::ToolOutput {
public:
    void Out(std::string_view text) override { std::fwrite(text.data(), 1, text.size(), stdout); }
    void Err(std::string_view text) override {
        std::fflush(stdout); // keeps findings and messages in order on a shared terminal
        std::fwrite(text.data(), 1, text.size(), stderr);
    }
};

std::filesystem::path ProgramFolder(const char* argv0) {
    std::error_code error;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        program = std::filesystem::absolute(argv0, error);
    }
    return program.parent_path();
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    StandardStreams output;
    const int status = glyphwell::tools::RunIvdlookup(arguments, ProgramFolder(argv[0]), output);
    return std::fflush(stdout) == 0 ? status : glyphwell::tools::kExitTrouble;
}
