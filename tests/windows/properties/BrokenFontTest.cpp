// Fonts whose 'cmap' format 14 subtable is broken, installed into the system for this program:
// the properties dialog lists each one as its readable part says, and the panel draws with each
// one, neither crashing nor taking more than a few megabytes. The plug-in's code is linked in, so
// that the font list and the bar are at hand.
#include "TestFontWriter.h"

#include "devhost/HostTestApi.h"
#include "plugin/FrameMap.h"
#include "host/PluginModule.h"
#include "host/SettingsStore.h"
#include "properties/FontListCache.h"
#include "properties/PropDialog.h"

#include <windows.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace glyphwell::test {
namespace {

constexpr uint32_t Ivs = 0xE0100;
constexpr uint32_t Past = 0x7FFFFFF0; // an offset far beyond any of these tables
// Megabytes that opening the dialog or the panel may add to the process at most.
constexpr size_t MemoryBoundBytes = 8u << 20;

struct BrokenFont {
    const wchar_t* family;
    std::vector<uint8_t> cmap;
    bool listed; // what the readable part of the 'cmap' says
};

// A non-default UVS table mapping 葛.
std::vector<uint8_t> MappingOf845B() {
    TableBuilder table;
    table.U32(1).U24(0x845B).U16(1);
    return table.Bytes();
}

std::vector<BrokenFont> Fonts() {
    const std::vector<uint8_t> mapping = MappingOf845B();
    TableBuilder hugeRanges; // claims 2^31 - 1 ranges, holds two
    hugeRanges.U32(0x7FFFFFFF).U24(0x845B).U8(255).U24(0x4E00).U8(255);
    return {
        // Covers 葛 with the second selector only, so that its list shows that one first.
        {L"GlyphwellTestSound", TestCmap(Format14(1, {{Ivs + 1, 0, 21}}, mapping)), true},
        {L"GlyphwellTestRecordsPast", TestCmap(Format14(0xFFFFFFFF, {{Ivs, 0, 21}}, mapping)),
         false},
        {L"GlyphwellTestUvsPast", TestCmap(Format14(1, {{Ivs, Past, Past}})), true},
        {L"GlyphwellTestHugeRanges", TestCmap(Format14(1, {{Ivs, 21, 0}}, hugeRanges.Bytes())),
         true},
        {L"GlyphwellTestSubtablePast", TestCmap(Format14(1, {{Ivs, 0, 21}}, mapping), Past), false},
        {L"GlyphwellTestNoIvsRecord", TestCmap(Format14(1, {{0xFE00, 0, 21}}, mapping)), false},
    };
}

const wchar_t* FontsKey = L"Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";

std::wstring FontFilePath(const wchar_t* family) {
    wchar_t windows[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    return std::wstring(windows) + L"\\Fonts\\" + family + L".ttf";
}

size_t PrivateBytes() {
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                         sizeof(counters));
    return std::max<size_t>(counters.PrivateUsage, counters.PeakPagefileUsage);
}

std::string Narrow(const std::wstring& text) {
    return std::string(text.begin(), text.end());
}

// Installed as a person would: the file in the system's font folder, its registry entry, and
// the font added to this session, before anything of DirectWrite runs in this program; removed
// again when the program's tests are done.
class TestFontsEnvironment : public testing::Environment {
public:
    void SetUp() override {
        HKEY key = nullptr;
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, FontsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                        nullptr);
        for (const auto& font : Fonts()) {
            const std::wstring path = FontFilePath(font.family);
            const std::vector<uint8_t> bytes = TestFont(font.family, font.cmap);
            std::ofstream(std::filesystem::path(path), std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
            const std::wstring name = std::wstring(font.family) + L" (TrueType)";
            const std::wstring file = std::wstring(font.family) + L".ttf";
            RegSetValueExW(key, name.c_str(), 0, REG_SZ,
                           reinterpret_cast<const BYTE*>(file.c_str()),
                           static_cast<DWORD>((file.size() + 1) * sizeof(wchar_t)));
            installed += AddFontResourceExW(path.c_str(), 0, nullptr) > 0 ? 1 : 0;
        }
        RegCloseKey(key);
    }
    void TearDown() override {
        HKEY key = nullptr;
        RegOpenKeyExW(HKEY_LOCAL_MACHINE, FontsKey, 0, KEY_SET_VALUE, &key);
        for (const auto& font : Fonts()) {
            const std::wstring path = FontFilePath(font.family);
            RemoveFontResourceExW(path.c_str(), 0, nullptr);
            RegDeleteValueW(key, (std::wstring(font.family) + L" (TrueType)").c_str());
            DeleteFileW(path.c_str());
        }
        RegCloseKey(key);
    }

