// Writes the seed corpora of the cmap_coverage and cmap_glyph_lookup fuzz targets: every case
// table of the unit tests, and a small format 14 subtable rebuilt from the first records of
// HanaMinA's when the font is installed (with a format 12 subtable of its bases' glyphs for the
// lookup). Usage: cmap_write_seeds COVERAGE_FOLDER [LOOKUP_FOLDER]
#include "CmapCases.h"
#include "FontFile.h"
#include "GlyphLookupCases.h"
#include "variants/CmapGlyphLookup.h"
#include "variants/CmapRecords.h"
#include "variants/IvsSelector.h"
#include "variants/SfntTableDirectory.h"

#include <algorithm>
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
std::optional<std::vector<SelectorRecord>> TrimmedRealRecords(opentype::Bytes table) {
    constexpr std::uint32_t kRecords = 6;
    constexpr std::uint32_t kEntries = 12;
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
                    const cmap::UvsMapping mapping(uvs + 4 + 5 * e);
                    trimmed.mappings->push_back(mapping.UnicodeValue());
                    trimmed.glyphs.push_back(mapping.GlyphId());
                }
            }
            records.push_back(std::move(trimmed));
        }
        return records;
    }
    return std::nullopt;
}

// The font's 'cmap' table, found in the file that bytes holds.
std::optional<opentype::Bytes> RealCmap(const std::vector<std::uint8_t>& file) {
    opentype::Bytes table;
    if (!opentype::FindSfntTable(file, 0, opentype::Tag("cmap"), table)) {
        return std::nullopt;
    }
    return table;
}

// A format 12 subtable with the font's glyph of every base the records list, one group each.
TableBuilder BaseGlyphs(opentype::Bytes table, const std::vector<SelectorRecord>& records) {
    std::vector<std::uint32_t> bases;
    for (const SelectorRecord& record : records) {
        for (const UvsRange& range : record.defaultRanges.value_or(std::vector<UvsRange>{})) {
            for (std::uint32_t v = range.start; v <= range.start + range.additionalCount; ++v) {
                bases.push_back(v);
            }
        }
        for (const std::uint32_t base : record.mappings.value_or(std::vector<std::uint32_t>{})) {
            bases.push_back(base);
        }
    }
    std::sort(bases.begin(), bases.end());
    bases.erase(std::unique(bases.begin(), bases.end()), bases.end());
    const CmapGlyphLookup lookup(table);
    std::vector<MapGroup> groups;
    for (const std::uint32_t base : bases) {
        std::uint16_t glyph = 0;
        if (lookup.NominalGlyph(base, glyph)) {
            groups.push_back({base, base, glyph});
        }
    }
    return Format12Subtable(groups);
}

} // namespace
} // namespace glyphwell::test

int main(int argc, char** argv) {
    using namespace glyphwell::test;
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s COVERAGE_FOLDER [LOOKUP_FOLDER]\n", argv[0]);
        return 2;
    }
    const auto file = ReadFontFile(kHanaMinAPath);
    const auto realTable = file ? RealCmap(*file) : std::nullopt;
    const auto realRecords = realTable ? TrimmedRealRecords(*realTable) : std::nullopt;
    if (!realRecords) {
        std::fprintf(stderr, "%s not read: no trimmed real table\n", kHanaMinAPath);
    }

    const std::filesystem::path coverageFolder = argv[1];
    std::filesystem::create_directories(coverageFolder);
    int written = 0;
    for (const auto& cases : {WellFormedCases(), MalformedCases()}) {
        for (const CmapCase& testCase : cases) {
            WriteSeed(coverageFolder, testCase.name, testCase.table);
            ++written;
        }
    }
    if (realRecords) {
        WriteSeed(coverageFolder, "hanamina_trimmed",
                  CmapWithSubtable(Format14Subtable(*realRecords)));
        ++written;
    }
    std::printf("wrote %d seeds to %s\n", written, argv[1]);
    if (argc == 2) {
        return 0;
    }

    const std::filesystem::path lookupFolder = argv[2];
    std::filesystem::create_directories(lookupFolder);
    written = 0;
    for (const auto& cases : {WellFormedGlyphCases(), MalformedGlyphCases()}) {
        for (const GlyphLookupCase& testCase : cases) {
            WriteSeed(lookupFolder, testCase.name, testCase.table);
            ++written;
        }
    }
    if (realRecords) {
        WriteSeed(lookupFolder, "hanamina_trimmed",
                  CmapWithSubtables({{3, 10, BaseGlyphs(*realTable, *realRecords)},
                                     {0, 5, Format14Subtable(*realRecords)}}));
        ++written;
    }
    std::printf("wrote %d seeds to %s\n", written, argv[2]);
    return 0;
}
