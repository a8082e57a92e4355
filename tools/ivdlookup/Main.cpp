// ivdlookup [--file PATH] CODEPOINT...
//
// Loads a sequence file (by default the published one of the shared folder) and prints, for each
// code point, its registered variation sequences: the label, the sequence itself and its
// description. A code point is hexadecimal of two or more digits (845B, U+845B) or the character
// itself (a single digit or letter counts as the character).
#include "database/IvdInfoRecordsError.h"
#include "database/IvdSequenceTable.h"
#include "database/SequenceText.h"
#include "portable/Utf8.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace glyphwell;

constexpr int kUsageExit = 2;
constexpr int kLoadFailedExit = 1;

void PrintUsage() {
    std::fprintf(
        stderr,
        "usage: ivdlookup [--file PATH] CODEPOINT...\n"
        "  CODEPOINT: hexadecimal of two or more digits (845B, U+845B) or the character itself\n");
}

// Hexadecimal with an optional U+ prefix, or exactly one character in UTF-8.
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

void PrintSequences(const IvdSequenceTable& table, std::uint32_t base) {
    std::string out = WideToUtf8(FormatSequenceLabel({base, 0})) + " ";
    AppendUtf8(out, base);
    std::u32string selectors;
    {
        const SharedLockGuard guard(table.Lock());
        selectors = table.SelectorsOf(base);
    }
    if (selectors.empty()) {
        out += ": no registered sequences\n";
        std::fputs(out.c_str(), stdout);
        return;
    }
    out += ": " + std::to_string(selectors.size()) + " registered sequences\n";
    for (const char32_t selector : selectors) {
        const IvdSequenceKey key{base, static_cast<std::uint32_t>(selector)};
        out += "  " + WideToUtf8(FormatSequenceLabel(key)) + "  ";
        AppendUtf8(out, base);
        if (selector != 0) {
            AppendUtf8(out, selector);
        }
        out += "\n";
        // The description takes the lock itself.
        const std::string description = WideToUtf8(FormatSequenceDescription(key, table));
        std::size_t start = 0;
        while (start <= description.size()) {
            const std::size_t end = std::min(description.find('\n', start), description.size());
            out += "    " + description.substr(start, end - start) + "\n";
            start = end + 1;
        }
    }
    std::fputs(out.c_str(), stdout);
}

} // namespace

int main(int argc, char** argv) {
    std::string path = std::string(GLYPHWELL_SHARED_DIR) + "/data/IVD_Sequences.txt";
    std::vector<std::uint32_t> codePoints;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--file") {
            if (++i == argc) {
                PrintUsage();
                return kUsageExit;
            }
            path = argv[i];
        } else if (argument == "--help" || argument == "-h") {
            PrintUsage();
            return 0;
        } else if (const auto codePoint = ParseCodePointArgument(argument)) {
            codePoints.push_back(*codePoint);
        } else {
            std::fprintf(stderr, "ivdlookup: not a code point: %s\n", argv[i]);
            PrintUsage();
            return kUsageExit;
        }
    }
    if (codePoints.empty()) {
        PrintUsage();
        return kUsageExit;
    }

    IvdSequenceTable table;
    try {
        const ExclusiveLockGuard guard(table.Lock());
        table.Load(Utf8ToWide(path));
    } catch (const IvdInfoRecordsError& error) {
        std::fprintf(stderr, "%s\n", WideToUtf8(error.MessageText()).c_str());
        return kLoadFailedExit;
    }
    for (const std::uint32_t codePoint : codePoints) {
        PrintSequences(table, codePoint);
    }
    return 0;
}