    static inline int installed = 0;
};

[[maybe_unused]] testing::Environment* const TestFonts =
    testing::AddGlobalTestEnvironment(new TestFontsEnvironment);

class BrokenFontTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(TestFontsEnvironment::installed, static_cast<int>(Fonts().size()))
            << "the test fonts did not install";
        SetPluginModule(GetModuleHandleW(nullptr));
    }

    std::vector<std::wstring> ListedFaces() {
        auto frame = CreateFrame();
        CPropDialog<CMyFrame> dialog(frame.get());
        std::vector<std::wstring> faces;
        if (dialog.Create(GetModuleHandleW(nullptr), IDD_PROPERTIES, nullptr) == nullptr) {
            ADD_FAILURE() << "the dialog did not open";
            return faces;
        }
        for (size_t index = 2; index < dialog.m_fontItems.size(); ++index) {
            faces.push_back(dialog.m_fontItems[index]->text);
        }
        dialog.DestroyWindow();
        return faces;
    }
};

TEST_F(BrokenFontTest, DialogListsEachFontAsItsReadablePartSays) {
    static_cast<void>(ListedFaces()); // the first opening warms the system's font machinery
    const size_t before = PrivateBytes();
    const std::vector<std::wstring> faces = ListedFaces();
    const size_t after = PrivateBytes();
    ASSERT_GT(before, 0u) << "no memory figures";
    for (const auto& font : Fonts()) {
        const bool listed = std::find(faces.begin(), faces.end(), font.family) != faces.end();
        EXPECT_EQ(listed, font.listed) << Narrow(font.family);
    }
    EXPECT_LT(after > before ? after - before : 0, MemoryBoundBytes)
        << "the dialog took " << (after - before) / 1024 << " KiB";
}

// The font list of one opening: each installed entry's text and measurements.
struct ListedEntry {
    std::wstring text;
    int32_t textWidth;
    LONG width;
    LONG height;
    int32_t textOffset;
    friend bool operator==(const ListedEntry&, const ListedEntry&) = default;
};

std::vector<ListedEntry> ListedEntries() {
    auto frame = CreateFrame();
    CPropDialog<CMyFrame> dialog(frame.get());
    std::vector<ListedEntry> entries;
    if (dialog.Create(GetModuleHandleW(nullptr), IDD_PROPERTIES, nullptr) == nullptr) {
        ADD_FAILURE() << "the dialog did not open";
        return entries;
    }
    for (size_t index = 2; index < dialog.m_fontItems.size(); ++index) {
        const auto& item = *dialog.m_fontItems[index];
        entries.push_back(
            {item.text, item.textWidth, item.textSize.cx, item.textSize.cy, item.textOffset});
    }
    dialog.DestroyWindow();
    return entries;
}

void ForgetLearnedFonts() {
    const ExclusiveLockGuard hold(FontListCacheLock);
    FontListCache.clear();
}

// A reopening takes what the first opening learned of each font: the same entries, measured the
// same, as a first opening gives.
TEST_F(BrokenFontTest, ReopeningListsWhatAFirstOpeningLists) {
    ForgetLearnedFonts();
    const std::vector<ListedEntry> first = ListedEntries();
    {
        const SharedLockGuard hold(FontListCacheLock);
        EXPECT_FALSE(FontListCache.empty());
    }
    const std::vector<ListedEntry> again = ListedEntries();
    EXPECT_EQ(again, first);
    ASSERT_FALSE(first.empty());
}

// How a font's file is written anew between two openings.
struct FontRewrite {
    const char* name;
    // The file replaced by a new one (another file id) that is given the old file's write time,
    // as a copy that keeps times does; otherwise written over in place under a later time.
    bool replacedUnderItsOldTime;
};

void PrintTo(const FontRewrite& rewrite, std::ostream* out) {
    *out << rewrite.name;
}

class FontRewriteTest : public BrokenFontTest, public testing::WithParamInterface<FontRewrite> {};

FILETIME WriteTimeOf(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
    return data.ftLastWriteTime;
}

bool SetWriteTime(const std::wstring& path, FILETIME written) {
    const HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    const bool set = SetFileTime(file, nullptr, nullptr, &written) != FALSE;
    CloseHandle(file);
    return set;
}

