#include "tools/ivdlookup/IvdlookupTool.h"

#include "database/IvdInfoRecordsError.h"
#include "database/IvdSequenceTable.h"
#include "database/SequenceText.h"
#include "portable/FileContents.h"
#include "portable/Utf8.h"
#include "tools/ivdlookup/CommandLine.h"
#include "tools/ivdlookup/FindingText.h"
#include "tools/ivdlookup/FontCoverage.h"
#include "tools/ivdlookup/FontReport.h"
#include "tools/ivdlookup/PathText.h"
#include "tools/ivdlookup/SequenceChecker.h"
#include "tools/ivdlookup/SequenceSet.h"
#include "variants/CmapCoverage.h"
#include "variants/SfntTableDirectory.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>

#ifndef GLYPHWELL_VERSION
#define GLYPHWELL_VERSION "0.0.0"
#endif

namespace glyphwell::tools {

namespace {

void Complain(ToolOutput& output, std::string_view text) {
    output.Err("ivdlookup: " + std::string(text) + "\n");
}

// Hexadecimal of two or more digits with an optional U+ prefix, or exactly one character.
std::optional<std::uint32_t> ParseCodePointArgument(std::string_view text) {
    std::string_view digits = text;
    if (digits.size() > 2 && (digits[0] == 'U' || digits[0] == 'u') && digits[1] == '+') {
        digits.remove_prefix(2);
    }
    std::uint32_t value = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    if (error == std::errc() && end == digits.data() + digits.size() && value <= 0x10FFFF &&
        digits.size() >= 2) {
        return value;
    }
    std::size_t length = 0;
    if (DecodeUtf8(text, value, length) && length == text.size()) {
        return value;
    }
    return std::nullopt;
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

// The font of --font, or a complaint. name is what the findings call it.
struct CheckedFont {
    CoverageList coverage;
    std::string name;
};

bool LoadFont(std::string_view text, CheckedFont& font, ToolOutput& output) {
    const FontSpec spec = ParseFontSpec(text);
    std::uint32_t faces = 0;
    const std::string shown = "font " + spec.path;
    switch (LoadFontCoverage(spec, font.coverage, faces)) {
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
                             std::to_string(spec.faceIndex));
        return false;
    case FontLoadResult::Loaded:
        break;
    }
    font.name = Utf8FromPath(PathFromUtf8(spec.path).filename());
    if (faces > 1 || spec.faceIndex != 0) {
        font.name += "#" + std::to_string(spec.faceIndex);
    }
    if (font.coverage.Empty()) {
        Complain(output, "note: " + shown + " lists no variation sequences");
    }
    return true;
}

std::string Plural(std::uint64_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// --- lookup ---

int RunLookup(const CommandLine& line, const IvdSequenceTable& table, ToolOutput& output) {
    std::vector<std::uint32_t> codePoints;
    for (const std::string& operand : line.operands) {
        const auto codePoint = ParseCodePointArgument(operand);
        if (!codePoint) {
            Complain(output, "not a code point: " + operand);
            output.Err(ShortUsageText());
            return kExitTrouble;
        }
        codePoints.push_back(*codePoint);
    }
    std::optional<CheckedFont> font;
    if (line.font) {
        font.emplace();
        if (!LoadFont(*line.font, *font, output)) {
            return kExitTrouble;
        }
    }
    for (const std::uint32_t base : codePoints) {
        std::string out = CodePointLabel(base) + " ";
        AppendUtf8(out, base);
        std::u32string selectors;
        {
            const SharedLockGuard guard(table.Lock());
            selectors = table.SelectorsOf(base);
        }
        std::u32string covered;
        if (font) {
            CoveredSelectors(base, font->coverage, covered);
        }
        out += ": " + (selectors.empty() ? std::string("no registered sequences")
                                         : Plural(selectors.size(), "registered sequence",
                                                  "registered sequences"));
        if (font) {
            const auto inFont = std::count_if(selectors.begin(), selectors.end(), [&](char32_t s) {
                return covered.find(s) != std::u32string::npos;
            });
            out += ", " + std::to_string(inFont) + " in " + font->name;
        }
        out += "\n";
        for (const char32_t selector : selectors) {
            const IvdSequenceKey key{base, static_cast<std::uint32_t>(selector)};
            out += "  " + WideToUtf8(FormatSequenceLabel(key)) + "  ";
            AppendUtf8(out, base);
            if (selector != 0) {
                AppendUtf8(out, selector);
            }
            if (font && selector != 0) {
                out += covered.find(selector) != std::u32string::npos ? "  in the font"
                                                                      : "  not in the font";
            }
            out += "\n";
            const std::string description = WideToUtf8(FormatSequenceDescription(key, table));
            std::size_t start = 0;
            while (start <= description.size()) {
                const std::size_t end = std::min(description.find('\n', start), description.size());
                out += "    " + description.substr(start, end - start) + "\n";
                start = end + 1;
            }
        }
        output.Out(out);
    }
    return kExitClean;
}

// --- check ---

class FindingWriter : public FindingSink {
public:
    FindingWriter(const IvdSequenceTable& table, std::string_view fontName, bool json,
                  ToolOutput& output)
        : m_table(table), m_fontName(fontName), m_json(json), m_output(output) {}

    void SetFile(std::string_view file) { m_file = file; }

    void OnFinding(const Finding& finding) override {
        m_output.Out(m_json ? FindingJson(m_file, finding, m_table, m_fontName)
                            : FindingLine(m_file, finding, m_table, m_fontName));
    }

private:
    const IvdSequenceTable& m_table;
    std::string_view m_fontName;
    bool m_json;
    ToolOutput& m_output;
    std::string m_file;
};

// An input that stops the check of one file: always a message on the error stream, and with
// --json also a line of its own among the findings. decode is null when the file did not open.
void ReportUnreadable(const CommandLine& line, std::string_view file, const DecodeOutcome* decode,
                      std::string_view message, ToolOutput& output) {
    std::string where = "ivdlookup: " + std::string(file);
    std::string position;
    if (decode != nullptr) {
        where = std::string(file) + ":" + std::to_string(decode->line) + ":" +
                std::to_string(decode->column);
        position = ",\"line\":" + std::to_string(decode->line) +
                   ",\"column\":" + std::to_string(decode->column);
    }
    output.Err(where + ": error: " + std::string(message) + "\n");
    if (line.json) {
        output.Out("{\"file\":" + JsonString(file) + position +
                   ",\"kind\":\"error\",\"message\":" + JsonString(message) + "}\n");
    }
}

int RunCheck(const CommandLine& line, const IvdSequenceTable& table, ToolOutput& output) {
    std::optional<CheckedFont> font;
    if (line.font) {
        font.emplace();
        if (!LoadFont(*line.font, *font, output)) {
            return kExitTrouble;
        }
    }
    const SharedLockGuard guard(table.Lock());
    const SequenceSet registered = SequenceSet::FromTable(table);
    std::optional<SequenceSet> covered;
    if (font) {
        covered = SequenceSet::FromCoverage(font->coverage);
    }
    FindingWriter writer(table, font ? std::string_view(font->name) : std::string_view(), line.json,
                         output);
    CheckCounts total;
    std::uint64_t unreadable = 0;
    FileContents contents;
    for (const std::string& file : line.operands) {
        writer.SetFile(file);
        const FileReadResult read = contents.Read(WideFromPath(PathFromUtf8(file)));
        if (read != FileReadResult::Read) {
            ++unreadable;
            ReportUnreadable(line, file, nullptr,
                             read == FileReadResult::NotFound ? "no such file" : "cannot be opened",
                             output);
            continue;
        }
        const CheckOutcome outcome =
            CheckText(contents.Bytes(), registered, covered ? &*covered : nullptr, writer);
        total += outcome.counts;
        if (outcome.decode.fault != DecodeFault::None) {
            ++unreadable;
            ReportUnreadable(line, file, &outcome.decode,
                             std::string(DecodeFaultText(outcome.decode.fault)) + " in " +
                                 EncodingName(outcome.start.encoding) + " text at byte " +
                                 std::to_string(outcome.decode.offset) +
                                 "; the rest of the file is not checked",
                             output);
        }
    }
    const std::uint64_t files = line.operands.size();
    if (line.json) {
        output.Out("{\"kind\":\"summary\",\"files\":" + std::to_string(files) +
                   ",\"unreadable\":" + std::to_string(unreadable) +
                   ",\"sequences\":" + std::to_string(total.sequences) +
                   ",\"unregistered\":" + std::to_string(total.unregistered) +
                   ",\"orphanSelectors\":" + std::to_string(total.orphans) +
                   (font ? ",\"notInFont\":" + std::to_string(total.notInFont) : std::string()) +
                   "}\n");
    } else {
        std::string summary = Plural(files, "file", "files");
        if (unreadable != 0) {
            summary += " (" + std::to_string(unreadable) + " unreadable)";
        }
        summary += ", " + Plural(total.sequences, "variation sequence", "variation sequences") +
                   ": " + std::to_string(total.unregistered) + " unregistered, " +
                   Plural(total.orphans, "orphan selector", "orphan selectors");
        if (font) {
            summary += ", " + std::to_string(total.notInFont) + " not in " + font->name;
        }
        output.Out(summary + "\n");
    }
    if (unreadable != 0) {
        return kExitTrouble;
    }
    return total.Findings() != 0 ? kExitFound : kExitClean;
}

// --- fonts ---

bool IsFontFileName(const std::filesystem::path& path) {
    std::string extension = Utf8FromPath(path.extension());
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
    return extension == ".ttf" || extension == ".otf" || extension == ".ttc" || extension == ".otc";
}

int RunFonts(const CommandLine& line, const IvdSequenceTable& table, ToolOutput& output) {
    int status = kExitClean;
    std::vector<std::filesystem::path> files;
    for (const std::string& dir : line.operands) {
        const std::filesystem::path root = PathFromUtf8(dir);
        std::error_code error;
        if (!std::filesystem::is_directory(root, error)) {
            Complain(output, dir + ": not a folder");
            status = kExitTrouble;
            continue;
        }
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
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());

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
        for (std::uint32_t face = 0; face < faces; ++face) {
            if (!FaceCoverage(bytes, face, coverage) || coverage.Empty()) {
                continue;
            }
            const FontReport report = ReportFont(coverage, table, totals);
            std::string out = Utf8FromPath(file);
            if (faces > 1) {
                out += "#" + std::to_string(face);
            }
            out +=
                ": " + Plural(report.sequences, "variation sequence", "variation sequences") + "\n";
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
    output.Out(Plural(files.size(), "font file", "font files") + ", " +
               Plural(listed, "face", "faces") + " with variation sequences\n");
    return status;
}

} // namespace

int RunIvdlookup(const std::vector<std::string>& arguments,
                 const std::filesystem::path& programFolder, ToolOutput& output) {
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
            return RunCheck(line, table, output);
        case ToolCommand::Fonts:
            return RunFonts(line, table, output);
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
