// ivdlookup CHAR...: the registered sequences of each character, their collections and
// identifiers, and with --font whether the font has each.
#include "tools/ivdlookup/ToolCommands.h"

#include "database/SequenceText.h"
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

} // namespace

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

} // namespace glyphwell::tools
