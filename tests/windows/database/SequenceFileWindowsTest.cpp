// What the sequence file load does with Windows file names and sharing: wide paths outside the
// ANSI code page, files that other handles hold open, folders and missing files.
#include "database/IvdInfoRecordsError.h"
#include "database/IvdSequenceTable.h"

#include <gtest/gtest.h>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>
#include <vector>

namespace glyphwell::test {
namespace {

// Closes its handle at the end of the scope, which the tests use to decide how long a file stays
// held. CreateFileW reports failure with INVALID_HANDLE_VALUE and not with null, hence the
// condition in the destructor.
class ScopedHandle {
public:
    explicit ScopedHandle(HANDLE handle) noexcept : m_handle(handle) {}
    ~ScopedHandle() {
        if (m_handle != INVALID_HANDLE_VALUE) {
            ::CloseHandle(m_handle);
        }
    }
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;
    [[nodiscard]] HANDLE Get() const noexcept { return m_handle; }

private:
    HANDLE m_handle;
};

// Four lines with three records: one for E0100 and two for E0102. The counts and the line number
// expected below depend on this.
const std::string kSample = "# sample\r\n"
                            "845B E0100; Adobe-Japan1; CID+1481\r\n"
                            "845B E0102; Hanyo-Denshi; JA1975\r\n"
                            "845B E0102; Moji_Joho; MJ022335\r\n";

// A folder with a Japanese name under the temporary folder, removed with its files at the end.
class SequenceFileOnWindows : public testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH + 1] = {};
        ASSERT_NE(::GetTempPathW(MAX_PATH + 1, temp), 0u);
        m_folder = std::wstring(temp) + L"異体字テスト_" + std::to_wstring(::GetCurrentProcessId());
        // An existing folder is accepted, because the name depends on the process id alone and so
        // is the same for all tests of a run.
        ASSERT_TRUE(::CreateDirectoryW(m_folder.c_str(), nullptr) ||
                    ::GetLastError() == ERROR_ALREADY_EXISTS);
    }
    void TearDown() override {
        // The files go first because RemoveDirectoryW removes only an empty folder. A path written
        // several times is listed several times, and its later deletions fail without effect.
        for (const std::wstring& file : m_files) {
            ::DeleteFileW(file.c_str());
        }
        ::RemoveDirectoryW(m_folder.c_str());
    }

    std::wstring Write(const std::wstring& name, const std::string& bytes) {
        const std::wstring path = m_folder + L"\\" + name;
        // Opened without sharing but closed on return, so the caller can open the file again in
        // another mode. CREATE_ALWAYS empties an earlier file of the same name.
        const ScopedHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr,
                                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        EXPECT_NE(file.Get(), INVALID_HANDLE_VALUE);
        DWORD written = 0;
        EXPECT_TRUE(::WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()),
                                &written, nullptr));
        m_files.push_back(path);
        return path;
    }

    // Turns the expected exception into a value whose fields can be compared. If the load
    // succeeds, the test is marked as failed and gets kind -1, which matches none of the expected
    // kinds.
    static IvdInfoRecordsError LoadFailure(IvdSequenceTable& table, const std::wstring& path) {
        try {
            table.Load(path);
        } catch (const IvdInfoRecordsError& error) {
            return error;
        }
        ADD_FAILURE() << "the load succeeded";
        return IvdInfoRecordsError(-1, nullptr, path);
    }

    std::wstring m_folder;
    std::vector<std::wstring> m_files;
};

TEST_F(SequenceFileOnWindows, WidePathWithJapaneseCharacters) {
    const std::wstring path = Write(L"異体字シーケンス.txt", kSample);
    IvdSequenceTable table;
    table.Load(path);
    EXPECT_TRUE(table.IsLoaded());
    // E0102 has two records but appears once among the selectors.
    EXPECT_EQ(table.SelectorsOf(0x845B), (std::u32string{0xE0100, 0xE0102}));
    EXPECT_EQ(table.RecordsOfSequence({0x845B, 0xE0102}).size(), 2u);
}

