// The tool keeps paths as UTF-8 text (what it prints); these turn them into what the file
// system and FileContents take, and back. On Windows a path is UTF-16, natively UTF-8 bytes.
#pragma once

#include "portable/Utf8.h"
#include "portable/WideString.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <type_traits>

namespace glyphwell::tools {

inline constexpr bool kWidePaths = std::is_same_v<std::filesystem::path::value_type, wchar_t>;

[[nodiscard]] inline std::filesystem::path PathFromUtf8(std::string_view text) {
    if constexpr (kWidePaths) {
        const WideString wide = Utf8ToWide(text);
        return std::filesystem::path(std::wstring(wide.begin(), wide.end()));
    } else {
        return std::filesystem::path(std::string(text));
    }
}

[[nodiscard]] inline std::string Utf8FromPath(const std::filesystem::path& path) {
    if constexpr (kWidePaths) {
        const std::wstring native = path.wstring();
        return WideToUtf8(WideString(native.begin(), native.end()));
    } else {
        return path.string();
    }
}

[[nodiscard]] inline WideString WideFromPath(const std::filesystem::path& path) {
    if constexpr (kWidePaths) {
        const std::wstring native = path.wstring();
        return WideString(native.begin(), native.end());
    } else {
        return Utf8ToWide(path.string());
    }
}

} // namespace glyphwell::tools
