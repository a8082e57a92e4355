// A handle from CreateFileW, closed when it goes; for the Windows sources of this folder alone.
#pragma once

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX // libstdc++ defines it already
#define NOMINMAX
#endif
#include <windows.h>

namespace glyphwell {

class FileHandle {
public:
    explicit FileHandle(HANDLE handle) noexcept : m_handle(handle) {}
    ~FileHandle() {
        if (IsOpen()) {
            ::CloseHandle(m_handle);
        }
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    [[nodiscard]] bool IsOpen() const noexcept { return m_handle != INVALID_HANDLE_VALUE; }
    [[nodiscard]] HANDLE Get() const noexcept { return m_handle; }

private:
    HANDLE m_handle;
};

} // namespace glyphwell
