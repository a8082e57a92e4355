/*
 * Loads what the commands work on, the sequence table and a font, and words their messages.
 * LoadTable and LoadFont follow one pattern: refuse a folder with advice on what to give instead,
 * try to load, then turn each kind of failure into a message on the error output and return false.
 * SequenceItemText formats a table entry for printing and relies on a lock its caller holds,
 * whereas LoadTable takes the table's lock itself.
 */
#include "tools/ivdlookup/ToolCommands.h"

#include "database/IvdInfoRecordsError.h"
#include "database/SequenceText.h"
#include "portable/Utf8.h"
#include "tools/ivdlookup/FindingText.h"
#include "tools/ivdlookup/FontCoverage.h"
#include "tools/ivdlookup/PathText.h"

#include <algorithm>
#include <system_error>

namespace glyphwell::tools {

namespace {

constexpr const char* kIvdAddress = "https://unicode.org/ivd/";

// The error_code overload does not throw: a path that is missing or cannot be examined counts as
// no folder, and the load that follows reports what is wrong with it.
bool IsFolder(std::string_view path) {
    std::error_code error;
    return std::filesystem::is_directory(PathFromUtf8(path), error);
}

// "2 faces (#0 to #1)", "1 face (#0)".
std::string FacesText(std::uint32_t faces) {
    if (faces == 1) {
        return "1 face (#0)";
    }
    return std::to_string(faces) + " faces (#0 to #" + std::to_string(faces - 1) + ")";
}

} // namespace

void Complain(ToolOutput& output, std::string_view text) {
    output.Err("ivdlookup: error: " + std::string(text) + "\n");
}

void Remark(ToolOutput& output, std::string_view text) {
    output.Err("ivdlookup: note: " + std::string(text) + "\n");
}

// Returns only the end of a message; the callers put the file or font in front of it. The empty
// string means "not a folder", so they test for that.
std::string FolderComplaint(std::string_view path, std::string_view insteadGive) {
    if (!IsFolder(path)) {
        return {};
    }
    return "is a folder; give " + std::string(insteadGive);
}

// Zero takes the plural, as in "0 files".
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
    // Made from the path rather than from the argument, so a given file and the default one are
    // shown the same way.
    const std::string shown = Utf8FromPath(path);
    const std::string folder = FolderComplaint(
        shown, "the sequence file in it (" + Utf8FromPath(path / kSequenceFileName) + ")");
    if (!folder.empty()) {
        Complain(output, "sequence file " + shown + ": " + folder);
        return false;
    }
    try {
        // Load changes the table, so the lock is exclusive. The guard ends with the try block,
        // also when Load throws, which leaves the lock free for the commands that take it shared
        // afterwards.
        const ExclusiveLockGuard guard(table.Lock());
        table.Load(WideFromPath(path));
    } catch (const IvdInfoRecordsError& error) {
        switch (error.kind) {
        case IvdInfoRecordsError::kNotFound:
            if (!given) {
                Complain(output, "no sequence file: give --sequences FILE, or put " +
                                     std::string(kSequenceFileName) + " beside the program (in " +
                                     Utf8FromPath(programFolder) + "); it is the file of the " +
                                     "Unicode IVD, " + kIvdAddress);
            } else {
                Complain(output, "sequence file " + shown + ": no such file");
            }
            break;
        case IvdInfoRecordsError::kReadError:
            // A place in a text file: the form of every such message.
            output.Err(shown + ":" + std::to_string(error.line) +
                       ": error: not a sequence file: this line is not of the form 'BASE " +
                       "SELECTOR; COLLECTION; IDENTIFIER' (in hexadecimal: 845B E0100; " +
                       "Adobe-Japan1; CID+1481); give " + std::string(kSequenceFileName) +
                       " of the Unicode IVD, " + kIvdAddress + "\n");
            break;
        // Every kind but the two above ends up here, so a kind added to the error class would be
        // reported as a file that cannot be opened.
        default:
            Complain(output, "sequence file " + shown + ": cannot be opened");
            break;
        }
        return false;
    }
    return true;
}

