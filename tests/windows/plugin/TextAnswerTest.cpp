// Text answers of strings longer than the answers hold: this program's own string table has a
// 100-character display name and version, and it serves as the plug-in's module.
#include "plugin/PluginAnswers.h"
#include "host/PluginModule.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace glyphwell {
namespace {

// "Glyphwell-" and nine runs of the ten digits: 100 characters.
std::wstring LongName() {
    std::wstring name = L"Glyphwell-";
    for (int run = 0; run < 9; ++run) {
        name += L"0123456789";
    }
    return name;
}

class TextAnswerTest : public testing::Test {
protected:
    void SetUp() override { SetPluginModule(GetModuleHandleW(nullptr)); }
};

TEST_F(TextAnswerTest, LongTextIsCutAtSeventyNineCharacters) {
    ASSERT_EQ(LongName().size(), 100u);
    EXPECT_EQ(AnswerPlugInProc(nullptr, PLUGIN_GET_NAME, 0, 0), 80) << "79 characters and 1";
    wchar_t buffer[200];
    wmemset(buffer, L'#', 200);
    EXPECT_EQ(AnswerPlugInProc(nullptr, PLUGIN_GET_NAME, 200, reinterpret_cast<LPARAM>(buffer)),
              80);
    EXPECT_EQ(std::wstring(buffer), LongName().substr(0, 79));
    EXPECT_EQ(buffer[80], L'#');

    char ansi[200];
    std::memset(ansi, '#', sizeof(ansi));
    EXPECT_EQ(
        AnswerPlugInProc(nullptr, PLUGIN_GET_VERSION_ANSI, 200, reinterpret_cast<LPARAM>(ansi)),
        80);
    EXPECT_EQ(std::strlen(ansi), 79u);
    EXPECT_EQ(std::string(ansi, 6), "1.2.0-");
}

TEST_F(TextAnswerTest, NoModuleNoAnswer) {
    SetPluginModule(nullptr);
    wchar_t buffer[8] = L"kept";
    EXPECT_EQ(AnswerPlugInProc(nullptr, PLUGIN_GET_NAME, 8, reinterpret_cast<LPARAM>(buffer)), 0);
    EXPECT_EQ(std::wstring(buffer), L"kept");
    EXPECT_EQ(AnswerPlugInProc(nullptr, PLUGIN_GET_VERSION_ANSI, 0, 0), 0);
}

} // namespace
} // namespace glyphwell