// A font whose file is written anew between two openings is read again: a face that listed no
// IVS selector and now does is listed by the second opening, and the other way back.
TEST_P(FontRewriteTest, AFontWrittenAnewIsReadAgain) {
    const wchar_t* family = L"GlyphwellTestNoIvsRecord";
    const std::wstring path = FontFilePath(family);
    const auto listed = [&] {
        const std::vector<ListedEntry> entries = ListedEntries();
        return std::any_of(entries.begin(), entries.end(),
                           [&](const ListedEntry& entry) { return entry.text == family; });
    };
    const auto rewrite = [&](const std::vector<uint8_t>& cmap) {
        RemoveFontResourceExW(path.c_str(), 0, nullptr);
        const FILETIME old = WriteTimeOf(path);
        const std::wstring written = GetParam().replacedUnderItsOldTime ? path + L".new" : path;
        const std::vector<uint8_t> bytes = TestFont(family, cmap);
        std::ofstream(std::filesystem::path(written), std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        if (GetParam().replacedUnderItsOldTime) {
            ASSERT_TRUE(SetWriteTime(written, old));
            ASSERT_TRUE(MoveFileExW(written.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING));
            const FILETIME now = WriteTimeOf(path);
            ASSERT_EQ(CompareFileTime(&now, &old), 0) << "the file has another write time";
        } else {
            // A later write time than the one the first opening saw, whatever the clock's grain.
            FILETIME later{};
            GetSystemTimeAsFileTime(&later);
            static DWORD step = 0;
            later.dwHighDateTime += ++step; // minutes apart
            ASSERT_TRUE(SetWriteTime(path, later));
        }
        ASSERT_GT(AddFontResourceExW(path.c_str(), 0, nullptr), 0);
    };
    ASSERT_FALSE(listed());
    rewrite(TestCmap(Format14(1, {{Ivs, 0, 21}}, MappingOf845B())));
    EXPECT_TRUE(listed());
    rewrite(TestCmap(Format14(1, {{0xFE00, 0, 21}}, MappingOf845B())));
    EXPECT_FALSE(listed());
}

INSTANTIATE_TEST_SUITE_P(Rewrites, FontRewriteTest,
                         testing::Values(FontRewrite{"InPlaceUnderALaterTime", false},
                                         FontRewrite{"ReplacedUnderItsOldTime", true}),
                         [](const auto& param) { return std::string(param.param.name); });

class BrokenFontPanelTest : public BrokenFontTest {
protected:
    void SetUp() override {
        BrokenFontTest::SetUp();
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        m_sequences = std::wstring(temp) + L"glyphwell-broken-fonts-" +
                      std::to_wstring(GetCurrentProcessId()) + L".txt";
        std::ofstream(std::filesystem::path(m_sequences), std::ios::binary)
            << "845B E0100; Adobe-Japan1; CID+1481\n845B E0101; Adobe-Japan1; CID+7652\n";
        devhost::HostOptions options;
        m_storeRoot =
            L"Software\\GlyphwellTests\\broken-fonts-" + std::to_wstring(GetCurrentProcessId());
        options.storeRoot = m_storeRoot;
        m_host = std::make_unique<devhost::Host>(options);
        m_main = m_host->CreateMainWindow();
        ASSERT_NE(m_main, nullptr);
        m_host->SetText(m_main, L"葛");
        m_host->SetCaret(m_main, 0, 0);
    }
    void TearDown() override {
        m_host.reset();
        RegDeleteTreeW(HKEY_CURRENT_USER, m_storeRoot.c_str());
        DeleteFileW(m_sequences.c_str());
    }

    // Opens a bar drawing with face; the number of its list items, or -1 when it did not open.
    // secondItem gets the text of the list's second item.
    LRESULT OpenPanelWith(const std::wstring& face, std::wstring* secondItem = nullptr) {
        {
            ExclusiveLockGuard guard(SettingsLock);
            PluginSettings = PluginSettingsRecord{};
            PluginSettings.IvsListArrange = 1;
            PluginSettings.AscendingHasGlyph = true;
            PluginSettings.FontImageSize = 32;
            PluginSettings.ImageFontMode = 2;
            PluginSettings.ImageFontFaceName = face;
            PluginSettings.SequencesFilePath = m_sequences;
        }
        auto frame = CreateFrame();
        frame->m_hwndMain = m_main;
        frame->m_bar->Open();
        const LRESULT count = frame->m_bar->IsOpen()
                                  ? SendMessageW(frame->m_bar->m_hwndList, LVM_GETITEMCOUNT, 0, 0)
                                  : -1;
        if (secondItem != nullptr && count > 1) {
            wchar_t text[128] = {};
            LVITEMW item{};
            item.iSubItem = 0;
            item.pszText = text;
            item.cchTextMax = 128;
            SendMessageW(frame->m_bar->m_hwndList, LVM_GETITEMTEXTW, 1,
                         reinterpret_cast<LPARAM>(&item));
            *secondItem = text;
        }
        frame->m_bar->Close();
        return count;
    }

    std::wstring m_sequences;
    std::wstring m_storeRoot;
    std::unique_ptr<devhost::Host> m_host;
    HWND m_main = nullptr;
};

TEST_F(BrokenFontPanelTest, PanelDrawsWithEachFontWithinAFewMegabytes) {
    std::wstring first;
    ASSERT_EQ(OpenPanelWith(L"GlyphwellTestSound", &first), 3) << "the base alone and two variants";
    EXPECT_NE(first.find(L"E0101"), std::wstring::npos)
        << "the sequence the font covers comes first: " << Narrow(first);
    for (const auto& font : Fonts()) {
        const size_t before = PrivateBytes();
        EXPECT_EQ(OpenPanelWith(font.family), 3) << Narrow(font.family);
        const size_t after = PrivateBytes();
        EXPECT_LT(after > before ? after - before : 0, MemoryBoundBytes)
            << Narrow(font.family) << " took " << (after - before) / 1024 << " KiB";
    }
}

} // namespace
} // namespace glyphwell::test
