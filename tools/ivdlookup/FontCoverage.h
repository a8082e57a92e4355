// A font file's variation sequence coverage, natively from the file's bytes: the 'cmap' table of
// one face, found in the table directory and read by the same reader as the plug-in's.
#pragma once

#include "portable/FileContents.h"
#include "variants/CoverageList.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace glyphwell::tools {

// FILE or FILE#INDEX: the face index of a collection after the last '#', when only digits
// follow it (a file name that holds '#' itself is then named with #0 after it).
struct FontArgument {
    std::string path;
    std::uint32_t faceIndex = 0;
};
[[nodiscard]] FontArgument ParseFontArgument(std::string_view text);

enum class FontLoadResult {
    Loaded,     // coverage holds the face's pairs (none when its 'cmap' has no format 14 data)
    NotFound,   // no file at the path
    CannotOpen, // something there, but it does not open
    NotAFont,   // neither an sfnt font nor a collection of them, or the face has no readable
                // 'cmap' table
    NoSuchFace, // faceIndex is not below the number of faces
};

// Reads the file and the coverage of the face. faceCount is set whenever the file was read.
[[nodiscard]] FontLoadResult LoadFontCoverage(const FontArgument& font, CoverageList& coverage,
                                              std::uint32_t& faceCount);

// The coverage of one face of a font file already in memory; false when the face cannot be read
// or has no 'cmap' table.
[[nodiscard]] bool FaceCoverage(std::string_view file, std::uint32_t faceIndex,
                                CoverageList& coverage);

} // namespace glyphwell::tools
