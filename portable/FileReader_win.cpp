/*
 * Hands out a file in pieces from a copy read whole when it is opened; m_handedOut counts the
 * bytes already given.
 */
#include "portable/FileReader.h"

#include <algorithm>
#include <cstring>

namespace glyphwell {

FileReader::~FileReader() = default;

void FileReader::Close() noexcept {}

FileReadResult FileReader::OpenBytePath(std::string_view path) {
    m_handedOut = 0;
    return m_contents.ReadBytePath(path);
}

std::size_t FileReader::Read(unsigned char* into, std::size_t room) {
    const std::string_view bytes = m_contents.Bytes();
    // m_handedOut never passes the size, so the subtraction cannot wrap; at the end count is 0.
    const std::size_t count = std::min(room, bytes.size() - m_handedOut);
    if (count != 0) {
        std::memcpy(into, bytes.data() + m_handedOut, count);
    }
    m_handedOut += count;
    return count;
}

} // namespace glyphwell
