#include "portable/FileReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace glyphwell {

FileReader::~FileReader() {
    Close();
}

void FileReader::Close() noexcept {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

FileReadResult FileReader::OpenBytePath(std::string_view path) {
    Close();
    if (path.find('\0') != std::string_view::npos) {
        return FileReadResult::NotFound; // no file name holds a NUL
    }
    const std::string nativePath(path);
    const int fd = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status {};
    if (fd < 0) {
        return ::stat(nativePath.c_str(), &status) == 0 ? FileReadResult::CannotOpen
                                                        : FileReadResult::NotFound;
    }
    // A directory opens for reading here, but it is no file to read (Windows refuses to open one).
    if (::fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
        ::close(fd);
        return FileReadResult::CannotOpen;
    }
    m_fd = fd;
    return FileReadResult::Read;
}

std::size_t FileReader::Read(unsigned char* into, std::size_t room) {
    while (m_fd >= 0 && room != 0) {
        const ssize_t got = ::read(m_fd, into, room);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            Close(); // the end, or a failure that ends the bytes there
            return 0;
        }
        return static_cast<std::size_t>(got);
    }
    return 0;
}

} // namespace glyphwell
