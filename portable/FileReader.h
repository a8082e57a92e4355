// The bytes of a file read from its start a piece at a time, as a text checker reads them: only
// what the caller's buffer holds is in memory, and a file that another program shortens or
// lengthens meanwhile is read as far as the reads find it. Natively each piece is one read(); on
// Windows the file is read whole as FileContents reads it (shared with writers and deleters, long
// paths too) and handed out from there. Failures to open are told as FileContents tells them.
#pragma once

#include "portable/FileContents.h"
#include "portable/WideString.h"

#include <cstddef>
#include <string_view>

namespace glyphwell {

class FileReader {
public:
    FileReader() = default;
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    // Opens the file at a path of 8-bit text, as FileContents::ReadBytePath takes it, closing the
    // one open before. Read is 0 unless this gave Read.
    [[nodiscard]] FileReadResult OpenBytePath(std::string_view path);

    // Up to room bytes of what follows; 0 at the end, or on a read failure, which ends the bytes
    // there just the same.
    [[nodiscard]] std::size_t Read(unsigned char* into, std::size_t room);

private:
    void Close() noexcept;

#if defined(_WIN32)
    FileContents m_contents;
    std::size_t m_handedOut = 0;
#else
    int m_fd = -1;
#endif
};

} // namespace glyphwell
