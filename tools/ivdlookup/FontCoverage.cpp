/*
 * Turns a font argument into a path and a face index, and a font file's bytes into the list of
 * variation sequences that one face covers. LoadFontCoverage reads the file, counts its faces and
 * checks the index before it hands the bytes to FaceCoverage, which a caller with the file already
 * in memory can use directly. Both empty the coverage list first, so a failure leaves no pairs of
 * an earlier font in it.
 */
#include "tools/ivdlookup/FontCoverage.h"

#include "variants/CmapCoverage.h"
#include "variants/SfntTableDirectory.h"

#include <charconv>

namespace glyphwell::tools {

FontArgument ParseFontArgument(std::string_view text) {
    const std::size_t hash = text.rfind('#');
    if (hash != std::string_view::npos && hash + 1 < text.size()) {
        const std::string_view digits = text.substr(hash + 1);
        std::uint32_t index = 0;
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), index);
        // The whole rest must be digits that fit 32 bits: "a.ttc#2" gives face 2 of "a.ttc", while
        // "a#1b.ttf" stops at 'b' and stays a path with face 0.
        if (error == std::errc() && end == digits.data() + digits.size()) {
            return {std::string(text.substr(0, hash)), index};
        }
    }
    return {std::string(text), 0};
}

namespace {

opentype::Bytes AsBytes(std::string_view file) {
    return {reinterpret_cast<const std::uint8_t*>(file.data()), file.size()};
}

} // namespace

bool FaceCoverage(std::string_view file, std::uint32_t faceIndex, CoverageList& coverage) {
    coverage.Clear();
    opentype::Bytes cmap;
    if (!opentype::FindSfntTable(AsBytes(file), faceIndex, opentype::Tag("cmap"), cmap)) {
        return false;
    }
    ReadIvsCoverage(cmap, coverage);
    return true;
}

FontLoadResult LoadFontCoverage(const FontArgument& font, CoverageList& coverage,
                                std::uint32_t& faceCount) {
    coverage.Clear();
    faceCount = 0;
    FileContents contents;
    switch (contents.ReadBytePath(font.path)) {
    case FileReadResult::NotFound:
        return FontLoadResult::NotFound;
    case FileReadResult::CannotOpen:
        return FontLoadResult::CannotOpen;
    case FileReadResult::Read:
        break;
    }
    faceCount = opentype::SfntFaceCount(AsBytes(contents.Bytes()));
    if (faceCount == 0) {
        return FontLoadResult::NotAFont;
    }
    // Faces count from 0: with two faces, only 0 and 1 pass.
    if (font.faceIndex >= faceCount) {
        return FontLoadResult::NoSuchFace;
    }
    // Every OpenType and TrueType font has a 'cmap' table; a face whose table directory does not
    // lead to one is not a font to check against, whatever its first bytes say.
    return FaceCoverage(contents.Bytes(), font.faceIndex, coverage) ? FontLoadResult::Loaded
                                                                    : FontLoadResult::NotAFont;
}

} // namespace glyphwell::tools
