// ivdlookup check FILE...: the findings of every file in text order, then one summary line.
#include "tools/ivdlookup/ToolCommands.h"

#include "portable/FileReader.h"
#include "tools/ivdlookup/FindingText.h"
#include "tools/ivdlookup/LegacyEncoding.h"
#include "tools/ivdlookup/PathText.h"
#include "tools/ivdlookup/SequenceChecker.h"
#include "tools/ivdlookup/SequenceSet.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace glyphwell::tools {

namespace {

// Writes a line for each finding as soon as the checker reports it, so nothing is gathered up for
// a large file. SetFile has to come before the check of each file, because a finding carries only
// its line and column and takes the file name from m_file. The table, the font name and the output
// are borrowed and must outlive the writer.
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
    std::string position;
    if (decode != nullptr) {
        output.Err(std::string(file) + ":" + std::to_string(decode->line) + ":" +
                   std::to_string(decode->column) + ": error: " + std::string(message) + "\n");
        // Stays empty when the file never opened, so the JSON object then has no line or column
        // member at all.
        position = ",\"line\":" + std::to_string(decode->line) +
                   ",\"column\":" + std::to_string(decode->column);
    } else {
        Complain(output, std::string(file) + ": " + std::string(message));
    }
    if (line.json) {
        output.Out("{\"file\":" + JsonString(file) + position +
                   ",\"kind\":\"error\",\"message\":" + JsonString(message) + "}\n");
    }
}

// Lets the checker pull its bytes from a FileReader through the ByteSource interface. The reader
// is borrowed and must already have the file open.
class FileBytes : public ByteSource {
public:
    explicit FileBytes(FileReader& reader) : m_reader(reader) {}
    std::size_t Read(unsigned char* into, std::size_t room) override {
        return m_reader.Read(into, room);
    }

private:
    FileReader& m_reader;
};

// What the decoder's fault means for this file. Text that breaks UTF-8 at its first byte above
// 0x7F and reads whole as a Japanese legacy encoding was written in that one; the ASCII before
// the bytes kept reads the same in every such encoding, so the guess needs only those.
std::string FaultMessage(const CheckedFile& file) {
    const CheckOutcome& outcome = file.outcome;
    const std::string where = " at byte " + std::to_string(outcome.decode.offset);
    // Only a file without a byte order mark is open to a guess: a mark has already said what the
    // encoding is.
    if (outcome.decode.fault == DecodeFault::BrokenUtf8 && outcome.start.markSize == 0) {
        // The fault's offset counts from the start of the file, but file.rest begins at
        // restOffset. With a fault at byte 5000 and restOffset 4096, the text to look at is the
        // first 904 bytes of rest.
        const std::string_view before =
            std::string_view(file.rest).substr(0, outcome.decode.offset - file.restOffset);
        // asciiBeforeRest answers for the bytes no longer kept, the scan for the kept ones ahead
        // of the fault. If either finds a byte above 0x7F, the file had valid UTF-8 beyond ASCII
        // before it broke, so it is reported as damaged UTF-8 and no guess is made.
        const bool asciiBefore =
            file.asciiBeforeRest && std::all_of(before.begin(), before.end(), [](char c) {
                // Without the cast a signed char holding 0x80 or more would be negative and pass
                // as ASCII.
                return static_cast<unsigned char>(c) < 0x80;
            });
        const LegacyEncoding guess =
            asciiBefore ? GuessLegacyEncoding(file.rest) : LegacyEncoding::None;
        if (guess != LegacyEncoding::None) {
            return std::string("not UTF-8 text: it looks like ") + LegacyEncodingName(guess) +
                   " (invalid UTF-8" + where +
                   "); save it as UTF-8, or UTF-16 with a byte order mark (in EmEditor: " +
                   "File > Save As, Encoding), and check it again";
        }
    }
    return std::string(DecodeFaultText(outcome.decode.fault)) + " in " +
           EncodingName(outcome.start.encoding) + " text" + where +
           "; the rest of the file is not checked";
}

bool HasWildcard(std::string_view name) {
    return name.find_first_of("*?") != std::string_view::npos;
}

} // namespace

