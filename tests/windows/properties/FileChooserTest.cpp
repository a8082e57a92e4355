// The "..." button with Wine's file-open dialog: the folder it opens in, the chosen file in the
// path edit, and nothing saved before OK. The folder the chooser opens in is found by typing a
// bare file name that exists only there.
#include "PropertiesDialogFixture.h"

#include "properties/SequencesFileChooser.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace glyphwell::test {
namespace {

const std::wstring ChooserCaption = L"IVD_Sequences.txtの選択";

void WriteFile(const std::wstring& path) {
    std::ofstream(std::filesystem::path(path), std::ios::binary) << "# marker\n";
}

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

// The chooser's file name field: the first visible edit among its descendants.
HWND FileNameEdit(HWND chooser) {
    HWND found = nullptr;
    EnumChildWindows(
        chooser,
        [](HWND child, LPARAM result) -> BOOL {
            if (ClassOf(child) == L"Edit" && IsWindowVisible(child) != FALSE) {
                *reinterpret_cast<HWND*>(result) = child;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// The item texts of every combo box of the chooser, one list per box.
std::vector<std::vector<std::wstring>> ComboTexts(HWND chooser) {
    std::vector<HWND> combos;
    EnumChildWindows(
        chooser,
        [](HWND child, LPARAM list) -> BOOL {
            if (ClassOf(child) == L"ComboBox") {
                reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&combos));
    std::vector<std::vector<std::wstring>> texts;
    for (HWND combo : combos) {
        texts.push_back(ComboItems(GetParent(combo), GetDlgCtrlID(combo)));
    }
    return texts;
}

class FileChooserTest : public PropertiesDialogTest {
protected:
    // Opens the properties dialog with the path edit holding start, presses "...", types name into
    // the chooser and opens it; returns what the path edit then holds. The properties dialog is
    // cancelled afterwards.
    std::wstring ChooseByName(const std::wstring& start, const std::wstring& name) {
        devhost::ModalAnswerer answerer;
        std::atomic<HWND> properties{nullptr};
        std::wstring chosen = L"(chooser did not appear)";
        std::wstring title;
        answerer.Handle(PropertiesCaption, [&](HWND dialog) {
            properties = dialog;
            SetText(dialog, PathEdit, start);
            Press(dialog, BrowseButton);
        });
        answerer.Handle(ChooserCaption, [&](HWND chooser) {
            m_chooserCombos = ComboTexts(chooser);
            m_chooserOkText = ControlText(chooser, IDOK);
            HWND edit = FileNameEdit(chooser);
            if (edit == nullptr) {
                chosen = L"(no file name field)";
                Press(chooser, IDCANCEL);
            } else {
                SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name.c_str()));
                Press(chooser, IDOK);
            }
            HWND dialog = properties.load();
            WaitForText(dialog, PathEdit,
                        [&start](const std::wstring& text) { return text != start; });
            if (edit != nullptr) {
                chosen = ControlText(dialog, PathEdit);
            }
            // A chooser still open (the name did not exist where it looked) is closed first.
            if (IsWindow(chooser) != FALSE) {
                Press(chooser, IDCANCEL);
                Sleep(200);
            }
            Press(dialog, IDCANCEL);
        });
        // Whatever else appears (a "file not found" note of the chooser) is closed.
        m_host->ClearLog();
        EXPECT_EQ(m_host->PlugInProc(m_main, ShowPropertiesCode, 0, 0), 1);
        m_host->Pump();
        m_seen = answerer.Seen();
        return chosen;
    }

    std::wstring Folder(const std::wstring& name) {
        const std::wstring folder = PluginFolderFile(name);
        CreateDirectoryW(folder.c_str(), nullptr);
        m_created.push_back(folder);
        return folder;
    }
    void TearDown() override {
        for (const auto& folder : m_created) {
            std::error_code ignored;
            std::filesystem::remove_all(std::filesystem::path(folder), ignored);
        }
        PropertiesDialogTest::TearDown();
    }

    std::vector<std::wstring> m_created;
    std::vector<std::vector<std::wstring>> m_chooserCombos;
    std::wstring m_chooserOkText;
    std::vector<devhost::SeenModal> m_seen;
};

TEST_F(FileChooserTest, OpensInTheFolderOfThePathAndFillsTheEditWithoutSaving) {
    Start();
    const std::wstring fileFolder = Folder(L"with-file");
    const std::wstring existingFile = fileFolder + L"\\IVD_Sequences.txt";
    WriteFile(existingFile);
    WriteFile(fileFolder + L"\\in-file-folder.txt");
    const std::wstring folder = Folder(L"a-folder");
    WriteFile(folder + L"\\in-folder.txt");
    WriteFile(PluginFolderFile(L"in-plugin-folder.txt"));

    struct Case {
        const char* what;
        std::wstring start;
        std::wstring typed;
        std::wstring expected;
    } cases[] = {
        {"an existing file: its folder", existingFile, L"in-file-folder.txt",
         fileFolder + L"\\in-file-folder.txt"},
        {"an existing folder: that folder", folder, L"in-folder.txt", folder + L"\\in-folder.txt"},
        {"empty: the plug-in's folder", L"", L"in-plugin-folder.txt",
         PluginFolderFile(L"in-plugin-folder.txt")},
        {"missing in an existing folder: the plug-in's folder", folder + L"\\absent.txt",
         L"in-plugin-folder.txt", PluginFolderFile(L"in-plugin-folder.txt")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ChooseByName(c.start, c.typed), c.expected) << c.what;
        EXPECT_EQ(CountMessages(m_host->Messages(), WriteProfileMessage), 0u)
            << c.what << ": nothing saved";
    }
    EXPECT_FALSE(m_host->StoreSubkeyExists(PluginKey, Subkey));

    // The file types, in order, and the OK button's label.
    const std::vector<std::wstring> filters = {L"IVD_Sequences.txt (IVD_Sequences.txt)",
                                               L"テキスト文書 (*.txt)", L"すべてのファイル (*.*)"};
    EXPECT_TRUE(std::find(m_chooserCombos.begin(), m_chooserCombos.end(), filters) !=
                m_chooserCombos.end())
        << "no combo box of the chooser lists the three file types";
    EXPECT_EQ(m_chooserOkText, L"OK");
}

struct FolderCase {
    const char* what;
    std::wstring text;
    std::wstring expected;
};

TEST(ResolveStartFolderTest, FolderOfTheFileTheFolderItselfOrTheModulesFolder) {
    wchar_t module[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    std::wstring moduleFolder(module);
    moduleFolder.erase(moduleFolder.find_last_of(L'\\'));
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder =
        std::wstring(temp) + L"glyphwell-start-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring file = folder + L"\\IVD_Sequences.txt";
    WriteFile(file);
    const FolderCase cases[] = {
        {"existing file", file, folder},
        {"existing folder", folder, folder + L"\\"},
        {"existing folder with its backslash", folder + L"\\", folder + L"\\"},
        {"empty", L"", moduleFolder},
        {"missing file in an existing folder", folder + L"\\absent.txt", moduleFolder},
        {"missing folder", folder + L"\\no\\such\\place", moduleFolder},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ResolveStartFolder(c.text, nullptr), c.expected) << c.what;
    }
    DeleteFileW(file.c_str());
    RemoveDirectoryW(folder.c_str());
}

// A chooser that answers as told and remembers the folder it was to open in.
class StandInSource final : public SequencesFileSource {
public:
    StandInSource(HRESULT result, std::wstring chosen)
        : m_result(result), m_chosen(std::move(chosen)) {}
    HRESULT Choose(HWND, const std::wstring& startFolder, std::wstring& chosen) override {
        m_startFolder = startFolder;
        chosen = m_chosen;
        return m_result;
    }
    const std::wstring& StartFolder() const { return m_startFolder; }

private:
    HRESULT m_result;
    std::wstring m_chosen;
    std::wstring m_startFolder;
};

// A top-level window holding a path edit as long as the properties dialog's.
class PathEditWindow {
public:
    PathEditWindow() {
        m_window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 300, 100, nullptr, nullptr,
                                   nullptr, nullptr);
        HWND edit =
            CreateWindowExW(0, L"EDIT", L"", WS_CHILD | ES_AUTOHSCROLL, 0, 0, 300, 20, m_window,
                            reinterpret_cast<HMENU>(INT_PTR{PathEdit}), nullptr, nullptr);
        SendMessageW(edit, EM_SETLIMITTEXT, ChooserPathCapacity - 1, 0);
    }
    ~PathEditWindow() { DestroyWindow(m_window); }
    PathEditWindow(const PathEditWindow&) = delete;
    PathEditWindow& operator=(const PathEditWindow&) = delete;
    HWND Get() const { return m_window; }

private:
    HWND m_window = nullptr;
};

// What the button does with each answer of the chooser: a path as long as a stored path may be
// (32767 characters) goes into the edit whole; a longer one, a cancel, a failure of the chooser
// and a chooser that cannot be created leave the edit's text as it was, and none of them shows a
// message box (the user meets only the plug-in's own few).
TEST(BrowseForSequencesFileTest, TakesPathsAsLongAsAStoredPathAndKeepsTheTextOtherwise) {
    const std::wstring kept = L"C:\\kept\\IVD_Sequences.txt";
    const std::wstring longest = L"C:\\" + std::wstring(ChooserPathCapacity - 1 - 3, L'a');
    ASSERT_EQ(longest.size(), 32767u);
    struct Case {
        const char* what;
        HRESULT result;
        std::wstring chosen;
        std::wstring expected; // the edit's text afterwards
    };
    const Case cases[] = {
        {"a short path", S_OK, L"C:\\x\\IVD_Sequences.txt", L"C:\\x\\IVD_Sequences.txt"},
        {"the longest path", S_OK, longest, longest},
        {"one character too long", S_OK, longest + L"b", kept},
        {"cancelled", HRESULT_FROM_WIN32(ERROR_CANCELLED), L"", kept},
        {"the chooser failed", E_FAIL, L"", kept},
        {"the chooser could not be created", REGDB_E_CLASSNOTREG, L"", kept},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PathEditWindow window;
        SetText(window.Get(), PathEdit, kept);
        StandInSource source(c.result, c.chosen);
        std::vector<devhost::SeenModal> seen;
        {
            devhost::ModalAnswerer answerer;
            BrowseForSequencesFile(window.Get(), PathEdit, nullptr, source);
            seen = answerer.Seen();
        }
        EXPECT_EQ(ControlText(window.Get(), PathEdit), c.expected);
        EXPECT_TRUE(seen.empty()) << devhost::Narrow(seen.front().text);
    }
}

// The edit's whole text decides where the chooser opens, also past MAX_PATH: a file in a folder
// whose path is longer opens the chooser in that folder, not in the DLL's.
TEST(BrowseForSequencesFileTest, OpensInTheFolderOfAPathLongerThanMaxPath) {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    std::wstring folder = L"\\\\?\\" + std::wstring(temp) + L"glyphwell-long-" +
                          std::to_wstring(GetCurrentProcessId());
    std::vector<std::wstring> created;
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr) ||
                GetLastError() == ERROR_ALREADY_EXISTS);
    created.push_back(folder);
    while (folder.size() < 2 * MAX_PATH) {
        folder += L"\\" + std::wstring(60, L'd');
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr) ||
                    GetLastError() == ERROR_ALREADY_EXISTS);
        created.push_back(folder);
    }
    const std::wstring file = folder + L"\\IVD_Sequences.txt";
    WriteFile(file);
    PathEditWindow window;
    SetText(window.Get(), PathEdit, file);
    StandInSource source(HRESULT_FROM_WIN32(ERROR_CANCELLED), L"");
    BrowseForSequencesFile(window.Get(), PathEdit, nullptr, source);
    EXPECT_EQ(source.StartFolder(), folder);
    EXPECT_EQ(ControlText(window.Get(), PathEdit), file);
    DeleteFileW(file.c_str());
    for (auto it = created.rbegin(); it != created.rend(); ++it) {
        RemoveDirectoryW(it->c_str());
    }
}

} // namespace
} // namespace glyphwell::test