TEST_F(SequenceFileOnWindows, FileHeldOpenForReadingByAnotherHandle) {
    const std::wstring path = Write(L"共有.txt", kSample);
    // This handle shares reading only, so the load would fail here if it asked for write access.
    const ScopedHandle reader(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_NE(reader.Get(), INVALID_HANDLE_VALUE);
    IvdSequenceTable table;
    table.Load(path);
    EXPECT_EQ(table.AllRecords().size(), 3u);
}

// An editor with the file open for writing, or a program that may rename or delete it, shares
// reading but expects its own access shared too.
TEST_F(SequenceFileOnWindows, FileHeldOpenForWritingOrDeletingByAnotherHandle) {
    struct Holder {
        const char* name;
        DWORD access;
        DWORD share;
    };
    // Windows checks sharing both ways: the holder must share reading with the load, and the load
    // must share the access the holder has. All three holders share reading, so the result rests
    // on the load sharing writing and deletion.
    const Holder holders[] = {
        {"writer", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE},
        {"reader and writer", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ},
        {"deleter", DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE},
    };
    for (const Holder& holder : holders) {
        SCOPED_TRACE(holder.name);
        // The previous pass has closed its handle by now, or this exclusive open would fail.
        const std::wstring path = Write(L"書き込み中.txt", kSample);
        const ScopedHandle held(::CreateFileW(path.c_str(), holder.access, holder.share, nullptr,
                                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_NE(held.Get(), INVALID_HANDLE_VALUE);
        IvdSequenceTable table;
        table.Load(path);
        EXPECT_EQ(table.AllRecords().size(), 3u);
    }
}

TEST_F(SequenceFileOnWindows, FileLockedAgainstReadingIsKindOne) {
    const std::wstring path = Write(L"排他.txt", kSample);
    const ScopedHandle owner(::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                           FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_NE(owner.Get(), INVALID_HANDLE_VALUE);
    IvdSequenceTable table;
    // Loads a good file first, so the checks at the end show that a failed load also drops the
    // earlier records.
    table.Load(Write(L"良い.txt", kSample));
    const IvdInfoRecordsError error = LoadFailure(table, path);
    EXPECT_EQ(error.kind, 1);
    EXPECT_EQ(error.line, 0);
    EXPECT_FALSE(table.IsLoaded());
    EXPECT_TRUE(table.AllRecords().empty());
}

TEST_F(SequenceFileOnWindows, FolderAndMissingFile) {
    struct Case {
        const char* name;
        std::wstring path;
        std::int32_t kind;
        const wchar_t* text;
    };
    // A folder exists but does not open as a file, which gives kind 1. A missing file and a
    // missing folder on the way both give kind 0, though Windows has separate error codes for
    // them.
    const Case cases[] = {
        {"a folder", m_folder, 1, L"ファイルのオープンに失敗しました。"},
        {"a missing file", m_folder + L"\\無い.txt", 0, L"ファイルが見つかりませんでした。"},
        {"a missing folder", m_folder + L"\\無い\\s.txt", 0, L"ファイルが見つかりませんでした。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IvdSequenceTable table;
        const IvdInfoRecordsError error = LoadFailure(table, c.path);
        EXPECT_EQ(error.kind, c.kind);
        EXPECT_EQ(error.line, 0);
        EXPECT_EQ(error.MessageText(), std::wstring(c.text) + L"\n" + c.path);
        EXPECT_TRUE(table.AllRecords().empty());
    }
}

// Folders nested below the test's folder until the path of a file in the deepest is longer than
// the system's short limit; removed at the end.
class LongPathFolder {
public:
    explicit LongPathFolder(const std::wstring& root) {
        std::wstring path = root;
        for (wchar_t letter = L'a'; path.size() <= MAX_PATH + 20; ++letter) {
            path += L"\\" + std::wstring(60, letter) + L"異体字";
            EXPECT_TRUE(::CreateDirectoryW((L"\\\\?\\" + path).c_str(), nullptr))
                << "error " << ::GetLastError();
            m_folders.push_back(path);
        }
    }
    ~LongPathFolder() {
        // Deepest first, since a folder has to be empty to be removed.
        for (auto folder = m_folders.rbegin(); folder != m_folders.rend(); ++folder) {
            ::RemoveDirectoryW((L"\\\\?\\" + *folder).c_str());
        }
    }
    LongPathFolder(const LongPathFolder&) = delete;
    LongPathFolder& operator=(const LongPathFolder&) = delete;
    // Needs at least one folder, which holds for a root of up to 280 characters.
    [[nodiscard]] const std::wstring& Path() const { return m_folders.back(); }

private:
    std::vector<std::wstring> m_folders;
};

TEST_F(SequenceFileOnWindows, PathLongerThanTheShortLimit) {
    // The long file is not recorded in m_files, so the test deletes it itself at the end, before
    // this object's destructor removes the folders.
    const LongPathFolder folder(m_folder);
    const std::wstring path = folder.Path() + L"\\IVD_Sequences.txt";
    ASSERT_GT(path.size(), static_cast<size_t>(MAX_PATH));
    {
        const ScopedHandle file(::CreateFileW((L"\\\\?\\" + path).c_str(), GENERIC_WRITE, 0,
                                              nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                              nullptr));
        ASSERT_NE(file.Get(), INVALID_HANDLE_VALUE);
        DWORD written = 0;
        ASSERT_TRUE(::WriteFile(file.Get(), kSample.data(), static_cast<DWORD>(kSample.size()),
                                &written, nullptr));
    }
    {
        IvdSequenceTable table;
        table.Load(path);
        EXPECT_EQ(table.AllRecords().size(), 3u);
        // With "." and ".." and forward slashes, made full before it gets its long form.
        IvdSequenceTable again;
        std::wstring roundabout = folder.Path() + L"\\.\\..\\";
        roundabout += folder.Path().substr(folder.Path().find_last_of(L'\\') + 1);
        roundabout += L"/IVD_Sequences.txt";
        again.Load(roundabout);
        EXPECT_EQ(again.AllRecords().size(), 3u);
    }
    // The folder itself exists but is no file; a name beside the file does not exist.
    IvdSequenceTable table;
    EXPECT_EQ(LoadFailure(table, folder.Path()).kind, 1);
    EXPECT_EQ(LoadFailure(table, folder.Path() + L"\\無い.txt").kind, 0);
    ::DeleteFileW((L"\\\\?\\" + path).c_str());
}

TEST_F(SequenceFileOnWindows, BadLineShowsTheWidePathAndLineNumber) {
    const std::wstring path = Write(L"壊れた.txt", kSample + "845B E0103; Moji_Joho\r\n");
    IvdSequenceTable table;
    const IvdInfoRecordsError error = LoadFailure(table, path);
    EXPECT_EQ(error.kind, 2);
    EXPECT_EQ(error.MessageText(),
              L"ファイルの読み込み中にエラーが発生しました。\n" + path + L"\n5行目");
}

} // namespace
} // namespace glyphwell::test
