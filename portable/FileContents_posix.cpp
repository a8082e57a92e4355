#include "portable/FileContents.h"

#include "portable/Utf8.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>

namespace glyphwell {

namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) noexcept : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    [[nodiscard]] bool IsOpen() const noexcept { return m_fd >= 0; }
    [[nodiscard]] int Get() const noexcept { return m_fd; }

private:
    int m_fd;
};

constexpr std::size_t kMinimumChunk = 64 * 1024;

} // namespace

FileReadResult FileContents::Read(WideStringView path) {
    if (path.find(WideChar{0}) != WideStringView::npos) {
        m_size = 0;
        return FileReadResult::NotFound; // no file name holds a NUL
    }
    // An unpaired surrogate becomes U+FFFD: such a path names no file we could have been given.
    return ReadBytePath(WideToUtf8(path));
}

FileReadResult FileContents::ReadBytePath(std::string_view path) {
    m_size = 0;
    if (path.find('\0') != std::string_view::npos) {
        return FileReadResult::NotFound;
    }
    const std::string nativePath(path);
    const FileDescriptor file(::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat status {};
    if (!file.IsOpen()) {
        return ::stat(nativePath.c_str(), &status) == 0 ? FileReadResult::CannotOpen
                                                        : FileReadResult::NotFound;
    }
    // A directory opens for reading here, but it is no file to read (Windows refuses to open one).
    if (::fstat(file.Get(), &status) != 0 || S_ISDIR(status.st_mode)) {
        return FileReadResult::CannotOpen;
    }
    // One byte over the expected size lets the read that sees the end fit without growing.
    const std::size_t expected = S_ISREG(status.st_mode) && status.st_size > 0
                                     ? static_cast<std::size_t>(status.st_size)
                                     : 0;
    MakeRoom(expected + 1 > kMinimumChunk ? expected + 1 : kMinimumChunk);
    for (;;) {
        // Grows by doubling once the expected size is passed (a file that grew, or a pipe).
        char* const room = MakeRoom(1);
        const ssize_t got = ::read(file.Get(), room, m_capacity - m_size);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break; // the end, or a read failure, which ends the content just the same
        }
        m_size += static_cast<std::size_t>(got);
    }
    return FileReadResult::Read;
}

} // namespace glyphwell
