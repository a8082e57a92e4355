#include "portable/FileView.h"

#include "portable/Utf8.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace glyphwell {

FileView::~FileView() {
    Unmap();
}

void FileView::Unmap() noexcept {
    if (m_mapped != nullptr) {
        ::munmap(const_cast<char*>(m_mapped), m_mappedSize);
        m_mapped = nullptr;
        m_mappedSize = 0;
    }
}

FileReadResult FileView::Open(WideStringView path) {
    if (path.find(WideChar{0}) != WideStringView::npos) {
        Unmap();
        return m_read.Read(path); // which names no file
    }
    return OpenBytePath(WideToUtf8(path));
}

FileReadResult FileView::OpenBytePath(std::string_view path) {
    Unmap();
    if (path.find('\0') == std::string_view::npos) {
        const std::string nativePath(path);
        const int fd = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            struct stat status {};
            if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
                const auto size = static_cast<std::size_t>(status.st_size);
                // Populated at once: the pages come from the page cache in one go instead of one
                // fault each.
                void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
                if (mapped != MAP_FAILED) {
                    ::madvise(mapped, size, MADV_SEQUENTIAL);
                    m_mapped = static_cast<const char*>(mapped);
                    m_mappedSize = size;
                }
            }
            ::close(fd);
            if (m_mapped != nullptr) {
                return FileReadResult::Read;
            }
        }
    }
    // Everything else (and every failure, which the read reports in its own words) is read.
    return m_read.ReadBytePath(path);
}

} // namespace glyphwell
