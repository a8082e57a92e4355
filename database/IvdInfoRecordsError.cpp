/*
 * Builds the error a failed load throws, for a whole file or for one bad line, and composes the
 * user's text from its fields only when asked.
 */
#include "database/IvdInfoRecordsError.h"

namespace glyphwell {

IvdInfoRecordsError::IvdInfoRecordsError(std::int32_t errorKind, const WideChar* messageText,
                                         WideStringView filePath)
    : kind(errorKind), message(messageText), line(0), path(filePath) {}

IvdInfoRecordsError::IvdInfoRecordsError(WideStringView filePath, std::int32_t lineNumber)
    : kind(kReadError), message(kReadErrorText), line(lineNumber), path(filePath) {}

WideString IvdInfoRecordsError::MessageText() const {
    // A null message leaves the first line empty.
    WideString text = message != nullptr ? WideString(message) : WideString();
    text += GLYPHWELL_WIDE('\n');
    text += path;
    if (line > 0) {
        // Plain decimal: no sign, no leading zeros, no grouping.
        WideChar digits[10];
        std::size_t count = 0;
        // Digits come out lowest first: 120 is stored as 0, 2, 1, and the loop below reads them
        // backwards. The largest line number, 2147483647, exactly fills the ten places.
        for (auto value = static_cast<std::uint32_t>(line); value != 0; value /= 10) {
            digits[count++] = static_cast<WideChar>(GLYPHWELL_WIDE('0') + value % 10);
        }
        text += GLYPHWELL_WIDE('\n');
        while (count > 0) {
            text += digits[--count];
        }
        text += GLYPHWELL_WIDE("行目");
    }
    return text;
}

} // namespace glyphwell
