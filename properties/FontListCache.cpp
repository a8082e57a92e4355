#include "properties/FontListCache.h"

namespace glyphwell {

ReaderWriterLock FontListCacheLock;
LearnedFontMap FontListCache;

namespace {

std::wstring Folded(std::wstring name) {
    if (!name.empty()) {
        CharUpperBuffW(name.data(), static_cast<DWORD>(name.size()));
    }
    return name;
}

} // namespace

FolderWriteTimes::Folder& FolderWriteTimes::Listed(const std::wstring& folderPath) {
    const auto listed = m_folders.find(folderPath);
    if (listed != m_folders.end()) {
        return listed->second;
    }
    Folder files;
    WIN32_FIND_DATAW found{};
    const std::wstring pattern = folderPath + L"\\*";
    HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, 0);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
                files.exact.emplace(found.cFileName,
                                    (std::uint64_t{found.ftLastWriteTime.dwHighDateTime} << 32) |
                                        std::uint64_t{found.ftLastWriteTime.dwLowDateTime});
            }
        } while (FindNextFileW(search, &found) != FALSE);
        FindClose(search);
    }
    return m_folders.emplace(folderPath, std::move(files)).first->second;
}

bool FolderWriteTimes::Find(const std::wstring& path, std::uint64_t& writeTime) {
    const std::size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos) {
        return false;
    }
    Folder& folder = Listed(path.substr(0, slash));
    const std::wstring name = path.substr(slash + 1);
    if (const auto file = folder.exact.find(name); file != folder.exact.end()) {
        writeTime = file->second;
        return true;
    }
    if (folder.folded.empty()) {
        for (const auto& [listedName, time] : folder.exact) {
            folder.folded.emplace(Folded(listedName), time);
        }
    }
    const auto file = folder.folded.find(Folded(name));
    if (file == folder.folded.end()) {
        return false;
    }
    writeTime = file->second;
    return true;
}

} // namespace glyphwell
