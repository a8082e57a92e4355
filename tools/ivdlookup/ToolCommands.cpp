#include "tools/ivdlookup/ToolCommands.h"

#include "database/IvdInfoRecordsError.h"
#include "portable/Utf8.h"
#include "tools/ivdlookup/FontCoverage.h"
#include "tools/ivdlookup/PathText.h"

#include <algorithm>

namespace glyphwell::tools {

void Complain(ToolOutput& output, std::string_view text) {
    output.Err("ivdlookup: " + std::string(text) + "\n");
}

std::string Plural(std::uint64_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// The sequence file: the one given, else the one beside the program. Only a file beside the
// program that is not there at all is "no sequence file"; one that is there but does not load
// says why, as a given one does.
bool LoadTable(const CommandLine& line, const std::filesystem::path& programFolder,
               IvdSequenceTable& table, ToolOutput& output) {
    const bool given = line.sequencesFile.has_value();
    const std::filesystem::path path =
        given ? PathFromUtf8(*line.sequencesFile) : programFolder / kSequenceFileName;
    try {
        const ExclusiveLockGuard guard(table.Lock());
        table.Load(WideFromPath(path));
    } catch (const IvdInfoRecordsError& error) {
        if (!given && error.kind == IvdInfoRecordsError::kNotFound) {
            Complain(output, "no sequence file: give --sequences FILE, or put " +
                                 std::string(kSequenceFileName) + " beside the program (in " +
                                 Utf8FromPath(programFolder) + ")");
            return false;
        }
        // The plug-in's own text: what went wrong, the path, and the line when there is one.
        std::string text = WideToUtf8(error.MessageText());
        std::replace(text.begin(), text.end(), '\n', ' ');
        Complain(output, "cannot load the sequence file: " + text);
        return false;
    }
    return true;
}

bool LoadFont(std::string_view text, CheckedFont& font, ToolOutput& output) {
    const FontArgument argument = ParseFontArgument(text);
    std::uint32_t faces = 0;
    const std::string shown = "font " + argument.path;
    switch (LoadFontCoverage(argument, font.coverage, faces)) {
    case FontLoadResult::NotFound:
        Complain(output, shown + ": no such file");
        return false;
    case FontLoadResult::CannotOpen:
        Complain(output, shown + ": cannot be opened");
        return false;
    case FontLoadResult::NotAFont:
        Complain(output, shown + ": not an OpenType or TrueType font");
        return false;
    case FontLoadResult::NoSuchFace:
        Complain(output, shown + ": has " + std::to_string(faces) + " face" +
                             (faces == 1 ? "" : "s") + ", no face #" +
                             std::to_string(argument.faceIndex));
        return false;
    case FontLoadResult::Loaded:
        break;
    }
    font.name = Utf8FromPath(PathFromUtf8(argument.path).filename());
    if (faces > 1 || argument.faceIndex != 0) {
        font.name += '#'; // one append each: GCC 12 at -O3 warns wrongly of "#" + text
        font.name += std::to_string(argument.faceIndex);
    }
    if (font.coverage.Empty()) {
        Complain(output, "note: " + shown + " lists no variation sequences");
    }
    return true;
}

} // namespace glyphwell::tools
