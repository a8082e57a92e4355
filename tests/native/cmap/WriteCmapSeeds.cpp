// Writes the seed corpus of the cmap_coverage fuzz target: every case table of the unit tests,
// and a small format 14 subtable rebuilt from the first records of HanaMinA's when the font is
// installed. Usage: cmap_write_seeds FOLDER
#include "CmapCases.h"
#include "FontFile.h"
#include "variants/CmapRecords.h"
#include "variants/IvsSelector.h"
#include "variants/SfntTableDirectory.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace glyphwell::test {
namespace {

void WriteSeed(const std::filesystem::path& folder, const std::string& name,
               const TableBuilder& table) {
    std::ofstream out(folder / (name + ".cmap"), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(table.Bytes().data()),
              static_cast<std::streamsize>(table.Size()));
}

// The first IVS selector records of the font's format 14 subtable, each with the first few
// entries of its UVS tables, laid out anew. The font is sound, so its offsets are taken as they
// are; only the first platform 0 / encoding 5 record is looked at.
std::optional<TableBuilder> TrimmedRealCmap(const char* path) {
    constexpr std::uint32_t kRecords = 6;
    constexpr std::uint32_t kEntries = 12;
    const auto file = ReadFontFile(path);
    opentype::Bytes table;
    if (!file || !opentype::FindSfntTable(*file, 0, opentype::Tag("cmap"), table)) {
        return std::nullopt;
    }
    const cmap::CmapHeader header(table.data());
    for (std::uint32_t i = 0; i < header.NumTables(); ++i) {
        const cmap::EncodingRecord encoding(table.data() + 4 + 8 * i);
        if (encoding.PlatformId() != 0 || encoding.EncodingId() != 5) {
            continue;
        }
        const std::uint8_t* subtable = table.data() + encoding.SubtableOffset();
        const cmap::Format14Header format14(subtable);
        std::vector<SelectorRecord> records;
        for (std::uint32_t r = 0; r < format14.NumVarSelectorRecords() && records.size() < kRecords;
             ++r) {
            const cmap::VariationSelectorRecord record(subtable + 10 + 11 * r);
            if (!IsIvsSelector(record.VarSelector())) {
                continue;
            }
            SelectorRecord trimmed{record.VarSelector(), std::nullopt, std::nullopt};
            if (record.DefaultUvsOffset() != 0) {
                const std::uint8_t* uvs = subtable + record.DefaultUvsOffset();
                trimmed.defaultRanges.emplace();
                const std::uint32_t count = std::min(cmap::UvsTableHeader(uvs).Count(), kEntries);
                for (std::uint32_t e = 0; e < count; ++e) {
                    const cmap::UnicodeRange range(uvs + 4 + 4 * e);
                    trimmed.defaultRanges->push_back({range.Start(), range.AdditionalCount()});
                }
            }
            if (record.NonDefaultUvsOffset() != 0) {
                const std::uint8_t* uvs = subtable + record.NonDefaultUvsOffset();
                trimmed.mappings.emplace();
                const std::uint32_t count = std::min(cmap::UvsTableHeader(uvs).Count(), kEntries);
                for (std::uint32_t e = 0; e < count; ++e) {
                    trimmed.mappings->push_back(cmap::UvsMapping(uvs + 4 + 5 * e).UnicodeValue());
                }
            }
            records.push_back(std::move(trimmed));
        }
        return CmapWithSubtable(Format14Subtable(records));
    }
    return std::nullopt;
}

} // namespace
} // namespace glyphwell::test

int main(int argc, char** argv) {
    using namespace glyphwell::test;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    int written = 0;
    for (const auto& cases : {WellFormedCases(), MalformedCases()}) {
        for (const CmapCase& testCase : cases) {
            WriteSeed(folder, testCase.name, testCase.table);
            ++written;
        }
    }
    if (const auto trimmed = TrimmedRealCmap(kHanaMinAPath)) {
        WriteSeed(folder, "hanamina_trimmed", *trimmed);
        ++written;
    } else {
        std::fprintf(stderr, "%s not read: no trimmed real table\n", kHanaMinAPath);
    }
    std::printf("wrote %d seeds to %s\n", written, argv[1]);
    return 0;
}