bool LoadFont(std::string_view text, CheckedFont& font, ToolOutput& output) {
    const FontArgument argument = ParseFontArgument(text);
    std::uint32_t faces = 0;
    const std::string shown = "font " + argument.path;
    const std::string folder =
        FolderComplaint(argument.path, "a font file in it (ivdlookup fonts " + argument.path +
                                           " lists those with variation sequences)");
    if (!folder.empty()) {
        Complain(output, shown + ": " + folder);
        return false;
    }
    // The count of faces comes back through the last argument and is used beyond success: the
    // message for a missing face quotes it too.
    switch (LoadFontCoverage(argument, font.coverage, faces)) {
    case FontLoadResult::NotFound: {
        // FILE#WHAT where FILE exists: the index is what is wrong.
        const std::size_t hash = argument.path.rfind('#');
        // A '#' still in the path was not taken as the start of an index. For "a.ttc#x" the text
        // before the last '#' is tried as a file, "a.ttc" with face 0; if that exists, the message
        // blames the index. Otherwise the whole text is reported as a missing file.
        if (hash != std::string::npos) {
            const FontArgument file{argument.path.substr(0, hash), 0};
            CoverageList ignored;
            std::uint32_t fileFaces = 0;
            // Anything but NotFound proves that the file is there, which is all this second try is
            // for; the coverage it reads is dropped.
            if (LoadFontCoverage(file, ignored, fileFaces) != FontLoadResult::NotFound) {
                Complain(output, shown + ": the face index after # is not a number of a face: " +
                                     file.path + " has " + FacesText(fileFaces));
                return false;
            }
        }
        Complain(output, shown + ": no such file");
        return false;
    }
    case FontLoadResult::CannotOpen:
        Complain(output, shown + ": cannot be opened");
        return false;
    case FontLoadResult::NotAFont:
        Complain(output, shown + ": not an OpenType or TrueType font");
        return false;
    case FontLoadResult::NoSuchFace:
        Complain(output, shown + ": no face #" + std::to_string(argument.faceIndex) +
                             "; the file has " + FacesText(faces));
        return false;
    case FontLoadResult::Loaded:
        break;
    }
    font.name = Utf8FromPath(PathFromUtf8(argument.path).filename());
    // The index is added only where it tells something: "a.ttf" for a file with a single face, but
    // "a.ttc#0" for the first face of a collection.
    if (faces > 1 || argument.faceIndex != 0) {
        font.name += '#'; // one append each: GCC 12 at -O3 warns wrongly of "#" + text
        font.name += std::to_string(argument.faceIndex);
    }
    // A font without variation sequences is still loaded, so this is a note and the result stays
    // true.
    if (font.coverage.Empty()) {
        Remark(output, shown + " lists no variation sequences");
    }
    return true;
}

std::string SequenceItemText(IvdSequenceKey key, const IvdSequenceTable& table,
                             const std::u32string* covered) {
    std::string out = "  " + WideToUtf8(FormatSequenceLabel(key)) + "  ";
    AppendUtf8(out, key.base);
    // Selector 0 marks a base character on its own: nothing is appended after it, and it gets no
    // verdict on the font below.
    if (key.selector != 0) {
        AppendUtf8(out, key.selector);
    }
    // covered holds the selectors the font has, not whole sequences, so the caller must pass the
    // ones that belong to key.base. Null leaves the verdict out.
    if (covered != nullptr && key.selector != 0) {
        out += covered->find(static_cast<char32_t>(key.selector)) != std::u32string::npos
                   ? "  in the font"
                   : "  not in the font";
    }
    out += "\n";
    const std::string description = WideToUtf8(FormatSequenceDescription(key, table));
    std::size_t start = 0;
    // Indents the description line by line. For "AB\nC" (size 4) start goes 0, 3, 5: the first
    // pass ends at the break at 2, the second finds none and ends at 4, and 5 stops the loop.
    // Because of the <=, an empty description still gives one indented blank line.
    while (start <= description.size()) {
        const std::size_t end = std::min(description.find('\n', start), description.size());
        out += "    " + description.substr(start, end - start) + "\n";
        start = end + 1;
    }
    return out;
}

} // namespace glyphwell::tools
