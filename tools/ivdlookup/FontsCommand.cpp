// ivdlookup fonts DIR...: every face of the font files under the folders whose 'cmap' lists
// variation sequences, with its counts per collection of the sequence file.
#include "tools/ivdlookup/ToolCommands.h"

#include "portable/FileContents.h"
#include "tools/ivdlookup/FamilyNames.h"
#include "tools/ivdlookup/FontCoverage.h"
#include "tools/ivdlookup/FontReport.h"
#include "tools/ivdlookup/PathText.h"
#include "variants/SfntTableDirectory.h"

#include <algorithm>
#include <system_error>
#include <vector>

namespace glyphwell::tools {

namespace {

bool IsFontFileName(const std::filesystem::path& path) {
    std::string extension = Utf8FromPath(path.extension());
    // Changes A to Z alone ('T', 0x54, becomes 't', 0x74), so the bytes of other UTF-8 characters
    // stay as they are and the locale plays no part.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
    return extension == ".ttf" || extension == ".otf" || extension == ".ttc" || extension == ".otc";
}

} // namespace

// Gathers the font files of all the folders first, then reports on them in path order. A folder or
// file that cannot be read gets a message and sets the status to kExitTrouble, but the work goes
// on with the next one.
int RunFonts(const CommandLine& line, const IvdSequenceTable& table, ToolOutput& output) {
    int status = kExitClean;
    std::vector<std::filesystem::path> files;
    for (const std::string& dir : line.operands) {
        const std::filesystem::path root = PathFromUtf8(dir);
        std::error_code error;
        // With an error code given, a missing path makes this false instead of throwing, so it
        // gets the same message as a plain file.
        if (!std::filesystem::is_directory(root, error)) {
            Complain(output,
                     dir + ": not a folder; give the folders the fonts are in (a single font " +
                         "file goes with --font: ivdlookup CHAR --font " + dir + ")");
            status = kExitTrouble;
            continue;
        }
        // Folders without read permission are skipped silently. Another error while stepping ends
        // the walk of this operand, and the files found up to then stay in the list. Links to
        // folders are not followed.
        std::filesystem::recursive_directory_iterator walk(
            root, std::filesystem::directory_options::skip_permission_denied, error);
        for (; !error && walk != std::filesystem::recursive_directory_iterator();
             walk.increment(error)) {
            if (walk->is_regular_file(error) && IsFontFileName(walk->path())) {
                files.push_back(walk->path());
            }
        }
        if (error) {
            Complain(output, dir + ": " + error.message());
            status = kExitTrouble;
        }
    }
    // Makes the order independent of the file system's and brings equal paths together, as
    // std::unique needs. Operands such as "fonts" and "fonts/ja" find the files of the inner
    // folder twice.
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());

    // Held to the end, because the totals and the lookups of every font must come from the same
    // state of the table.
    const SharedLockGuard guard(table.Lock());
    const auto totals = CollectionTotals(table);
    FileContents contents;
    CoverageList coverage;
    std::uint64_t listed = 0;
    for (const std::filesystem::path& file : files) {
        if (contents.Read(WideFromPath(file)) != FileReadResult::Read) {
            Complain(output, Utf8FromPath(file) + ": cannot be opened");
            status = kExitTrouble;
            continue;
        }
        const std::string_view bytes = contents.Bytes();
        const std::uint32_t faces = opentype::SfntFaceCount(
            {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
        // A file that is no font has 0 faces, so it prints nothing here, though the last line
        // still counts it as a font file.
        for (std::uint32_t face = 0; face < faces; ++face) {
            // A face without a 'cmap' table or without pairs is left out of the output and of
            // listed.
            if (!FaceCoverage(bytes, face, coverage) || coverage.Empty()) {
                continue;
            }
            const FontReport report = ReportFont(coverage, table, totals);
            std::string out = Utf8FromPath(file);
            // The suffix has the FILE#INDEX form that ParseFontArgument reads; a file with a
            // single face needs none.
            if (faces > 1) {
                out += '#'; // one append each: GCC 12 at -O3 warns wrongly of "#" + text
                out += std::to_string(face);
            }
            opentype::Bytes nameTable;
            const std::string family =
                opentype::FindSfntTable(
                    {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, face,
                    opentype::Tag("name"), nameTable)
                    ? FamilyNamesText(ReadFamilyNames(nameTable))
                    : std::string();
            if (!family.empty()) {
                out += " (" + family + ")";
            }
            out +=
                ": " + Plural(report.sequences, "variation sequence", "variation sequences") + "\n";
            // The map is ordered by key, so the collections come in the same name order for every
            // face.
            for (const auto& [name, count] : report.collections) {
                out += "  " + name + ": " + std::to_string(count.covered) + " of " +
                       std::to_string(count.registered) + "\n";
            }
            if (report.unregistered != 0) {
                out += "  not registered: " + std::to_string(report.unregistered) + "\n";
            }
            output.Out(out);
            ++listed;
        }
    }
    // One collection file with four faces, three of them with sequences, gives 1 font file and 3
    // faces.
    output.Out(Plural(files.size(), "font file", "font files") + ", " +
               Plural(listed, "face", "faces") + " with variation sequences\n");
    return status;
}

} // namespace glyphwell::tools
