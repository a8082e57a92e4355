// The bytes of a whole file to read through once, as a text checker does: natively the file is
// mapped into memory (no copy, and no fresh pages to clear), on Windows it is read as
// FileContents reads it. Failures are told as FileContents tells them.
//
// A mapped file that another program shortens while it is being read ends the process (SIGBUS),
// as with any mapping; a file that cannot be mapped (a pipe, an empty or special file) is read.
#pragma once

#include "portable/FileContents.h"
#include "portable/WideString.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace glyphwell {

class FileView {
public:
    FileView() = default;
    ~FileView();
    FileView(const FileView&) = delete;
    FileView& operator=(const FileView&) = delete;

    // Replaces the bytes with the content of the file at path; empty unless Read.
    [[nodiscard]] FileReadResult Open(WideStringView path);
    // The same for a path of 8-bit text, as FileContents::ReadBytePath takes it.
    [[nodiscard]] FileReadResult OpenBytePath(std::string_view path);

    [[nodiscard]] std::string_view Bytes() const noexcept {
        return m_mapped != nullptr ? std::string_view(m_mapped, m_mappedSize) : m_read.Bytes();
    }

private:
    void Unmap() noexcept;

    const char* m_mapped = nullptr;
    std::size_t m_mappedSize = 0;
    FileContents m_read; // when the file is not mapped
};

} // namespace glyphwell
