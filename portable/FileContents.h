// The bytes of a whole file, read in one go. Natively the UTF-16 path is turned into UTF-8; on
// Windows the file is opened by its wide path, shared with readers, writers and deleters, and a
// path longer than the system's short limit in its extended-length form.
#pragma once

#include "portable/WideString.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace glyphwell {

enum class FileReadResult {
    Read,       // Bytes() holds what could be read; a read failure part way ends the bytes there
    NotFound,   // nothing exists at the path
    CannotOpen, // something exists there (a directory, a file locked against reading) but does not
                // open
};

class FileContents {
public:
    // Replaces the bytes with the content of the file at path; empty unless Read.
    [[nodiscard]] FileReadResult Read(WideStringView path);
    // The same for a path of 8-bit text: natively the file system's bytes as they stand, so a
    // name that is not UTF-8 is found too; on Windows UTF-8.
    [[nodiscard]] FileReadResult ReadBytePath(std::string_view path);

    [[nodiscard]] std::string_view Bytes() const noexcept { return {m_data.get(), m_size}; }

private:
    // Room for at least `room` bytes after the content, which stays. The storage is left
    // uninitialised: the read fills it.
    char* MakeRoom(std::size_t room) {
        if (m_capacity - m_size < room) {
            const std::size_t capacity = m_size + (room > m_capacity ? room : m_capacity);
            std::unique_ptr<char[]> grown(new char[capacity]);
            if (m_size != 0) {
                std::memcpy(grown.get(), m_data.get(), m_size);
            }
            m_data = std::move(grown);
            m_capacity = capacity;
        }
        return m_data.get() + m_size;
    }

    std::unique_ptr<char[]> m_data;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

} // namespace glyphwell
