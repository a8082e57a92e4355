/*
 * Expands one wildcard pattern by a Win32 directory search: the names are gathered first, then
 * sorted, and only then joined to the folder part and turned back into UTF-8.
 */
#include "tools/ivdlookup/WildcardPatterns_win.h"

#include "portable/Utf8.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>

namespace glyphwell::tools {

namespace {

// Owns the search handle, so that each return from Expand closes it; not copyable, since a copy
// would close it twice.
class FindHandle {
public:
    explicit FindHandle(HANDLE handle) noexcept : m_handle(handle) {}
    ~FindHandle() {
        if (IsOpen()) {
            ::FindClose(m_handle);
        }
    }
    FindHandle(const FindHandle&) = delete;
    FindHandle& operator=(const FindHandle&) = delete;

    [[nodiscard]] bool IsOpen() const noexcept { return m_handle != INVALID_HANDLE_VALUE; }
    [[nodiscard]] HANDLE Get() const noexcept { return m_handle; }

private:
    HANDLE m_handle;
};

} // namespace

std::vector<std::string> WildcardPatterns::Expand(std::string_view pattern) const {
    const WideString wide = Utf8ToWide(pattern);
    // The colon counts as a separator too: "C:*.ttf" gives folder "C:", and "fonts\*.ttf" has cut
    // 5 and keeps the 6 characters "fonts\".
    const std::size_t cut = wide.find_last_of(GLYPHWELL_WIDE("\\/:"));
    const WideString folder = cut == WideString::npos ? WideString() : wide.substr(0, cut + 1);
    if (folder.find_first_of(GLYPHWELL_WIDE("*?")) != WideString::npos) {
        return {};
    }
    WIN32_FIND_DATAW found{};
    const FindHandle search(::FindFirstFileExW(wide.c_str(), FindExInfoBasic, &found,
                                               FindExSearchNameMatch, nullptr, 0));
    if (!search.IsOpen()) {
        return {};
    }
    std::vector<std::wstring> names;
    // The opening call has already filled found with the first match, so it is used before
    // FindNextFileW overwrites it.
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            names.emplace_back(found.cFileName);
        }
    } while (::FindNextFileW(search.Get(), &found));
    // The search returns names in whatever order the file system keeps them.
    std::sort(names.begin(), names.end(), [](const std::wstring& a, const std::wstring& b) {
        return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                      static_cast<int>(b.size()), TRUE) == CSTR_LESS_THAN;
    });
    std::vector<std::string> files;
    files.reserve(names.size());
    for (const std::wstring& name : names) {
        // cFileName holds the bare name, without its folder.
        WideString path = folder;
        path.append(name.begin(), name.end());
        files.push_back(WideToUtf8(path));
    }
    return files;
}

} // namespace glyphwell::tools
