// The sequence file error's fields and the text the user is shown.
#include "database/IvdInfoRecordsError.h"

#include <gtest/gtest.h>

#include <exception>
#include <string>
#include <type_traits>

namespace glyphwell::test {
namespace {

// Pins down the exception that reports a sequence file that failed to load. One constructor takes
// a kind, a fixed text and the path and leaves the line at 0; the other takes only the path and a
// line, and picks kind 2 and the read error text itself. MessageText then joins text, path and,
// where there is one, the line number with newlines.
static_assert(std::is_base_of_v<std::exception, IvdInfoRecordsError>);

TEST(IvdInfoRecordsError, ConstructorsSetKindMessageAndLine) {
    // The non-ASCII folder name checks that the path is kept character for character.
    const WideString path = GLYPHWELL_WIDE("C:\\データ\\IVD_Sequences.txt");
    const IvdInfoRecordsError missing(0, IvdInfoRecordsError::kNotFoundText, path);
    EXPECT_EQ(missing.kind, 0);
    EXPECT_EQ(missing.line, 0);
    EXPECT_EQ(missing.message, IvdInfoRecordsError::kNotFoundText);
    EXPECT_EQ(missing.path, path);

    const IvdInfoRecordsError bad(path, 12);
    EXPECT_EQ(bad.kind, 2);
    EXPECT_EQ(bad.line, 12);
    EXPECT_EQ(bad.message, IvdInfoRecordsError::kReadErrorText);
    EXPECT_EQ(bad.path, path);

    // what() stays the standard library's own.
    EXPECT_STREQ(bad.what(), std::exception().what());
}

TEST(IvdInfoRecordsError, FixedTexts) {
    // Wrapped in a WideString so that the characters are compared; two plain character pointers
    // would be compared by address.
    EXPECT_EQ(WideString(IvdInfoRecordsError::kNotFoundText),
              GLYPHWELL_WIDE("ファイルが見つかりませんでした。"));
    EXPECT_EQ(WideString(IvdInfoRecordsError::kOpenFailedText),
              GLYPHWELL_WIDE("ファイルのオープンに失敗しました。"));
    EXPECT_EQ(WideString(IvdInfoRecordsError::kReadErrorText),
              GLYPHWELL_WIDE("ファイルの読み込み中にエラーが発生しました。"));
}

TEST(IvdInfoRecordsError, MessageText) {
    const WideString path = GLYPHWELL_WIDE("/tmp/s.txt");
    struct Case {
        IvdInfoRecordsError error;
        WideString text;
    };
    const Case cases[] = {
        {IvdInfoRecordsError(0, IvdInfoRecordsError::kNotFoundText, path),
         GLYPHWELL_WIDE("ファイルが見つかりませんでした。\n/tmp/s.txt")},
        {IvdInfoRecordsError(1, IvdInfoRecordsError::kOpenFailedText, path),
         GLYPHWELL_WIDE("ファイルのオープンに失敗しました。\n/tmp/s.txt")},
        {IvdInfoRecordsError(path, 12),
         GLYPHWELL_WIDE("ファイルの読み込み中にエラーが発生しました。\n/tmp/s.txt\n12行目")},
        {IvdInfoRecordsError(path, 1),
         GLYPHWELL_WIDE("ファイルの読み込み中にエラーが発生しました。\n/tmp/s.txt\n1行目")},
        {IvdInfoRecordsError(path, 1000000),
         GLYPHWELL_WIDE("ファイルの読み込み中にエラーが発生しました。\n/tmp/s.txt\n1000000行目")},
        {IvdInfoRecordsError(path, 2147483647),
         GLYPHWELL_WIDE(
             "ファイルの読み込み中にエラーが発生しました。\n/tmp/s.txt\n2147483647行目")},
        {IvdInfoRecordsError(GLYPHWELL_WIDE(""), 3),
         GLYPHWELL_WIDE("ファイルの読み込み中にエラーが発生しました。\n\n3行目")},
        // No line number unless it is positive.
        {IvdInfoRecordsError(path, 0),
         GLYPHWELL_WIDE("ファイルの読み込み中にエラーが発生しました。\n/tmp/s.txt")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error.line);
        EXPECT_EQ(c.error.MessageText(), c.text);
    }
}

} // namespace
} // namespace glyphwell::test
