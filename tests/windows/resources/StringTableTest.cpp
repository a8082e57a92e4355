// The string table: every text that the plug-in loads, in Japanese, exactly.
#include "tests/windows/resources/GlyphwellResourceTest.h"
#include "tests/windows/resources/ResourceTemplates.h"

#include <map>
#include <string>

namespace glyphwell::test {
namespace {

struct ExpectedString {
    UINT id;
    const wchar_t* text;
};

// By the ids that the host and the code use.
constexpr UINT kFirstId = 109;
constexpr UINT kLastId = 123;
constexpr ExpectedString kStrings[] = {
    {109, L"1.2.0"},
    {110, L"Windows 7 以上、EmEditor Version 11 以上が必要です。"},
    {111, L"アンインストールを実行します。よろしいですか?"},
    {112, L"Glyphwell"},
    {113, L"左"},
    {114, L"上"},
    {115, L"右"},
    {116, L"下"},
    {117, L"カーソルにある文字"},
    {118, L"カーソルの直前にある文字"},
    {119, L"選択している文字"},
    {120, L"左端から順に並べる"},
    {121, L"上端から順に並べる"},
    {122, L"表示フォント"},
    {123, L"印刷フォント"},
};

using StringTableTest = GlyphwellResourceTest;

// Reads the Japanese blocks directly, so the language and stray entries are checked too.
TEST_F(StringTableTest, JapaneseBlocksHoldExactlyTheExpectedStrings) {
    std::map<UINT, std::wstring> expected;
    for (const ExpectedString& s : kStrings) {
        expected[s.id] = s.text;
    }
    // Strings are stored 16 to a block; block n holds ids (n - 1) * 16 .. n * 16 - 1.
    for (UINT block = kFirstId / 16 + 1; block <= kLastId / 16 + 1; ++block) {
        const auto bytes = ResourceBytes(module(), RT_STRING, static_cast<WORD>(block));
        ASSERT_FALSE(bytes.empty()) << "no Japanese string block " << block;
        const auto strings = ParseStringBlock(bytes);
        ASSERT_TRUE(strings.has_value()) << "string block " << block << " runs short";
        for (UINT slot = 0; slot < 16; ++slot) {
            const UINT id = (block - 1) * 16 + slot;
            const auto it = expected.find(id);
            const std::wstring want = it != expected.end() ? it->second : std::wstring();
            EXPECT_EQ((*strings)[slot], want) << "string " << id;
        }
    }
}

// The way the plug-in reads them: LoadStringW into an 80-character buffer.
TEST_F(StringTableTest, LoadStringReturnsEachTextWhole) {
    for (const ExpectedString& s : kStrings) {
        wchar_t buffer[80] = {};
        const int length = LoadStringW(module(), s.id, buffer, 80);
        EXPECT_EQ(std::wstring(buffer, static_cast<size_t>(length > 0 ? length : 0)), s.text)
            << "string " << s.id;
    }
}

} // namespace
} // namespace glyphwell::test
