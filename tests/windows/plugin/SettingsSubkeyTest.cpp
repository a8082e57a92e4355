// The subkey the settings live under, for DLL file names and folders that the usual
// "Glyphwell.dll" in a short folder does not show: a name with nothing before its first dot, and a
// path longer than 260 characters.
#include "PluginHostFixture.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace glyphwell::test {
namespace {

// A first frame's reads: the settings load, then its bar's two values.
const std::vector<std::wstring> FirstFrameReads = {
    L"TargetMode",        L"IvsListArrange", L"AscendingHasGlyph",
    L"FontImageSize",     L"ImageFontMode",  L"ImageFontFaceName",
    L"SequencesFilePath", L"OpenStartup",    L"Position"};

// The messages addressed to the plug-in's own key, reads and writes.
size_t PluginKeyMessages(const std::vector<devhost::LoggedMessage>& log, UINT message) {
    size_t count = 0;
    for (const auto& entry : log) {
        const bool pluginKey = entry.detail.find(L" key=7fffff30 ") != std::wstring::npos;
        count += entry.message == message && pluginKey ? 1 : 0;
    }
    return count;
}

std::string Narrow(const std::wstring& text) {
    return std::string(text.begin(), text.end());
}

// Every settings message in the log that names the given subkey.
std::vector<std::wstring> SettingsMessagesTo(const std::vector<devhost::LoggedMessage>& log,
                                             const std::wstring& subkey) {
    std::vector<std::wstring> found;
    const std::wstring part = L" subkey=" + subkey;
    for (const auto& entry : log) {
        if (entry.message != ReadProfileMessage && entry.message != WriteProfileMessage) {
            continue;
        }
        const size_t at = entry.detail.find(part);
        if (at == std::wstring::npos) {
            continue;
        }
        const size_t after = at + part.size();
        if (after == entry.detail.size() || entry.detail[after] == L' ') {
            found.push_back(entry.detail);
        }
    }
    return found;
}

using SettingsSubkeyTest = PluginHostTest;

// A name that begins with "." leaves nothing to name the subkey: the root of the plug-in key is
// everybody's, so nothing may be read from it, written to it or deleted there.
TEST_F(SettingsSubkeyTest, NameWithNothingBeforeItsFirstDotHasNoSubkey) {
    devhost::Host& host = StartHost();
    host.StoreWriteDword(PluginKey, L"", L"FontImageSize", 48);
    host.StoreWriteDword(PluginKey, L"OtherPlugin", L"Width", 7);
    ASSERT_TRUE(LoadPluginAs(L".Glyph.dll"));
    HWND main = host.CreateMainWindow();
    ASSERT_NE(main, nullptr);

    devhost::ModalAnswerer answerer;
    answerer.Answer(L"Glyphwell", L"アンインストール", IDYES);
    EXPECT_EQ(host.PlugInProc(main, 0x907, 0, 0), 1) << "the uninstall is still confirmed";
    ASSERT_TRUE(answerer.WaitForSeen(1, 5000));

    for (const auto& detail : SettingsMessagesTo(host.Messages(), L"")) {
        ADD_FAILURE() << "sent to the root of the plug-in key: " << Narrow(detail);
    }
    EXPECT_EQ(PluginKeyMessages(host.Messages(), ReadProfileMessage), 0u);
    EXPECT_EQ(PluginKeyMessages(host.Messages(), WriteProfileMessage), 0u);
    DWORD value = 0;
    EXPECT_TRUE(host.StoreReadDword(PluginKey, L"OtherPlugin", L"Width", &value))
        << "another plug-in's settings went with the uninstall";
    EXPECT_EQ(value, 7u);
    EXPECT_TRUE(host.StoreReadDword(PluginKey, L"", L"FontImageSize", &value));
}

// GetModuleFileNameW fills a buffer of 260 characters to its end and truncates silently; the path
// of this DLL is longer, and the subkey must still be its own file name.
TEST_F(SettingsSubkeyTest, DllPathLongerThan260CharactersKeepsItsSubkey) {
    devhost::Host& host = StartHost();
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    std::wstring folder =
        std::wstring(temp) + L"glyphwell-long-" + std::to_wstring(GetCurrentProcessId());
    std::vector<std::wstring> folders;
    for (wchar_t letter : {L'\0', L'a', L'b', L'c'}) {
        if (letter != L'\0') {
            folder += L"\\" + std::wstring(100, letter);
        }
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr) ||
                    GetLastError() == ERROR_ALREADY_EXISTS)
            << "cannot create a folder of " << folder.size() << " characters";
        folders.push_back(folder);
    }
    const std::wstring dll = folder + L"\\Glyphwell.dll";
    ASSERT_GT(dll.size(), 300u);
    ASSERT_TRUE(CopyFileW((ProgramFolder() + L"Glyphwell.dll").c_str(), dll.c_str(), FALSE));
    // The default sequence file, beside the DLL: the bar opens only when the load finds it.
    const std::wstring sequences = folder + L"\\IVD_Sequences.txt";
    const std::string lines = "845B E0100; Adobe-Japan1; CID+1481\n";
    HANDLE file = CreateFileW(sequences.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, lines.data(), static_cast<DWORD>(lines.size()), &written, nullptr);
    CloseHandle(file);
    std::wstring error;
    ASSERT_TRUE(host.LoadPlugin(dll, &error)) << Narrow(error);

    HWND main = host.CreateMainWindow();
    EXPECT_EQ(ProfileReads(host.Messages(), L"Glyphwell"), FirstFrameReads);
    for (const auto& entry : host.Messages()) {
        if (entry.message == ReadProfileMessage &&
            entry.detail.rfind(L"read key=7fffff30 ", 0) == 0) {
            EXPECT_NE(entry.detail.find(L"subkey=Glyphwell "), std::wstring::npos)
                << Narrow(entry.detail);
        }
    }
    {
        devhost::ModalAnswerer answerer;
        host.OnCommand(main);
        EXPECT_EQ(host.Bars(main).size(), 1u) << "the sequence file beside the DLL was not found";
        for (const auto& seen : answerer.Seen()) {
            ADD_FAILURE() << "a message box: " << Narrow(seen.text);
        }
    }

    m_host.reset(); // unloads the plug-in before its file goes
    DeleteFileW(dll.c_str());
    DeleteFileW(sequences.c_str());
    for (auto at = folders.rbegin(); at != folders.rend(); ++at) {
        RemoveDirectoryW(at->c_str());
    }
}

} // namespace
} // namespace glyphwell::test
