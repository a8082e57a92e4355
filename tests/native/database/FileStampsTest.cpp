// The stamps that tell a file's versions apart without reading it, over a small folder: a file
// rewritten or replaced under its old write time gets another stamp, an untouched one keeps its
// stamp, and only files are found.
#include "portable/FileStamps.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

namespace glyphwell::test {
namespace {

namespace fs = std::filesystem;

FileStamp StampOf(const fs::path& file) {
    FolderFileStamps stamps; // a new listing, as each opening of the properties makes
    FileStamp stamp;
    EXPECT_TRUE(stamps.Find(WidePath(file), stamp)) << file;
    return stamp;
}

struct FileChange {
    const char* name;
    // Changes the file "font.ttf" in folder; it keeps its name.
    std::function<void(const TempFolder& folder)> change;
    bool keepsTheOldTime;
    bool sameStamp;
};

void PrintTo(const FileChange& change, std::ostream* out) {
    *out << change.name;
}

class FileStampsTest : public testing::TestWithParam<FileChange> {};

TEST_P(FileStampsTest, TellsTheFilesVersionsApartUnderAnOldWriteTime) {
    TempFolder folder;
    const fs::path file = folder.Write("font.ttf", "OTTO and the first tables");
    // A time well in the past, which each change puts back.
    const fs::file_time_type old = fs::last_write_time(file) - std::chrono::hours(24 * 400);
    fs::last_write_time(file, old);
    const FileStamp before = StampOf(file);
    GetParam().change(folder);
    const FileStamp after = StampOf(file);
    if (GetParam().keepsTheOldTime) {
        EXPECT_EQ(after.writeTime, before.writeTime) << "the write time alone tells nothing here";
    }
    EXPECT_EQ(after == before, GetParam().sameStamp);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Changes, FileStampsTest,
    testing::Values(
        FileChange{"untouched", [](const TempFolder&) {}, true, true},
        FileChange{"rewritten_longer_under_its_old_time",
                   [](const TempFolder& folder) {
                       const fs::path file = folder.Path() / "font.ttf";
                       const fs::file_time_type old = fs::last_write_time(file);
                       folder.Write("font.ttf", "OTTO and the first tables, and one more");
                       fs::last_write_time(file, old);
                   },
                   true, false},
        FileChange{"replaced_by_a_file_of_the_same_size_and_time",
                   [](const TempFolder& folder) {
                       const fs::path file = folder.Path() / "font.ttf";
                       const fs::file_time_type old = fs::last_write_time(file);
                       const fs::path other = folder.Write("new.ttf", "OTTO and other tables!!!!");
                       fs::last_write_time(other, old);
                       fs::rename(other, file);
                   },
                   true, false},
        FileChange{"written_again_later",
                   [](const TempFolder& folder) {
                       folder.Write("font.ttf", "OTTO and the first tables");
                   },
                   false, false}),
    [](const auto& param) { return std::string(param.param.name); });
// clang-format on

TEST(FolderFileStamps, FindsOnlyFilesThatAreThere) {
    TempFolder folder;
    folder.Write("font.ttf", "OTTO");
    fs::create_directory(folder.Path() / "fonts.d");
    struct Lookup {
        fs::path path;
        bool found;
    };
    const Lookup lookups[] = {
        {folder.Path() / "font.ttf", true},
        {folder.Path() / "other.ttf", false},
        {folder.Path() / "fonts.d", false},
        {folder.Path() / "missing" / "font.ttf", false},
        {"font.ttf", false},
    };
    FolderFileStamps stamps;
    for (const Lookup& lookup : lookups) {
        FileStamp stamp;
        EXPECT_EQ(stamps.Find(WidePath(lookup.path), stamp), lookup.found) << lookup.path;
    }
    FileStamp stamp;
    ASSERT_TRUE(stamps.Find(WidePath(folder.Path() / "font.ttf"), stamp));
    EXPECT_EQ(stamp.size, 4u);
}

} // namespace
} // namespace glyphwell::test
