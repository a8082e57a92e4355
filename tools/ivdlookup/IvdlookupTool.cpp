/*
 * Runs one whole call of the tool: parses the arguments, loads the sequence table and passes both
 * to the command asked for, whose return value becomes the exit status. Help, version and usage
 * errors are answered before the table is loaded, so they need no sequence file.
 */
#include "tools/ivdlookup/IvdlookupTool.h"

#include "tools/ivdlookup/CommandLine.h"
#include "tools/ivdlookup/ToolCommands.h"

#include <new>

#ifndef GLYPHWELL_VERSION
// Has to be a string literal, because the version output joins it to the literals beside it.
#define GLYPHWELL_VERSION "0.0.0"
#endif

namespace glyphwell::tools {

int RunIvdlookup(const std::vector<std::string>& arguments,
                 const std::filesystem::path& programFolder, ToolOutput& output,
                 const FileNamePatterns* patterns, const SystemFontSource* systemFonts) {
    const CommandLine line = ParseCommandLine(arguments);
    if (line.help) {
        output.Out(UsageText());
        return kExitClean;
    }
    if (line.version) {
        output.Out("ivdlookup " GLYPHWELL_VERSION "\n");
        return kExitClean;
    }
    if (!line.error.empty()) {
        Complain(output, line.error);
        output.Err(ShortUsageText());
        return kExitTrouble;
    }
    IvdSequenceTable table;
    if (!LoadTable(line, programFolder, table, output)) {
        return kExitTrouble;
    }
    try {
        switch (line.command) {
        case ToolCommand::Check:
            return RunCheck(line, table, patterns, output);
        case ToolCommand::Find:
            return RunFind(line, table, output);
        case ToolCommand::Fonts:
            return line.systemFonts ? RunSystemFonts(table, systemFonts, output)
                                    : RunFonts(line, table, output);
        // Leaves the switch for the call below it, so the function still ends in a return for a
        // value that matches no case.
        case ToolCommand::Lookup:
            break;
        }
        return RunLookup(line, table, output);
    } catch (const std::bad_alloc&) {
        Complain(output, "out of memory");
        return kExitTrouble;
    }
}

} // namespace glyphwell::tools
