/*
 * Lists a folder in one of two ways. The first reads batches of records through a handle of the
 * folder and gets file ids; if it fails at any point, its results are dropped and a plain name
 * search lists the folder again, leaving volume and fileId 0. Both give write times in the same
 * 100-nanosecond units.
 */
#include "portable/FileStamps.h"

#include "portable/FileHandle_win.h"

#include <windows.h>

#include <cstddef>
#include <vector>

namespace glyphwell {

namespace {

// The high half is widened before the shift, which would otherwise overflow 32 bits: high 1 and
// low 5 give 4294967301.
std::uint64_t Joined(DWORD high, DWORD low) {
    return (std::uint64_t{high} << 32) | std::uint64_t{low};
}

std::uint64_t TimeOf(const LARGE_INTEGER& time) {
    return static_cast<std::uint64_t>(time.QuadPart);
}

// The folder's files with their ids, read in batches through one handle of the folder; false
// when the system cannot list it so (the caller then lists it without the ids).
bool ListWithIds(const WideString& folderPath, std::map<WideString, FileStamp>& files) {
    // CreateFileW opens a directory only with FILE_FLAG_BACKUP_SEMANTICS.
    const FileHandle folder(CreateFileW(folderPath.c_str(), FILE_LIST_DIRECTORY,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                        nullptr));
    // The records carry no volume, so its serial number is taken once from the folder.
    BY_HANDLE_FILE_INFORMATION about{};
    if (!folder.IsOpen() || !GetFileInformationByHandle(folder.Get(), &about)) {
        return false;
    }
    // Aligned for the records, which the system places at 8-byte boundaries.
    std::vector<std::uint64_t> buffer(8192);
    const auto bytes = static_cast<DWORD>(buffer.size() * sizeof(buffer[0]));
    // Each call goes on where the last one stopped, filling the 65536-byte buffer anew.
    while (
        GetFileInformationByHandleEx(folder.Get(), FileIdBothDirectoryInfo, buffer.data(), bytes)) {
        const auto* at = reinterpret_cast<const unsigned char*>(buffer.data());
        for (;;) {
            const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(at);
            if ((entry->FileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
                FileStamp stamp;
                stamp.writeTime = TimeOf(entry->LastWriteTime);
                stamp.size = static_cast<std::uint64_t>(entry->EndOfFile.QuadPart);
                stamp.volume = about.dwVolumeSerialNumber;
                stamp.fileId = static_cast<std::uint64_t>(entry->FileId.QuadPart);
                // The name has no terminator and its length is in bytes: 10 bytes are 5
                // characters.
                files.emplace(WideString(entry->FileName, entry->FileNameLength / sizeof(WCHAR)),
                              stamp);
            }
            if (entry->NextEntryOffset == 0) {
                break;
            }
            // The offset counts bytes from this record, hence the byte pointer; 0 marks the
            // batch's last.
            at += entry->NextEntryOffset;
        }
    }
    // The loop ends on any failure, and only this error means the listing is complete. It is read
    // before the folder's handle is closed, which could change it.
    return GetLastError() == ERROR_NO_MORE_FILES;
}

} // namespace

FolderFileStamps::Names FolderFileStamps::List(const WideString& folderPath) {
    Names files;
    if (ListWithIds(folderPath, files)) {
        return files;
    }
    // A listing that failed part way may have left entries, which emplace below would not replace.
    files.clear();
    WIN32_FIND_DATAW found{};
    const WideString pattern = folderPath + L"\\*";
    HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) {
        return files;
    }
    // The opening call has already filled in the first entry, so it is handled before asking for
    // the next.
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            FileStamp stamp;
            stamp.writeTime =
                Joined(found.ftLastWriteTime.dwHighDateTime, found.ftLastWriteTime.dwLowDateTime);
            stamp.size = Joined(found.nFileSizeHigh, found.nFileSizeLow);
            files.emplace(found.cFileName, stamp);
        }
    } while (FindNextFileW(search, &found) != FALSE);
    FindClose(search);
    return files;
}

// Upper-cased in place by length, so the size stays the same.
WideString FolderFileStamps::Folded(WideString name) {
    if (!name.empty()) {
        CharUpperBuffW(name.data(), static_cast<DWORD>(name.size()));
    }
    return name;
}

} // namespace glyphwell
