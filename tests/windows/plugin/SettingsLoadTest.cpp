// LoadPluginSettings against the development host's store: stored values in, settings out. The
// plug-in's code is linked in, with this program as its module, so the subkey is this program's
// file name.
#include "devhost/HostTestApi.h"
#include "plugin/FrameMap.h"
#include "host/PluginModule.h"
#include "host/SettingsStore.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace glyphwell {
namespace {

// Each test writes raw values into a development host's store, has LoadPluginSettings fill a
// record, and compares that record with what the limits and fallbacks should give. The fixture
// starts a host with its own registry root and a frame tied to its main window. Store puts values
// in under the plug-in's subkey, and Load reads them back under the settings lock. Later tests go
// the other way, through the frame's writes and deletes, through a module with a very long path,
// and through the uninstall question. The current module and BarSettingsEnabled are process-wide,
// so tests that change them put them back.
constexpr DWORD PluginKey = 0x7FFFFF30;

std::wstring ProgramPath() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

std::wstring DefaultSequencesPath() {
    std::wstring path = ProgramPath();
    // Cuts from the last backslash on, and the literal below brings its own: C:\t\a.exe becomes
    // C:\t, then C:\t\IVD_Sequences.txt.
    path.erase(path.find_last_of(L'\\'));
    return path + L"\\IVD_Sequences.txt";
}

class SettingsLoadTest : public testing::Test {
protected:
    void SetUp() override {
        // Must come before GetSettingsSubkey, which derives the subkey from the module set here.
        SetPluginModule(GetModuleHandleW(nullptr));
        ASSERT_TRUE(GetSettingsSubkey(m_subkey));
        devhost::HostOptions options;
        m_storeRoot =
            L"Software\\GlyphwellTests\\settings-" + std::to_wstring(GetCurrentProcessId());
        // The process id in the root keeps two runs at the same time out of each other's values.
        options.storeRoot = m_storeRoot;
        m_host = std::make_unique<devhost::Host>(options);
        m_main = m_host->CreateMainWindow();
        ASSERT_NE(m_main, nullptr) << "the host's main window did not appear";
        m_frame = CreateFrame();
        // Load hands this window to LoadPluginSettings, so it must be set before the first Load.
        m_frame->m_hwndMain = m_main;
    }
    void TearDown() override {
        // The frame goes first because it refers to the host's window; the store is deleted only
        // once the host is gone.
        m_frame.reset();
        m_host.reset();
        RegDeleteTreeW(HKEY_CURRENT_USER, m_storeRoot.c_str());
    }

    // The record is taken by value: a test can preset fields to see which ones the load leaves
    // alone, and its own copy stays as it was.
    PluginSettingsRecord Load(PluginSettingsRecord record = {}) {
        ExclusiveLockGuard guard(SettingsLock);
        LoadPluginSettings(record, m_frame->m_hwndMain);
        return record;
    }
    void Store(const wchar_t* name, DWORD value) {
        m_host->StoreWriteDword(PluginKey, m_subkey, name, value);
    }
    void Store(const wchar_t* name, const std::wstring& text) {
        m_host->StoreWriteString(PluginKey, m_subkey, name, text);
    }

