// Any bytes as a font file: finding a table must stay inside them, and what it finds must hold
// together: a table lies inside the file, only a face that the count admits has tables, a failed
// look-up leaves the span empty, and the same look-up gives the same span. A 'cmap' found is read
// on, from a copy of exactly its size, as the image font cache reads it.
#include "variants/CmapCoverage.h"
#include "variants/SfntTableDirectory.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using glyphwell::opentype::Bytes;

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// The tags to look for: the usual ones, and the words where a plain font's first records keep
// theirs, so that the fuzzer can steer to tags the file really lists.
std::vector<std::uint32_t> TagsToFind(Bytes file) {
    using glyphwell::opentype::Tag;
    std::vector<std::uint32_t> tags = {Tag("cmap"), Tag("head"), Tag("OS/2")};
    for (std::size_t at = 12; at + 4 <= file.size() && tags.size() < 7; at += 16) {
        tags.push_back(glyphwell::opentype::ReadU32(file.data() + at));
    }
    return tags;
}

void ReadCoverageOfExactCopy(Bytes table) {
    const auto copy = std::make_unique<std::uint8_t[]>(table.size());
    std::copy(table.begin(), table.end(), copy.get());
    glyphwell::CoverageList coverage;
    glyphwell::ReadIvsCoverage(Bytes(copy.get(), table.size()), coverage);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace glyphwell::opentype;
    const Bytes file(data, size);
    const std::uint32_t faces = SfntFaceCount(file);
    Require(faces == 0 || size >= 12);
    const std::uint32_t facesToTry[] = {0, 1, 2, faces, faces + 1, 0xFFFFFFFF};
    for (const std::uint32_t face : facesToTry) {
        for (const std::uint32_t tag : TagsToFind(file)) {
            Bytes table;
            const bool found = FindSfntTable(file, face, tag, table);
            if (!found) {
                Require(table.empty());
                continue;
            }
            Require(face < faces);
            Require(table.data() >= file.data() && table.size() <= size &&
                    static_cast<std::size_t>(table.data() - file.data()) <= size - table.size());
            Bytes again;
            Require(FindSfntTable(file, face, tag, again) && again.data() == table.data() &&
                    again.size() == table.size());
            if (tag == Tag("cmap")) {
                ReadCoverageOfExactCopy(table);
            }
        }
    }
    return 0;
}
