// ivdlookup CHAR...: the registered sequences of each character, their collections and
// identifiers, and with --font whether the font has each.
#include "tools/ivdlookup/ToolCommands.h"

#include "portable/Utf8.h"
#include "tools/ivdlookup/FindingText.h"
#include "variants/CmapCoverage.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <system_error>
#include <vector>

namespace glyphwell::tools {

namespace {

struct LookedUp {
    std::uint32_t codePoint = 0;
    std::string hexadecimal; // the bare hexadecimal it was read from; empty otherwise
};

// Hexadecimal of two or more digits with an optional U+ prefix (one code point), or the
// characters themselves (one each); false when the argument is neither.
bool ParseLookupArgument(std::string_view text, std::vector<LookedUp>& into) {
    std::string_view digits = text;
    const bool prefixed =
        digits.size() > 2 && (digits[0] == 'U' || digits[0] == 'u') && digits[1] == '+';
    if (prefixed) {
        digits.remove_prefix(2);
    }
    std::uint32_t value = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    if (error == std::errc() && end == digits.data() + digits.size() && digits.size() >= 2) {
        if (value > 0x10FFFF) {
            return false;
        }
        // Only bare digits could be mistaken for characters ("ab"), so only they are echoed.
        into.push_back({value, prefixed ? std::string() : std::string(text)});
        return true;
    }
    if (prefixed || text.empty()) {
        return false;
    }
    std::vector<LookedUp> characters;
    while (!text.empty()) {
        std::size_t length = 0;
        if (!DecodeUtf8(text, value, length)) {
            return false;
        }
        characters.push_back({value, {}});
        text.remove_prefix(length);
    }
    // A lone letter or digit is no hexadecimal, but several are: "xyz" is a mistake more likely
    // than three lookups.
    const bool allAscii = std::all_of(characters.begin(), characters.end(),
                                      [](const LookedUp& c) { return c.codePoint < 0x80; });
    if (characters.size() > 1 && allAscii) {
        return false;
    }
    into.insert(into.end(), characters.begin(), characters.end());
    return true;
}

} // namespace

int RunLookup(const CommandLine& line, const IvdSequenceTable& table, ToolOutput& output) {
    std::vector<LookedUp> lookups;
    for (const std::string& operand : line.operands) {
        if (!ParseLookupArgument(operand, lookups)) {
            Complain(output, "not a character or a code point: " + operand +
                                 " (give the characters, such as 葛, or hexadecimal such as "
                                 "845B or U+845B)");
            output.Err(ShortUsageText());
            return kExitTrouble;
        }
    }
    std::optional<CheckedFont> font;
    if (line.font) {
        font.emplace();
        if (!LoadFont(*line.font, *font, output)) {
            return kExitTrouble;
        }
    }
    for (const LookedUp& lookup : lookups) {
        const std::uint32_t base = lookup.codePoint;
        std::string out = CodePointLabel(base) + " ";
        AppendUtf8(out, base);
        if (!lookup.hexadecimal.empty()) {
            out += " (read from the hexadecimal " + lookup.hexadecimal + ")";
        }
        const SharedLockGuard guard(table.Lock());
        const std::u32string selectors = table.SelectorsOf(base);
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
            out += SequenceItemText({base, static_cast<std::uint32_t>(selector)}, table,
                                    font ? &covered : nullptr);
        }
        output.Out(out);
    }
    return kExitClean;
}

} // namespace glyphwell::tools
