// What a person unpacks from Glyphwell-<version>-x64.zip: exactly the plug-in, the checker, the
// two guides and the licence; the guides tell what they must; the DLL loads in a host from there
// and the checker runs from there.
#include "ProgramRun.h"
#include "devhost/HostTestApi.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace glyphwell::test {
namespace {

// The build hands over a host path; under Wine a Unix absolute path lives on drive Z:.
std::wstring PackageFolder() {
    // The empty wide literal joins the macro's narrow one at compile time and makes the whole path
    // wide, so the macro has to be a string literal.
    std::wstring path = L"" GLYPHWELL_PACKAGE_DIR;
    if (!path.empty() && path.front() == L'/') {
        path.insert(0, L"Z:");
    }
    // Done after the drive is added, so /build/package becomes Z:\build\package and a Windows path
    // with forward slashes is converted as well.
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path;
}

std::wstring InPackage(const std::wstring& name) {
    return PackageFolder() + L"\\" + name;
}

// Compares whole sets, so an extra file or folder fails the test just as a missing one does.
TEST(Package, HoldsThePluginTheCheckerTheGuidesAndTheLicence) {
    std::set<std::wstring> names;
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(InPackage(L"*").c_str(), &found);
    // Stops here on failure, because the loop below reads found before it asks for another entry.
    ASSERT_NE(search, INVALID_HANDLE_VALUE) << "the package was not unpacked";
    do {
        if (std::wstring(found.cFileName) != L"." && std::wstring(found.cFileName) != L"..") {
            names.insert(found.cFileName);
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    const std::set<std::wstring> expected = {L"Glyphwell.dll", L"ivdlookup.exe", L"LICENSE.txt",
                                             L"UserGuide-en.txt", L"UserGuide-ja.txt"};
    EXPECT_TRUE(names == expected) << names.size() << " files";
}

TEST(Package, TheGuidesTellEveryStepInTheirLanguage) {
    struct Guide {
        const wchar_t* file;
        // Searched for as raw UTF-8 bytes, which is why the Japanese words are spelled as escapes:
        // they match whatever encoding the compiler assumes for the source.
        std::vector<std::string> mentions;
    };
    const Guide guides[] = {
        {L"UserGuide-en.txt",
         {"Glyphwell " GLYPHWELL_VERSION, "PlugIns", "IVD_Sequences.txt",
          "https://unicode.org/ivd/", "The panel", "The properties", "ivdlookup check", "--font",
          "ivdlookup fonts --system", "Uninstall"}},
        {L"UserGuide-ja.txt",
         {"Glyphwell " GLYPHWELL_VERSION, "PlugIns", "IVD_Sequences.txt",
          "https://unicode.org/ivd/",
          "\xE3\x83\x91\xE3\x83\x8D\xE3\x83\xAB",                         // パネル
          "\xE3\x83\x97\xE3\x83\xAD\xE3\x83\x91\xE3\x83\x86\xE3\x82\xA3", // プロパティ
          "ivdlookup check", "--font", "ivdlookup fonts --system",
          "\xE3\x82\xA2\xE3\x83\xB3\xE3\x82\xA4\xE3\x83\xB3\xE3\x82\xB9\xE3\x83\x88\xE3\x83\xBC"
          "\xE3\x83\xAB"}}, // アンインストール
    };
    for (const Guide& guide : guides) {
        SCOPED_TRACE(Utf8(guide.file));
        const std::string text = ReadWholeFile(InPackage(guide.file));
        // UTF-8 with its mark, so that Notepad reads the Japanese right; Windows line ends.
        EXPECT_EQ(text.rfind("\xEF\xBB\xBF", 0), 0u);
        EXPECT_NE(text.find("\r\n"), std::string::npos);
        // One bare line feed makes the counts differ, say 41 against 40. The check before it rules
        // out a file without line ends, where both counts would be 0.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'),
                  std::count(text.begin(), text.end(), '\r'));
        // Bans the character altogether, so a guide cannot contain an e-mail address either.
        EXPECT_EQ(text.find('@'), std::string::npos) << "a placeholder was left";
        for (const std::string& mention : guide.mentions) {
            EXPECT_NE(text.find(mention), std::string::npos) << mention;
        }
    }
    EXPECT_NE(ReadWholeFile(InPackage(L"LICENSE.txt")).find("MIT License\r\n"), std::string::npos);
}

// Takes the DLL through a whole life: load, one main window, two resource ids, window gone,
// unload. The last check asks for more than a finished unload, namely that the module did not stay
// in the process.
TEST(Package, TheDllLoadsInAHostFromThePackage) {
    devhost::HostOptions options;
    options.storeRoot = devhost::Host::FreshStoreRoot();
    options.deleteStoreOnExit = true;
    {
        devhost::Host host(options);
        std::wstring error;
        ASSERT_TRUE(host.LoadPlugin(InPackage(L"Glyphwell.dll"), &error)) << Utf8(error);
        const HWND main = host.CreateMainWindow();
        ASSERT_NE(main, nullptr);
        EXPECT_NE(host.GetMenuTextID(), 0u);
        EXPECT_NE(host.GetBitmapID(), 0u);
        // The window goes before the plug-in, so the unload is tested with no main window left.
        host.DestroyMainWindow(main);
        host.UnloadPlugin();
        EXPECT_FALSE(host.PluginLoaded());
        EXPECT_FALSE(host.LastUnloadLeftModule());
    }
}

TEST(Package, TheCheckerRunsFromThePackage) {
    ScratchFolder folder(L"glyphwell-package");
    const ProgramResult result =
        RunProgram(InPackage(L"ivdlookup.exe"), L"--version", folder.Path());
    EXPECT_EQ(result.exitCode, 0u);
    // Compares the complete output, so an additional line or a different version fails.
    EXPECT_EQ(result.out, "ivdlookup " GLYPHWELL_VERSION "\n");
}

} // namespace
} // namespace glyphwell::test
