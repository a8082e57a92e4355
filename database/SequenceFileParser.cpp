#include "database/SequenceFileParser.h"

#include "portable/FileContents.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

namespace glyphwell {

namespace {

constexpr std::string_view kEndOfData = "# EOF";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Splits the bytes into lines. A line ends at LF; a CR right before the LF is not part of it; the
// last line needs no LF. The first line loses a UTF-8 byte order mark.
class LineReader {
public:
    explicit LineReader(std::string_view bytes) noexcept
        : m_next(bytes.data()), m_end(bytes.data() + bytes.size()) {}

    [[nodiscard]] bool Next(std::string_view& line) noexcept {
        if (m_next == m_end) {
            return false;
        }
        const char* begin = m_next;
        const auto* lineFeed = static_cast<const char*>(
            std::memchr(begin, '\n', static_cast<std::size_t>(m_end - begin)));
        const char* end = lineFeed != nullptr ? lineFeed : m_end;
        m_next = lineFeed != nullptr ? lineFeed + 1 : m_end;
        if (lineFeed != nullptr && end != begin && end[-1] == '\r') {
            --end;
        }
        line = std::string_view(begin, static_cast<std::size_t>(end - begin));
        if (m_first) {
            m_first = false;
            if (line.starts_with(kByteOrderMark)) {
                line.remove_prefix(kByteOrderMark.size());
            }
        }
        return true;
    }

private:
    const char* m_next;
    const char* m_end;
    bool m_first = true;
};

enum class LineClass { Skipped, EndOfData, Data };

LineClass Classify(std::string_view line) noexcept {
    if (line.empty()) {
        return LineClass::Skipped;
    }
    if (line.front() == '#') {
        return line == kEndOfData ? LineClass::EndOfData : LineClass::Skipped;
    }
    // Everything else is data, even " # note" or a line of white space, which then fails.
    return LineClass::Data;
}

// The white-space class of the C locale.
constexpr bool IsSpace(char c) noexcept {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view Trim(std::string_view text) noexcept {
    while (!text.empty() && IsSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

int HexDigitValue(char c) noexcept {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Reads a code point text as base-16 strtol does, but bounded to the text: leading white space,
// an optional sign, an optional 0x or 0X, then hexadecimal digits up to the first other byte,
// which ends the number. Fails without a digit or outside the signed 32-bit range; a negative
// value keeps its two's-complement bits.
[[nodiscard]] bool ParseCodePoint(std::string_view text, std::uint32_t& value) noexcept {
    std::size_t at = 0;
    while (at < text.size() && IsSpace(text[at])) {
        ++at;
    }
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    // As with strtol, "0x" counts as a prefix only when a digit follows; otherwise the "0" is the
    // number.
    if (at + 2 < text.size() && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X') &&
        HexDigitValue(text[at + 2]) >= 0) {
        at += 2;
    }
    constexpr std::uint64_t kLargestMagnitude = 0x80000000u;
    std::uint64_t magnitude = 0;
    std::size_t digits = 0;
    for (; at < text.size(); ++at) {
        const int digit = HexDigitValue(text[at]);
        if (digit < 0) {
            break;
        }
        ++digits;
        // Saturates above the range, so that any number of digits cannot overflow.
        magnitude =
            std::min(magnitude * 16 + static_cast<std::uint64_t>(digit), kLargestMagnitude + 1);
    }
    if (digits == 0 || magnitude > (negative ? kLargestMagnitude : kLargestMagnitude - 1)) {
        return false;
    }
    const auto bits = static_cast<std::uint32_t>(magnitude);
    value = negative ? 0u - bits : bits;
    return true;
}

struct DataLine {
    IvdSequenceKey key;
    std::string_view collection;
    std::string_view sequenceId;
};

// Splits a data line into its three fields: "BASE[ SELECTOR];COLLECTION;IDENTIFIER". Only a space
// separates base and selector; the identifier runs to the end of the line, ';' included.
[[nodiscard]] bool ParseDataLine(std::string_view line, DataLine& parsed) noexcept {
    const std::size_t firstSemicolon = line.find(';');
    const std::string_view codePoints = line.substr(0, firstSemicolon);
    if (codePoints.empty()) {
        return false;
    }
    const std::size_t space = codePoints.find(' ');
    const std::string_view baseText = codePoints.substr(0, space);
    std::string_view selectorText;
    if (space != std::string_view::npos) {
        selectorText = codePoints.substr(space + 1);
        if (selectorText.empty()) {
            return false;
        }
    }
    parsed.key = IvdSequenceKey{};
    if (!ParseCodePoint(baseText, parsed.key.base)) {
        return false;
    }
    if (space != std::string_view::npos && !ParseCodePoint(selectorText, parsed.key.selector)) {
        return false;
    }
    if (firstSemicolon == std::string_view::npos || firstSemicolon + 1 == line.size()) {
        return false;
    }
    const std::string_view rest = line.substr(firstSemicolon + 1);
    const std::size_t secondSemicolon = rest.find(';');
    if (secondSemicolon == std::string_view::npos || secondSemicolon + 1 == rest.size()) {
        return false;
    }
    parsed.collection = Trim(rest.substr(0, secondSemicolon));
    parsed.sequenceId = Trim(rest.substr(secondSemicolon + 1));
    return true;
}

void AppendText(IvdTextPool& pool, std::string_view text) {
    pool.insert(pool.end(), text.begin(), text.end());
    pool.push_back('\0');
}

std::int32_t ReportedLineNumber(std::uint64_t lineNumber) noexcept {
    constexpr auto kLargest = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
    return static_cast<std::int32_t>(std::min(lineNumber, kLargest));
}

// The first pass: sizes the containers from the count of data lines and their total length. The
// pools get s - 9n bytes (lines carry about nine bytes of code points and separators each).
void ReserveFor(std::string_view bytes, IvdSequenceRecordArray& records,
                IvdTextPool& collectionPool, IvdTextPool& sequenceIdPool) {
    std::size_t dataLines = 0;
    std::size_t dataBytes = 0;
    LineReader reader(bytes);
    std::string_view line;
    while (reader.Next(line)) {
        const LineClass lineClass = Classify(line);
        if (lineClass == LineClass::EndOfData) {
            break;
        }
        if (lineClass == LineClass::Data) {
            ++dataLines;
            dataBytes += line.size();
        }
    }
    records.reserve(dataLines);
    const double poolBytes =
        static_cast<double>(dataBytes) - 0.75 * (12.0 * static_cast<double>(dataLines));
    if (poolBytes > 0) {
        const auto reserved = static_cast<std::size_t>(poolBytes);
        collectionPool.reserve(reserved);
        sequenceIdPool.reserve(reserved);
    }
}

} // namespace

void ParseSequenceBytes(std::string_view bytes, WideStringView path,
                        IvdSequenceRecordArray& records, IvdTextPool& collectionPool,
                        IvdTextPool& sequenceIdPool) {
    records.clear();
    collectionPool.clear();
    sequenceIdPool.clear();
    ReserveFor(bytes, records, collectionPool, sequenceIdPool);
    collectionPool.push_back('\0');
    sequenceIdPool.push_back('\0');

    LineReader reader(bytes);
    std::string_view line;
    std::uint64_t lineNumber = 0; // physical: every line counts, whatever its class
    while (reader.Next(line)) {
        ++lineNumber;
        const LineClass lineClass = Classify(line);
        if (lineClass == LineClass::EndOfData) {
            break;
        }
        if (lineClass == LineClass::Skipped) {
            continue;
        }
        DataLine parsed;
        if (!ParseDataLine(line, parsed)) {
            throw IvdInfoRecordsError(path, ReportedLineNumber(lineNumber));
        }
        records.push_back(
            IvdSequenceRecord{parsed.key, collectionPool.size(), sequenceIdPool.size()});
        AppendText(collectionPool, parsed.collection);
        AppendText(sequenceIdPool, parsed.sequenceId);
    }

    // The published file is already in order; the check spares the sort then.
    if (!std::is_sorted(records.begin(), records.end(), IvdSequenceRecordOrder{})) {
        std::stable_sort(records.begin(), records.end(), IvdSequenceRecordOrder{});
    }
}

void ParseSequenceFile(WideStringView path, IvdSequenceRecordArray& records,
                       IvdTextPool& collectionPool, IvdTextPool& sequenceIdPool) {
    // The whole file is read once; both passes run over these bytes.
    std::vector<char> bytes;
    switch (ReadFileContents(path, bytes)) {
    case FileReadResult::Read:
        break;
    case FileReadResult::NotFound:
        throw IvdInfoRecordsError(IvdInfoRecordsError::kNotFound,
                                  IvdInfoRecordsError::kNotFoundText, path);
    case FileReadResult::CannotOpen:
        throw IvdInfoRecordsError(IvdInfoRecordsError::kOpenFailed,
                                  IvdInfoRecordsError::kOpenFailedText, path);
    }
    ParseSequenceBytes(std::string_view(bytes.data(), bytes.size()), path, records, collectionPool,
                       sequenceIdPool);
}

} // namespace glyphwell
