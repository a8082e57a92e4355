// UTF-8 conversions of paths and of what ivdlookup prints: every output is well-formed, whatever
// the input.
#include "portable/Utf8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace glyphwell::test {
namespace {

// Compares the UTF-8 helpers with bytes written out by hand. One test appends single code points
// to an empty string, from one-byte forms to values with no form at all; the other converts whole
// strings both ways, then breaks each direction separately, because U+FFFD cannot be turned back
// into what it replaced.
TEST(Utf8, AppendWritesWellFormedBytesForEveryValue) {
    struct Case {
        std::uint32_t codePoint;
        std::string bytes;
    };
    const Case cases[] = {
        {0x41, "A"},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x845B, "\xE8\x91\x9B"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0xE0100, "\xF3\xA0\x84\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        // No UTF-8 form: U+FFFD. Selectors come from the file unchecked, so any value can arrive.
        {0xD800, "\xEF\xBF\xBD"},
        {0xDFFF, "\xEF\xBF\xBD"},
        {0x110000, "\xEF\xBF\xBD"},
        {0x80000000, "\xEF\xBF\xBD"},
        {0xFFFFFFFF, "\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePoint);
        std::string out;
        AppendUtf8(out, c.codePoint);
        EXPECT_EQ(out, c.bytes);
    }
}

TEST(Utf8, WideAndUtf8RoundTripAndReplaceWhatIsMalformed) {
    struct Case {
        WideString wide;
        std::string utf8;
    };
    const Case cases[] = {
        {GLYPHWELL_WIDE("C:\\データ\\IVD_Sequences.txt"),
         "C:\\\xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF\\IVD_Sequences.txt"},
        {WideString{0xD840, 0xDC0B}, "\xF0\xA0\x80\x8B"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WideToUtf8(c.wide), c.utf8);
        EXPECT_EQ(Utf8ToWide(c.utf8), c.wide);
    }
    // A lone high surrogate costs only itself: the A after it survives. The literal is split
    // because \xBD would take the A as another hex digit.
    EXPECT_EQ(WideToUtf8(WideString{0xD800, 0x41}), "\xEF\xBF\xBD"
                                                    "A");
    EXPECT_EQ(Utf8ToWide("\xC0\xAF"
                         "A"),
              (WideString{0xFFFD, 0xFFFD, 0x41}));
    // These bytes would spell the surrogate U+D800. ED allows no A0 after it, so each byte is
    // replaced separately.
    EXPECT_EQ(Utf8ToWide("\xED\xA0\x80"), (WideString{0xFFFD, 0xFFFD, 0xFFFD}));
}

} // namespace
} // namespace glyphwell::test
