// ivdlookup check FILE...: the findings of every file in text order, then one summary line.
#include "tools/ivdlookup/ToolCommands.h"

#include "portable/FileView.h"
#include "tools/ivdlookup/FindingText.h"
#include "tools/ivdlookup/PathText.h"
#include "tools/ivdlookup/SequenceChecker.h"
#include "tools/ivdlookup/SequenceSet.h"

#include <optional>

namespace glyphwell::tools {

namespace {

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

} // namespace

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
    FileView contents;
    for (const std::string& file : line.operands) {
        writer.SetFile(file);
        const FileReadResult read = contents.Open(WideFromPath(PathFromUtf8(file)));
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

} // namespace glyphwell::tools
