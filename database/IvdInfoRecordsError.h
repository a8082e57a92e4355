// The sequence file's one error type: what went wrong, where, and the text shown to the user.
#pragma once

#include "portable/WideString.h"

#include <cstdint>
#include <exception>

namespace glyphwell {

// The user's text comes from MessageText(); what() is left as std::exception has it.
class IvdInfoRecordsError : public std::exception {
public:
    static constexpr std::int32_t kNotFound = 0;   // nothing exists at the path
    static constexpr std::int32_t kOpenFailed = 1; // something exists there but does not open
    static constexpr std::int32_t kReadError = 2;  // a line is not a valid data line

    static constexpr WideChar kNotFoundText[] = GLYPHWELL_WIDE("ファイルが見つかりませんでした。");
    static constexpr WideChar kOpenFailedText[] =
        GLYPHWELL_WIDE("ファイルのオープンに失敗しました。");
    static constexpr WideChar kReadErrorText[] =
        GLYPHWELL_WIDE("ファイルの読み込み中にエラーが発生しました。");

    // A failure without a line (kinds 0 and 1): line is 0.
    IvdInfoRecordsError(std::int32_t errorKind, const WideChar* messageText,
                        WideStringView filePath);
    // A bad line: kind 2 with the read-error text.
    IvdInfoRecordsError(WideStringView filePath, std::int32_t lineNumber);

    // The message, a line break and the path; for a bad line another line break, the line number
    // and "行目".
    [[nodiscard]] WideString MessageText() const;

    std::int32_t kind;
    const WideChar* message; // one of the three fixed texts, not owned
    std::int32_t line;       // 1-based for kind 2, 0 otherwise
    WideString path;         // the path exactly as given to the parser
};

} // namespace glyphwell
