// ivdlookup find ID...: the sequences registered under an identifier of any collection, as the
// lookup prints them, or one JSON object a line.
#include "tools/ivdlookup/ToolCommands.h"

#include "portable/Utf8.h"
#include "tools/ivdlookup/FindingText.h"
#include "variants/CmapCoverage.h"

#include <optional>
#include <set>
#include <vector>

namespace glyphwell::tools {

namespace {

// Folds only A to Z, so the bytes of UTF-8 characters are compared exactly and the result does not
// depend on the locale.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

// Returns a part of the same view, so the result lives only as long as the text passed in.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// "MJ022335", or with the collection's name in front: "Moji_Joho:MJ022335",
// "Moji_Joho: MJ022335" (as the panel's tip shows it), "Moji_Joho;MJ022335" or
// "Moji_Joho MJ022335".
struct WantedId {
    std::string_view collection; // empty: any
    std::string_view identifier;
};

// Trims first, so that a leading blank is not taken for the separator. "Moji_Joho: MJ022335"
// splits at the colon, and trimming the second part removes the blank after it. Nothing in front
// of the separator, as in ":MJ022335", means any collection.
WantedId SplitWantedId(std::string_view text) {
    text = Trimmed(text);
    const std::size_t split = text.find_first_of(":; \t");
    if (split == std::string_view::npos) {
        return {{}, text};
    }
    return {Trimmed(text.substr(0, split)), Trimmed(text.substr(split + 1))};
}

// The set drops repeats and sorts the names, so the list in the error message has a fixed order.
// The views point at the table's names and are to be used only under its lock.
std::vector<std::string_view> CollectionNames(const IvdSequenceTable& table) {
    std::set<std::string_view> names;
    for (const IvdSequenceRecord& record : table.AllRecords()) {
        names.insert(table.CollectionName(record));
    }
    return {names.begin(), names.end()};
}

// A selector of 0 marks a record that gives the base alone; appending it would put a U+0000
// character in the text.
std::string SequenceCharacters(IvdSequenceKey key) {
    std::string text;
    AppendUtf8(text, key.base);
    if (key.selector != 0) {
        AppendUtf8(text, key.selector);
    }
    return text;
}

} // namespace

// Handles each identifier on its own and goes on after a failed one, keeping the most serious
// status. Every operand therefore gets an answer or a complaint.
int RunFind(const CommandLine& line, const IvdSequenceTable& table, ToolOutput& output) {
    std::optional<CheckedFont> font;
    if (line.font) {
        font.emplace();
        if (!LoadFont(*line.font, *font, output)) {
            return kExitTrouble;
        }
    }
    // Held to the end, because the collection names and the found records are used in place, not
    // copied.
    const SharedLockGuard guard(table.Lock());
    const std::vector<std::string_view> collections = CollectionNames(table);
    int status = kExitClean;
    for (const std::string& operand : line.operands) {
        const WantedId wanted = SplitWantedId(operand);
        // Tested before the search, so a misspelt collection is answered with the names that exist
        // and not with an identifier that is not registered.
        if (!wanted.collection.empty() &&
            std::none_of(collections.begin(), collections.end(), [&](std::string_view name) {
                return SameIgnoringCase(name, wanted.collection);
            })) {
            std::string names;
            for (const std::string_view name : collections) {
                names += (names.empty() ? "" : ", ") + std::string(name);
            }
            Complain(output, operand + ": no collection named " + std::string(wanted.collection) +
                                 " (the sequence file has " + names + ")");
            status = kExitTrouble;
            continue;
        }
        // Records in key order, so the sequences come out as the lookup lists them; a key that
        // two matching records share (an identifier twice in a collection) is listed once.
        std::vector<const IvdSequenceRecord*> found;
        for (const IvdSequenceRecord& record : table.AllRecords()) {
            if (SameIgnoringCase(table.SequenceId(record), wanted.identifier) &&
                (wanted.collection.empty() ||
                 SameIgnoringCase(table.CollectionName(record), wanted.collection))) {
                found.push_back(&record);
            }
        }
        if (found.empty()) {
            const std::string message = "no sequence is registered under this identifier";
            output.Out(line.json
                           ? "{\"id\":" + JsonString(operand) +
                                 ",\"kind\":\"unknown\",\"message\":" + JsonString(message) + "}\n"
                           : operand + ": " + message + "\n");
            // An earlier unknown collection must not be lowered to a mere unknown identifier. This
            // relies on kExitTrouble being greater than kExitFound, and that greater than
            // kExitClean.
            status = std::max(status, kExitFound);
            continue;
        }
        if (line.json) {
            // Each matching record gets a line, since the line names that record's own collection
            // and identifier; the text form below merges records by key.
            for (const IvdSequenceRecord* record : found) {
                std::u32string covered;
                std::string json = "{\"id\":" + JsonString(operand) +
                                   ",\"kind\":\"sequence\",\"collection\":" +
                                   JsonString(table.CollectionName(*record)) +
                                   ",\"identifier\":" + JsonString(table.SequenceId(*record)) +
                                   ",\"base\":\"" + CodePointLabel(record->key.base) + "\"";
                if (record->key.selector != 0) {
                    json += ",\"selector\":\"" + CodePointLabel(record->key.selector) + "\"";
                }
                json += ",\"sequence\":" + JsonString(SequenceCharacters(record->key));
                // Left out without a font, and for a base alone, where there is no selector to
                // look for in the font's coverage.
                if (font && record->key.selector != 0) {
                    CoveredSelectors(record->key.base, font->coverage, covered);
                    json += ",\"inFont\":";
                    json += covered.find(static_cast<char32_t>(record->key.selector)) !=
                                    std::u32string::npos
                                ? "true"
                                : "false";
                }
                output.Out(json + "}\n");
            }
            continue;
        }
        std::string out;
        std::size_t sequences = 0;
        std::string items;
        for (std::size_t i = 0; i < found.size(); ++i) {
            const IvdSequenceKey key = found[i]->key;
            // Comparing with the record before is enough, because equal keys stand together in key
            // order: keys A, A, B are counted as two sequences.
            if (i > 0 && found[i - 1]->key == key) {
                continue;
            }
            ++sequences;
            std::u32string covered;
            if (font) {
                CoveredSelectors(key.base, font->coverage, covered);
            }
            // A null pointer says that no font was given; an empty string says that the font has
            // no selector for this base.
            items += SequenceItemText(key, table, font ? &covered : nullptr);
        }
        // The heading needs the count of distinct sequences, so the items are collected first and
        // printed after it.
        output.Out(operand + ": " +
                   Plural(sequences, "registered sequence", "registered sequences") + "\n" + items);
    }
    return status;
}

} // namespace glyphwell::tools