// Loads the font, expands the operands to a file list, then checks the files one after another
// with shared counts. A file that fails is reported and counted, and the next one is still
// checked; only a font that does not load ends the run early.
int RunCheck(const CommandLine& line, const IvdSequenceTable& table,
             const FileNamePatterns* patterns, ToolOutput& output) {
    std::optional<CheckedFont> font;
    if (line.font) {
        font.emplace();
        if (!LoadFont(*line.font, *font, output)) {
            return kExitTrouble;
        }
    }
    // Held until the return, because the writer looks into the table for every finding, not only
    // while the sets are built.
    const SharedLockGuard guard(table.Lock());
    const SequenceSet registered = SequenceSet::FromTable(table);
    std::optional<SequenceSet> covered;
    if (font) {
        // Without a font this stays unset and the checker gets a null pointer instead of an empty
        // set, which would mean a font that covers nothing.
        covered = SequenceSet::FromCoverage(font->coverage);
    }
    FindingWriter writer(table, font ? std::string_view(font->name) : std::string_view(), line.json,
                         output);
    CheckCounts total;
    std::uint64_t unreadable = 0;
    // A pattern that matches nothing stays as it is, and is reported as no file matching it.
    std::vector<std::string> files;
    // The operands keep their order, and a file named by two of them is checked and counted twice.
    for (const std::string& operand : line.operands) {
        std::vector<std::string> matches;
        // With no patterns given, '*' and '?' are ordinary characters of a file name.
        if (patterns != nullptr && HasWildcard(operand)) {
            matches = patterns->Expand(operand);
        }
        if (matches.empty()) {
            files.push_back(operand);
        } else {
            files.insert(files.end(), matches.begin(), matches.end());
        }
    }
    FileReader reader;
    StreamChecker checker;
    for (const std::string& file : files) {
        writer.SetFile(file);
        // Asked before the open, so that a folder gets advice on naming the files in it and not a
        // plain open error. An empty string means there is no complaint.
        const std::string folder = FolderComplaint(
            file, "the files in it, such as " + Utf8FromPath(PathFromUtf8(file) / "*.txt"));
        if (!folder.empty()) {
            ++unreadable;
            ReportUnreadable(line, file, nullptr, folder, output);
            continue;
        }
        const FileReadResult read = reader.OpenBytePath(file);
        if (read != FileReadResult::Read) {
            ++unreadable;
            ReportUnreadable(line, file, nullptr,
                             read == FileReadResult::NotFound
                                 ? (patterns != nullptr && HasWildcard(file) ? "no file matches"
                                                                             : "no such file")
                                 : "cannot be opened",
                             output);
            continue;
        }
        FileBytes bytes(reader);
        const CheckedFile checked =
            checker.Check(bytes, registered, covered ? &*covered : nullptr, writer);
        // Added before the fault is looked at, so what was found ahead of the fault still counts
        // in the summary.
        total += checked.outcome.counts;
        if (checked.outcome.decode.fault != DecodeFault::None) {
            ++unreadable;
            ReportUnreadable(line, file, &checked.outcome.decode, FaultMessage(checked), output);
        }
    }
    // Includes the unreadable files: three names of which one is missing give "3 files (1
    // unreadable)".
    const std::uint64_t fileCount = files.size();
    if (line.json) {
        // The notInFont member is there only when a font was given, so a reader can tell a count
        // of 0 from a question not asked.
        output.Out("{\"kind\":\"summary\",\"files\":" + std::to_string(fileCount) +
                   ",\"unreadable\":" + std::to_string(unreadable) +
                   ",\"sequences\":" + std::to_string(total.sequences) +
                   ",\"unregistered\":" + std::to_string(total.unregistered) +
                   ",\"orphanSelectors\":" + std::to_string(total.orphans) +
                   (font ? ",\"notInFont\":" + std::to_string(total.notInFont) : std::string()) +
                   "}\n");
    } else {
        std::string summary = Plural(fileCount, "file", "files");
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
    // Trouble outranks findings: one unreadable file decides the status even when others had
    // unregistered sequences, since the check is then incomplete.
    if (unreadable != 0) {
        return kExitTrouble;
    }
    return total.Findings() != 0 ? kExitFound : kExitClean;
}

} // namespace glyphwell::tools
