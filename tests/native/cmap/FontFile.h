// The real fonts with 'cmap' format 14 data that the tests and the benchmark read, and reading a
// font file into memory.
#pragma once

#include <cstdint>
#include <fstream>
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
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()),
                 static_cast<std::streamsize>(bytes.size()))) {
        return std::nullopt;
    }
    return bytes;
}

} // namespace glyphwell::test
