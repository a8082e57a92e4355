// The real fonts with 'cmap' format 14 data that the tests and the benchmark read, and reading a
// font file into memory.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace glyphwell::test {

inline constexpr const char* kIpamjMinchoPath = "/usr/share/fonts/truetype/ipamj/ipamjm.ttf";
inline constexpr const char* kHanaMinAPath = "/usr/share/fonts/truetype/hanazono/HanaMinA.ttf";
inline constexpr const char* kNotoSerifCjkPath =
    "/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc";

// The whole file, or nothing when it cannot be opened.
inline std::optional<std::vector<std::uint8_t>> ReadFontFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
}

} // namespace glyphwell::test