    // Read once in SetUp, so it keeps naming this program's subkey even while a test sets another
    // module.
    std::wstring m_subkey;
    std::wstring m_storeRoot;
    std::unique_ptr<devhost::Host> m_host;
    HWND m_main = nullptr;
    std::unique_ptr<CMyFrame> m_frame;
};

TEST_F(SettingsLoadTest, SubkeyIsThisProgramsName) {
    EXPECT_EQ(m_subkey, L"plugin_settings_load_test");
}

TEST_F(SettingsLoadTest, NothingStoredGivesTheDefaults) {
    const PluginSettingsRecord loaded = Load();
    EXPECT_EQ(loaded.TargetMode, 0);
    EXPECT_EQ(loaded.IvsListArrange, 1);
    EXPECT_TRUE(loaded.AscendingHasGlyph);
    EXPECT_EQ(loaded.FontImageSize, 32);
    EXPECT_EQ(loaded.ImageFontMode, 0);
    EXPECT_EQ(loaded.ImageFontFaceName, L"");
    EXPECT_EQ(loaded.SequencesFilePath, DefaultSequencesPath());
}

struct DwordCase {
    const wchar_t* name;
    DWORD stored;
    int loaded;
};

// A name without a branch here falls through to ImageFontMode, so a case for another setting needs
// its own branch first.
int Field(const PluginSettingsRecord& record, const std::wstring& name) {
    if (name == L"TargetMode") {
        return record.TargetMode;
    }
    if (name == L"IvsListArrange") {
        return record.IvsListArrange;
    }
    if (name == L"AscendingHasGlyph") {
        return record.AscendingHasGlyph ? 1 : 0;
    }
    if (name == L"FontImageSize") {
        return record.FontImageSize;
    }
    return record.ImageFontMode;
}

TEST_F(SettingsLoadTest, StoredNumbersAreClamped) {
    // Out-of-range values go two ways. The mode-like numbers fall back to their default
    // (TargetMode 3 gives 0, IvsListArrange 2 gives 1), while FontImageSize moves to the nearest
    // end of 24 to 200. Its 0xFFFFFFF6 must load as 24: taken as unsigned it would be huge and end
    // at 200.
    const DwordCase cases[] = {
        {L"TargetMode", 1, 1},
        {L"TargetMode", 2, 2},
        {L"TargetMode", 3, 0},
        {L"TargetMode", 0xFFFFFFFF, 0},
        {L"IvsListArrange", 0, 0},
        {L"IvsListArrange", 2, 1},
        {L"AscendingHasGlyph", 0, 0},
        {L"AscendingHasGlyph", 5, 1},
        {L"FontImageSize", 23, 24},
        {L"FontImageSize", 24, 24},
        {L"FontImageSize", 200, 200},
        {L"FontImageSize", 201, 200},
        {L"FontImageSize", 0xFFFFFFF6, 24}, // -10
        {L"ImageFontMode", 1, 1},
        {L"ImageFontMode", 7, 0},
    };
    for (const auto& c : cases) {
        // Without this, values from the previous case would still be stored and could decide the
        // result.
        m_host->StoreDeleteSubkey(PluginKey, m_subkey);
        Store(c.name, c.stored);
        EXPECT_EQ(Field(Load(), c.name), c.loaded)
            << std::string(c.name, c.name + wcslen(c.name)) << " stored as " << c.stored;
    }
}

TEST_F(SettingsLoadTest, ValueOfTheWrongTypeGivesTheDefault) {
    // 48 lies within the range, so getting 32 shows that the text is not converted to a number.
    Store(L"FontImageSize", std::wstring(L"48"));
    EXPECT_EQ(Load().FontImageSize, 32);
}

// An empty optional means that the value is not stored at all, which is a different case from
// storing an empty string.
struct FaceCase {
    std::optional<DWORD> mode;
    std::optional<std::wstring> face;
    int loadedMode;
    std::wstring loadedFace;
};

TEST_F(SettingsLoadTest, NamedFaceNeedsAName) {
    // Only mode 2 depends on the name: with a missing or empty one it drops to 0, while mode 1
    // stays 1 without a name. In mode 0 a stored name is still loaded, though the mode does not
    // change.
    const FaceCase cases[] = {
        {2, std::nullopt, 0, L""},          {2, L"", 0, L""},
        {2, L"IPAmj明朝", 2, L"IPAmj明朝"}, {1, std::nullopt, 1, L""},
        {0, L"HanaMinA", 0, L"HanaMinA"},
    };
    for (const auto& c : cases) {
        m_host->StoreDeleteSubkey(PluginKey, m_subkey);
        if (c.mode) {
            Store(L"ImageFontMode", *c.mode);
        }
        if (c.face) {
            Store(L"ImageFontFaceName", *c.face);
        }
        const PluginSettingsRecord loaded = Load();
        EXPECT_EQ(loaded.ImageFontMode, c.loadedMode) << "stored mode " << c.mode.value_or(99);
        EXPECT_EQ(loaded.ImageFontFaceName, c.loadedFace);
    }
}

TEST_F(SettingsLoadTest, EmptyOrMissingPathIsTheFileNextToTheDll) {
    EXPECT_EQ(Load().SequencesFilePath, DefaultSequencesPath());
    Store(L"SequencesFilePath", std::wstring());
    EXPECT_EQ(Load().SequencesFilePath, DefaultSequencesPath());
    // A path that is not empty comes back exactly as stored; the test creates no file there.
    Store(L"SequencesFilePath", std::wstring(L"D:\\data\\IVD_Sequences.txt"));
    EXPECT_EQ(Load().SequencesFilePath, L"D:\\data\\IVD_Sequences.txt");
}

TEST_F(SettingsLoadTest, UnreadableTextKeepsWhatTheRecordHeld) {
    PluginSettingsRecord before;
    before.ImageFontMode = 2;
    before.ImageFontFaceName = L"Kept Face";
    // No face name is stored, so the load leaves the record's own. Mode 2 therefore still has a
    // name and survives, whereas the same store loaded into an empty record gives mode 0.
    Store(L"ImageFontMode", 2);
    const PluginSettingsRecord loaded = Load(before);
    EXPECT_EQ(loaded.ImageFontMode, 2);
    EXPECT_EQ(loaded.ImageFontFaceName, L"Kept Face");
}

TEST_F(SettingsLoadTest, WritesStoreWhatTheReadsGetBack) {
    m_frame->WriteSettingDword(L"FontImageSize", 48);
    m_frame->WriteSettingString(L"ImageFontFaceName", L"HanaMinA");
    DWORD size = 0;
    std::wstring face;
    // Read through the host rather than the frame, so a frame that wrote to and read from the same
    // wrong place would not pass.
    EXPECT_TRUE(m_host->StoreReadDword(PluginKey, m_subkey, L"FontImageSize", &size));
    EXPECT_EQ(size, 48u);
    EXPECT_TRUE(m_host->StoreReadString(PluginKey, m_subkey, L"ImageFontFaceName", &face));
    EXPECT_EQ(face, L"HanaMinA");
    EXPECT_EQ(m_frame->ReadSettingDword(L"FontImageSize", 0), 48u);
    m_frame->DeleteAllSettings();
    EXPECT_FALSE(m_host->StoreSubkeyExists(PluginKey, m_subkey));
    // The fallback 7 differs from the stored 48, which shows that the value is really gone.
    EXPECT_EQ(m_frame->ReadSettingDword(L"FontImageSize", 7), 7u);
}

// A module whose path is longer than the 260 characters GetModuleFileNameW is usually given: a
// copy of this program under folders of 100 characters each, mapped but not run.
class LongModulePath {
public:
    LongModulePath() {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        std::wstring folder =
            std::wstring(temp) + L"glyphwell-module-" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(folder.c_str(), nullptr);
        m_folders.push_back(folder);
        // Each round adds 101 characters, 303 in all, which takes the path past 260 whatever the
        // temp folder is. The folders are made one at a time because CreateDirectoryW does not
        // create missing parents.
        for (wchar_t letter : {L'x', L'y', L'z'}) {
            folder += L"\\" + std::wstring(100, letter);
            CreateDirectoryW(folder.c_str(), nullptr);
            m_folders.push_back(folder);
        }
        m_path = folder + L"\\Glyphwell.dll";
        if (CopyFileW(ProgramPath().c_str(), m_path.c_str(), FALSE)) {
            // If the copy or the mapping fails, the module stays null and the test has to check
            // for it.
            m_module = LoadLibraryExW(m_path.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
        }
    }
    ~LongModulePath() {
        // The module is unmapped first, since Windows does not delete a file that is mapped as an
        // image.
        if (m_module != nullptr) {
            FreeLibrary(m_module);
        }
        DeleteFileW(m_path.c_str());
        // Innermost first: RemoveDirectoryW removes only empty folders.
        for (auto at = m_folders.rbegin(); at != m_folders.rend(); ++at) {
            RemoveDirectoryW(at->c_str());
        }
    }
    // A copy would free the module and remove the folders a second time.
    LongModulePath(const LongModulePath&) = delete;
    LongModulePath& operator=(const LongModulePath&) = delete;

    HMODULE Module() const { return m_module; }
    const std::wstring& Folder() const { return m_folders.back(); }
    const std::wstring& Path() const { return m_path; }

private:
    std::vector<std::wstring> m_folders;
    std::wstring m_path;
    HMODULE m_module = nullptr;
};

TEST_F(SettingsLoadTest, ModulePathLongerThan260CharactersGivesItsNameAndFolder) {
    LongModulePath longPath;
    ASSERT_NE(longPath.Module(), nullptr)
        << "cannot map " << longPath.Path().size() << " characters long path";
    ASSERT_GT(longPath.Path().size(), 300u);
    const std::wstring besideTheModule = longPath.Folder() + L"\\IVD_Sequences.txt";
    HANDLE file = CreateFileW(besideTheModule.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // Opened without sharing, so nothing else could open the file until this handle is closed.
    CloseHandle(file);

    // From here until the module is set back there are only plain calls and no assertions: a fatal
    // one would return early and leave the plug-in pointing at a module that longPath is about to
    // unmap.
    SetPluginModule(longPath.Module());
    std::wstring subkey;
    const bool hasSubkey = GetSettingsSubkey(subkey);
    // Nothing is stored under the subkey "Glyphwell" in this host, so the path comes from the
    // default beside the long module.
    const PluginSettingsRecord loaded = Load();
    SetPluginModule(GetModuleHandleW(nullptr));
    DeleteFileW(besideTheModule.c_str());

    EXPECT_TRUE(hasSubkey);
    EXPECT_EQ(subkey, L"Glyphwell");
    EXPECT_EQ(loaded.SequencesFilePath, besideTheModule) << "the default file beside the module";
}

// The uninstall question, answered through the host's modal answerer.
TEST_F(SettingsLoadTest, ConfirmedUninstallStopsTheBarSettingsAndDeletesTheSubkey) {
    // Gives the subkey something to hold, so that its presence after No and its absence after Yes
    // both mean something.
    Store(L"Position", 1);
    {
        devhost::ModalAnswerer answerer;
        answerer.Answer(L"Glyphwell", L"", IDNO);
        // Answering No must change nothing: the bar settings stay enabled and the subkey remains.
        EXPECT_EQ(m_frame->ConfirmUninstall(m_main), FALSE);
        EXPECT_TRUE(BarSettingsEnabled.load());
        EXPECT_TRUE(m_host->StoreSubkeyExists(PluginKey, m_subkey));
    }
    {
        devhost::ModalAnswerer answerer;
        answerer.Answer(L"Glyphwell", L"", IDYES);
        EXPECT_EQ(m_frame->ConfirmUninstall(m_main), TRUE);
        // Fatal, because the next line indexes the first entry.
        ASSERT_EQ(answerer.Seen().size(), 1u);
        EXPECT_TRUE(answerer.Seen()[0].answered);
    }
    EXPECT_FALSE(BarSettingsEnabled.load()) << "no bar setting is read or written any more";
    EXPECT_FALSE(m_host->StoreSubkeyExists(PluginKey, m_subkey));
    BarSettingsEnabled.store(true); // process-wide: later tests start as after a load
}

} // namespace
} // namespace glyphwell
