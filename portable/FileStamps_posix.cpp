/*
 * Lists a folder by walking its directory stream and asking the system for the status of each
 * entry, keeping regular files only. Names are compared exactly, so the folded lookup finds
 * nothing the exact one missed.
 */
#include "portable/FileStamps.h"

#include "portable/Utf8.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

namespace glyphwell {

namespace {

// Owns the stream; a copy would close it twice.
class Directory {
public:
    explicit Directory(const std::string& path) : m_directory(::opendir(path.c_str())) {}
    ~Directory() {
        if (m_directory != nullptr) {
            ::closedir(m_directory);
        }
    }
    Directory(const Directory&) = delete;
    Directory& operator=(const Directory&) = delete;
    [[nodiscard]] DIR* Get() const noexcept { return m_directory; }

private:
    DIR* m_directory;
};

} // namespace

FolderFileStamps::Names FolderFileStamps::List(const WideString& folderPath) {
    Names files;
    const Directory directory(WideToUtf8(folderPath));
    if (directory.Get() == nullptr) {
        return files;
    }
    // This descriptor belongs to the stream, which closes it, so it is not closed here. It lets
    // fstatat take bare entry names.
    const int folder = ::dirfd(directory.Get());
    while (const dirent* entry = ::readdir(directory.Get())) {
        struct stat status {};
        // With flags 0 a symbolic link is followed: a link to a regular file gets its target's
        // stamp, and a dangling one is skipped.
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0 ||
            ::fstatat(folder, entry->d_name, &status, 0) != 0 || !S_ISREG(status.st_mode)) {
            continue;
        }
        FileStamp stamp;
        // Nanoseconds in one number: 2 s and 5 ns give 2000000005.
        stamp.writeTime = static_cast<std::uint64_t>(status.st_mtim.tv_sec) * 1000000000u +
                          static_cast<std::uint64_t>(status.st_mtim.tv_nsec);
        stamp.size = static_cast<std::uint64_t>(status.st_size);
        stamp.volume = static_cast<std::uint64_t>(status.st_dev);
        stamp.fileId = static_cast<std::uint64_t>(status.st_ino);
        files.emplace(Utf8ToWide(entry->d_name), stamp);
    }
    return files;
}

WideString FolderFileStamps::Folded(WideString name) {
    return name; // names are compared as they are written
}

} // namespace glyphwell
