#include "portable/FileContents.h"

#include "portable/FileHandle_win.h"
#include "portable/LongPath.h"
#include "portable/Utf8.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX // libstdc++ defines it already
#define NOMINMAX
#endif
#include <windows.h>
#include <shlwapi.h>

#include <cstddef>

namespace glyphwell {

namespace {

constexpr std::size_t kMinimumChunk = 64 * 1024;
constexpr DWORD kLargestRead = 1u << 30;

// The path as the system opens it: a path too long for the ordinary form is made full and
// written in the extended-length form. A path that cannot be made full stays as it is.
WideString SystemPath(const WideString& path) {
    if (path.size() <= kShortPathLength) {
        return path;
    }
    const DWORD needed = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0) {
        return path;
    }
    WideString full(needed, L'\0');
    const DWORD length = ::GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed) {
        return path;
    }
    full.resize(length);
    return full.size() <= kShortPathLength ? full : ExtendedLengthPath(full);
}

// Whether anything exists at path, which the shell's test can tell only for a short one.
bool SomethingExistsAt(const WideString& nativePath, const WideString& systemPath) {
    if (systemPath.size() <= kShortPathLength) {
        return ::PathFileExistsW(nativePath.c_str()) != FALSE;
    }
    return ::GetFileAttributesW(systemPath.c_str()) != INVALID_FILE_ATTRIBUTES;
}

} // namespace

FileReadResult FileContents::ReadBytePath(std::string_view path) {
    return Read(Utf8ToWide(path));
}

FileReadResult FileContents::Read(WideStringView path) {
    m_size = 0;
    if (path.find(WideChar{0}) != WideStringView::npos) {
        return FileReadResult::NotFound; // no file name holds a NUL
    }
    const WideString nativePath(path);
    const WideString systemPath = SystemPath(nativePath);
    // Shared with every kind of access: an editor that holds the file open for writing, or a
    // program that renames or replaces it, does not keep it from being read.
    const FileHandle file(::CreateFileW(
        systemPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file.IsOpen()) {
        return SomethingExistsAt(nativePath, systemPath) ? FileReadResult::CannotOpen
                                                         : FileReadResult::NotFound;
    }
    // One byte over the expected size lets the read that sees the end fit without growing.
    LARGE_INTEGER size{};
    const std::size_t expected = ::GetFileSizeEx(file.Get(), &size) && size.QuadPart > 0
                                     ? static_cast<std::size_t>(size.QuadPart)
                                     : 0;
    MakeRoom(expected + 1 > kMinimumChunk ? expected + 1 : kMinimumChunk);
    for (;;) {
        // Grows by doubling once the expected size is passed (a file that grew meanwhile).
        char* const room = MakeRoom(1);
        const std::size_t free = m_capacity - m_size;
        const DWORD request = free > kLargestRead ? kLargestRead : static_cast<DWORD>(free);
        DWORD got = 0;
        if (!::ReadFile(file.Get(), room, request, &got, nullptr) || got == 0) {
            break; // the end, or a read failure, which ends the content just the same
        }
        m_size += got;
    }
    return FileReadResult::Read;
}

} // namespace glyphwell
