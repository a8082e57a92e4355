#include "CmapCases.h"

namespace glyphwell::test {

TableBuilder Format14Subtable(const std::vector<SelectorRecord>& records) {
    const auto count = static_cast<std::uint32_t>(records.size());
    TableBuilder tables; // the UVS tables, laid out after the records
    std::uint32_t next = 10 + 11 * count;
    TableBuilder subtable;
    subtable
        .U16(14)     // format
        .U32(0)      // length, patched below
        .U32(count); // numVarSelectorRecords
    for (const SelectorRecord& record : records) {
        std::uint32_t defaultOffset = 0;
        if (record.defaultRanges) {
            defaultOffset = next;
            tables.U32(static_cast<std::uint32_t>(record.defaultRanges->size())); // numRanges
            for (const UvsRange& range : *record.defaultRanges) {
                tables
                    .U24(range.start)           // startUnicodeValue
                    .U8(range.additionalCount); // additionalCount
            }
            next = 10 + 11 * count + tables.Size32();
        }
        std::uint32_t nonDefaultOffset = 0;
        if (record.mappings) {
            nonDefaultOffset = next;
            tables.U32(static_cast<std::uint32_t>(record.mappings->size())); // numUVSMappings
            for (std::size_t i = 0; i < record.mappings->size(); ++i) {
                tables
                    .U24((*record.mappings)[i])                             // unicodeValue
                    .U16(i < record.glyphs.size() ? record.glyphs[i] : 1u); // glyphID
            }
            next = 10 + 11 * count + tables.Size32();
        }
        subtable
            .U24(record.selector)   // varSelector
            .U32(defaultOffset)     // defaultUVSOffset
            .U32(nonDefaultOffset); // nonDefaultUVSOffset
    }
    subtable.Append(tables);
    subtable.PatchU32(2, subtable.Size32());
    return subtable;
}

TableBuilder CmapWithSubtable(const TableBuilder& subtable) {
    return TableBuilder()
        .U16(0)  // version
        .U16(1)  // numTables
        .U16(0)  // platformID
        .U16(5)  // encodingID
        .U32(12) // subtableOffset
        .Append(subtable);
}

namespace {

// The subtable of the cases that need any valid one: U+845B U+E0100 in its non-default table.
TableBuilder SimpleSubtable() {
    return Format14Subtable({{0xE0100, std::nullopt, std::vector<std::uint32_t>{0x845B}}});
}

} // namespace

std::vector<CmapCase> WellFormedCases() {
    std::vector<CmapCase> cases;
    cases.push_back({"standardized_selectors_skipped",
                     CmapWithSubtable(Format14Subtable({
                         {0xFE00, std::vector<UvsRange>{{0x845B, 0}}, std::nullopt},
                         {0xFE01, std::nullopt, std::vector<std::uint32_t>{0x845B}},
                         {0xE0100, std::nullopt, std::vector<std::uint32_t>{0x845B}},
                         {0xE0101, std::vector<UvsRange>{{0x8FBB, 0}}, std::nullopt},
                     })),
                     {{0x845B, 0xE0100}, {0x8FBB, 0xE0101}},
                     true});
    cases.push_back({"default_range_of_one",
                     CmapWithSubtable(Format14Subtable(
                         {{0xE0100, std::vector<UvsRange>{{0x845B, 0}}, std::nullopt}})),
                     {{0x845B, 0xE0100}},
                     true});
    cases.push_back({"default_range_of_three",
                     CmapWithSubtable(Format14Subtable(
                         {{0xE0100, std::vector<UvsRange>{{0x845B, 2}}, std::nullopt}})),
                     {{0x845B, 0xE0100}, {0x845C, 0xE0100}, {0x845D, 0xE0100}},
                     true});
    cases.push_back({"both_offsets_zero",
                     CmapWithSubtable(Format14Subtable({{0xE0100, std::nullopt, std::nullopt}})),
                     {},
                     true});
    cases.push_back(
        {"same_sequence_in_both_tables",
         CmapWithSubtable(Format14Subtable(
             {{0xE0100, std::vector<UvsRange>{{0x845B, 0}}, std::vector<std::uint32_t>{0x845B}}})),
         {{0x845B, 0xE0100}, {0x845B, 0xE0100}},
         true});
    cases.push_back({"sorted_by_code_point_then_selector",
                     CmapWithSubtable(Format14Subtable({
                         {0xE0102, std::nullopt, std::vector<std::uint32_t>{0x4E00}},
                         {0xE0100, std::nullopt, std::vector<std::uint32_t>{0x8FBB, 0x845B}},
                         {0xE0101, std::vector<UvsRange>{{0x845B, 0}}, std::nullopt},
                     })),
                     {{0x4E00, 0xE0102}, {0x845B, 0xE0100}, {0x845B, 0xE0101}, {0x8FBB, 0xE0100}},
                     true});
    cases.push_back({"ivs_selector_range_ends",
                     CmapWithSubtable(Format14Subtable({
                         {0xE00FF, std::nullopt, std::vector<std::uint32_t>{0x4E00}},
                         {0xE0100, std::nullopt, std::vector<std::uint32_t>{0x4E00}},
                         {0xE01EF, std::nullopt, std::vector<std::uint32_t>{0x4E00}},
                         {0xE01F0, std::nullopt, std::vector<std::uint32_t>{0x4E00}},
                         {0x180B, std::nullopt, std::vector<std::uint32_t>{0x1820}},
                     })),
                     {{0x4E00, 0xE0100}, {0x4E00, 0xE01EF}},
                     true});
    cases.push_back({"only_standardized_selectors",
                     CmapWithSubtable(Format14Subtable({
                         {0xFE00, std::vector<UvsRange>{{0x845B, 0}}, std::nullopt},
                         {0xFE0F, std::nullopt, std::vector<std::uint32_t>{0x845B}},
                     })),
                     {},
                     false});
    // Values above U+10FFFF are dropped: the part of a range past it, and whole mappings.
    cases.push_back(
        {"code_points_past_last_dropped",
         CmapWithSubtable(Format14Subtable({
             {0xE0100, std::vector<UvsRange>{{0x10FFFE, 5}, {0x110000, 0}, {0xFFFFFF, 255}},
              std::vector<std::uint32_t>{0x10FFFF, 0x110000, 0xFFFFFF}},
         })),
         {{0x10FFFE, 0xE0100}, {0x10FFFF, 0xE0100}, {0x10FFFF, 0xE0100}},
         true});
    cases.push_back({"empty_format14", CmapWithSubtable(Format14Subtable({})), {}, false});

    // The subtable's format field is not looked at.
    TableBuilder format4 = SimpleSubtable();
    format4.PatchU32(0, (4u << 16) | (format4.Size32() >> 16)); // format 4, length's high half
    cases.push_back(
        {"format_field_not_checked", CmapWithSubtable(format4), {{0x845B, 0xE0100}}, true});

    cases.push_back({"version_1",
                     TableBuilder()
                         .U16(1)  // version
                         .U16(1)  // numTables
                         .U16(0)  // platformID
                         .U16(5)  // encodingID
                         .U32(12) // subtableOffset
                         .Append(SimpleSubtable()),
                     {},
                     false});
    cases.push_back({"no_unicode_variation_record",
                     TableBuilder()
                         .U16(0)  // version
                         .U16(2)  // numTables
                         .U16(0)  // platformID
                         .U16(4)  // encodingID: Unicode full repertoire
                         .U32(20) // subtableOffset
                         .U16(3)  // platformID: Windows
                         .U16(10) // encodingID
                         .U32(20) // subtableOffset
                         .Append(SimpleSubtable()),
                     {},
                     false});
    cases.push_back({"unicode_variation_record_after_others",
                     TableBuilder()
                         .U16(0)          // version
                         .U16(4)          // numTables
                         .U16(0)          // platformID
                         .U16(3)          // encodingID
                         .U32(0xFFFFFFFF) // subtableOffset: past the end, never followed
                         .U16(1)          // platformID: Macintosh
                         .U16(0)          // encodingID
                         .U32(0)          // subtableOffset
                         .U16(3)          // platformID
                         .U16(1)          // encodingID
                         .U32(5)          // subtableOffset
                         .U16(0)          // platformID
                         .U16(5)          // encodingID
                         .U32(36)         // subtableOffset
                         .Append(SimpleSubtable()),
                     {{0x845B, 0xE0100}},
                     true});
    const TableBuilder first = SimpleSubtable();
    const TableBuilder second =
        Format14Subtable({{0xE0101, std::nullopt, std::vector<std::uint32_t>{0x8FBB}}});
    cases.push_back({"every_unicode_variation_record_followed",
                     TableBuilder()
                         .U16(0)                   // version
                         .U16(2)                   // numTables
                         .U16(0)                   // platformID
                         .U16(5)                   // encodingID
                         .U32(20)                  // subtableOffset
                         .U16(0)                   // platformID
                         .U16(5)                   // encodingID
                         .U32(20 + first.Size32()) // subtableOffset
                         .Append(first)
                         .Append(second),
                     {{0x845B, 0xE0100}, {0x8FBB, 0xE0101}},
                     true});
    // A record repeated is one subtable, read once; a copy of it at another offset is another
    // subtable that lists the same pairs again.
    cases.push_back({"repeated_unicode_variation_record_read_once",
                     TableBuilder()
                         .U16(0)                   // version
                         .U16(4)                   // numTables
                         .U16(0)                   // platformID
                         .U16(5)                   // encodingID
                         .U32(36)                  // subtableOffset
                         .U16(0)                   // platformID
                         .U16(5)                   // encodingID
                         .U32(36)                  // subtableOffset: the same again
                         .U16(0)                   // platformID
                         .U16(5)                   // encodingID
                         .U32(36 + first.Size32()) // subtableOffset: the copy
                         .U16(0)                   // platformID
                         .U16(5)                   // encodingID
                         .U32(36)                  // subtableOffset: the first once more
                         .Append(first)
                         .Append(first),
                     {{0x845B, 0xE0100}, {0x845B, 0xE0100}},
                     true});
    const TableBuilder standardizedOnly =
        Format14Subtable({{0xFE00, std::nullopt, std::vector<std::uint32_t>{0x845B}}});
    cases.push_back({"ivs_selector_only_in_second_unicode_variation_subtable",
                     TableBuilder()
                         .U16(0)                              // version
                         .U16(2)                              // numTables
                         .U16(0)                              // platformID
                         .U16(5)                              // encodingID
                         .U32(20)                             // subtableOffset
                         .U16(0)                              // platformID
                         .U16(5)                              // encodingID
                         .U32(20 + standardizedOnly.Size32()) // subtableOffset
                         .Append(standardizedOnly)
                         .Append(second),
                     {{0x8FBB, 0xE0101}},
                     true});
    return cases;
}

std::vector<CmapCase> MalformedCases() {
    std::vector<CmapCase> cases;
    cases.push_back({"zero_bytes", TableBuilder(), {}, false});
    cases.push_back({"header_cut", TableBuilder().U16(0).U8(1), {}, false});
    cases.push_back({"no_encoding_records",
                     TableBuilder()
                         .U16(0)  // version
                         .U16(0), // numTables
                     {},
                     false});
    // 256 records would need 2052 bytes: the record array is not read at all, even its first
    // record that would lead to a sound subtable.
    cases.push_back({"encoding_records_past_end",
                     TableBuilder()
                         .U16(0)   // version
                         .U16(256) // numTables
                         .U16(0)   // platformID
                         .U16(5)   // encodingID
                         .U32(12)  // subtableOffset
                         .Append(SimpleSubtable()),
                     {},
                     false});
    cases.push_back({"subtable_offset_at_end",
                     TableBuilder()
                         .U16(0)   // version
                         .U16(1)   // numTables
                         .U16(0)   // platformID
                         .U16(5)   // encodingID
                         .U32(12), // subtableOffset: the table's size
                     {},
                     false});
    cases.push_back({"subtable_offset_far_past_end",
                     TableBuilder()
                         .U16(0)          // version
                         .U16(1)          // numTables
                         .U16(0)          // platformID
                         .U16(5)          // encodingID
                         .U32(0xFFFFFFF8) // subtableOffset
                         .Append(SimpleSubtable()),
                     {},
                     false});
    // Offset 0 would read the 'cmap' header itself as a subtable whose count is the next bytes.
    cases.push_back({"subtable_offset_zero",
                     TableBuilder()
                         .U16(0)  // version
                         .U16(2)  // numTables
                         .U16(0)  // platformID
                         .U16(5)  // encodingID
                         .U32(0)  // subtableOffset: the 'cmap' header
                         .U16(0)  // platformID
                         .U16(5)  // encodingID
                         .U32(4)  // subtableOffset: the encoding records
                         .U32(0)  // padding that a misread header would take as counts
                         .U32(0)  // padding
                         .U32(0), // padding
                     {},
                     false});
    // Read from offset 2, the header would pass for a subtable whose numVarSelectorRecords is the
    // subtableOffset field (2), with the two records after the header as its own.
    cases.push_back({"subtable_offset_into_cmap_header",
                     TableBuilder()
                         .U16(0)       // version
                         .U16(1)       // numTables
                         .U16(0)       // platformID
                         .U16(5)       // encodingID
                         .U32(2)       // subtableOffset: into this header
                         .U24(0xE0100) // varSelector, at 12
                         .U32(0)       // defaultUVSOffset
                         .U32(32)      // nonDefaultUVSOffset: 34 from the table start
                         .U24(0xE0101) // varSelector
                         .U32(0)       // defaultUVSOffset
                         .U32(0)       // nonDefaultUVSOffset
                         .U32(1)       // numUVSMappings, at 34
                         .U24(0x845B)  // unicodeValue
                         .U16(1),      // glyphID
                     {},
                     false});
    // An unreadable platform 0 / encoding 5 subtable does not stop the search for the next one.
    cases.push_back({"subtable_offset_into_encoding_records_then_sound",
                     TableBuilder()
                         .U16(0)  // version
                         .U16(2)  // numTables
                         .U16(0)  // platformID
                         .U16(5)  // encodingID
                         .U32(4)  // subtableOffset: into the encoding records
                         .U16(0)  // platformID
                         .U16(5)  // encodingID
                         .U32(20) // subtableOffset
                         .Append(SimpleSubtable()),
                     {{0x845B, 0xE0100}},
                     true});
    cases.push_back({"subtable_header_cut",
                     TableBuilder()
                         .U16(0)  // version
                         .U16(1)  // numTables
                         .U16(0)  // platformID
                         .U16(5)  // encodingID
                         .U32(12) // subtableOffset
                         .U16(14) // format
                         .U32(8)  // length
                         .U16(0), // numVarSelectorRecords, cut after 2 of its 4 bytes
                     {},
                     false});
    cases.push_back({"selector_records_past_end",
                     CmapWithSubtable(TableBuilder()
                                          .U16(14)      // format
                                          .U32(21)      // length
                                          .U32(2)       // numVarSelectorRecords: one is there
                                          .U24(0xE0100) // varSelector
                                          .U32(0)       // defaultUVSOffset
                                          .U32(0)),     // nonDefaultUVSOffset
                     {},
                     false});
    // 390451573 * 11 is 2^32 + 7: a 32-bit product would pass for 7 bytes.
    cases.push_back({"selector_count_times_size_overflows",
                     CmapWithSubtable(TableBuilder()
                                          .U16(14)        // format
                                          .U32(30)        // length
                                          .U32(390451573) // numVarSelectorRecords
                                          .U24(0xE0100)   // varSelector
                                          .U32(0)         // defaultUVSOffset
                                          .U32(21)        // nonDefaultUVSOffset
                                          .U32(1)         // numUVSMappings
                                          .U24(0x845B)    // unicodeValue
                                          .U16(1)),       // glyphID
                     {},
                     false});
    // 0x40000001 * 4 is 2^32 + 4. The faulty default table is skipped as a whole; the record's
    // other table and the next record are still read.
    cases.push_back({"range_count_times_size_overflows",
                     CmapWithSubtable(TableBuilder()
                                          .U16(14)         // format
                                          .U32(49)         // length
                                          .U32(2)          // numVarSelectorRecords
                                          .U24(0xE0100)    // varSelector
                                          .U32(32)         // defaultUVSOffset
                                          .U32(40)         // nonDefaultUVSOffset
                                          .U24(0xE0101)    // varSelector
                                          .U32(0)          // defaultUVSOffset
                                          .U32(40)         // nonDefaultUVSOffset
                                          .U32(0x40000001) // numUnicodeValueRanges, at 32
                                          .U24(0x4E00)     // startUnicodeValue
                                          .U8(0)           // additionalCount
                                          .U32(1)          // numUVSMappings, at 40
                                          .U24(0x845B)     // unicodeValue
                                          .U16(7)),        // glyphID
                     {{0x845B, 0xE0100}, {0x845B, 0xE0101}},
                     true});
    // 0x33333334 * 5 is 2^32 + 4.
    cases.push_back({"mapping_count_times_size_overflows",
                     CmapWithSubtable(TableBuilder()
                                          .U16(14)         // format
                                          .U32(38)         // length
                                          .U32(1)          // numVarSelectorRecords
                                          .U24(0xE0100)    // varSelector
                                          .U32(21)         // defaultUVSOffset
                                          .U32(29)         // nonDefaultUVSOffset
                                          .U32(1)          // numUnicodeValueRanges, at 21
                                          .U24(0x4E00)     // startUnicodeValue
                                          .U8(0)           // additionalCount
                                          .U32(0x33333334) // numUVSMappings, at 29
                                          .U24(0x845B)     // unicodeValue
                                          .U16(1)),        // glyphID
                     {{0x4E00, 0xE0100}},
                     true});
    cases.push_back({"uvs_offset_past_end",
                     CmapWithSubtable(TableBuilder()
                                          .U16(14)         // format
                                          .U32(30)         // length
                                          .U32(1)          // numVarSelectorRecords
                                          .U24(0xE0100)    // varSelector
                                          .U32(0xFFFFFFFF) // defaultUVSOffset
                                          .U32(21)         // nonDefaultUVSOffset
                                          .U32(1)          // numUVSMappings, at 21
                                          .U24(0x845B)     // unicodeValue
                                          .U16(1)),        // glyphID
                     {{0x845B, 0xE0100}},
                     true});
    // Offsets into the subtable's own header and selector records are not UVS tables.
    cases.push_back({"uvs_offsets_into_subtable_header",
                     CmapWithSubtable(TableBuilder()
                                          .U16(14)      // format
                                          .U32(52)      // length
                                          .U32(3)       // numVarSelectorRecords
                                          .U24(0xE0100) // varSelector
                                          .U32(6)       // defaultUVSOffset: numVarSelectorRecords
                                          .U32(0)       // nonDefaultUVSOffset
                                          .U24(0xE0101) // varSelector
                                          .U32(0)       // defaultUVSOffset
                                          .U32(10)      // nonDefaultUVSOffset: the first record
                                          .U24(0xE0102) // varSelector
                                          .U32(0)       // defaultUVSOffset
                                          .U32(43)      // nonDefaultUVSOffset
                                          .U32(1)       // numUVSMappings, at 43
                                          .U24(0x8FBB)  // unicodeValue
                                          .U16(1)),     // glyphID
                     {{0x8FBB, 0xE0102}},
                     true});
    cases.push_back({"uvs_count_cut",
                     CmapWithSubtable(TableBuilder()
                                          .U16(14)      // format
                                          .U32(23)      // length
                                          .U32(1)       // numVarSelectorRecords
                                          .U24(0xE0100) // varSelector
                                          .U32(0)       // defaultUVSOffset
                                          .U32(21)      // nonDefaultUVSOffset
                                          .U16(0)),     // numUVSMappings, cut after 2 bytes
                     {},
                     true});
    // A table whose records run past the end is not read in part.
    cases.push_back({"ranges_past_end",
                     CmapWithSubtable(TableBuilder()
                                          .U16(14)      // format
                                          .U32(53)      // length
                                          .U32(2)       // numVarSelectorRecords
                                          .U24(0xE0100) // varSelector
                                          .U32(0)       // defaultUVSOffset
                                          .U32(32)      // nonDefaultUVSOffset
                                          .U24(0xE0101) // varSelector
                                          .U32(41)      // defaultUVSOffset
                                          .U32(0)       // nonDefaultUVSOffset
                                          .U32(1)       // numUVSMappings, at 32
                                          .U24(0x845B)  // unicodeValue
                                          .U16(1)       // glyphID
                                          .U32(3)       // numUnicodeValueRanges, at 41: 2 there
                                          .U24(0x4E00)  // startUnicodeValue
                                          .U8(0)        // additionalCount
                                          .U24(0x4E10)  // startUnicodeValue
                                          .U8(3)),      // additionalCount
                     {{0x845B, 0xE0100}},
                     true});
    return cases;
}

} // namespace glyphwell::test
