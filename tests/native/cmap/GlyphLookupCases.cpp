#include "GlyphLookupCases.h"

namespace glyphwell::test {

TableBuilder Format12Subtable(const std::vector<MapGroup>& groups) {
    const auto count = static_cast<std::uint32_t>(groups.size());
    TableBuilder subtable;
    subtable
        .U16(12)              // format
        .U16(0)               // reserved
        .U32(16 + 12 * count) // length
        .U32(0)               // language
        .U32(count);          // numGroups
    for (const MapGroup& group : groups) {
        subtable
            .U32(group.startCharCode) // startCharCode
            .U32(group.endCharCode)   // endCharCode
            .U32(group.startGlyphId); // startGlyphID
    }
    return subtable;
}

TableBuilder Format4Subtable(const std::vector<Segment>& segments) {
    const auto segCount = static_cast<std::uint32_t>(segments.size());
    std::uint32_t searchRange = 2;
    std::uint32_t entrySelector = 0;
    while (searchRange * 2 <= 2 * segCount) {
        searchRange *= 2;
        ++entrySelector;
    }
    const std::uint32_t rangeOffsetsAt = 16 + 6 * segCount;
    const std::uint32_t glyphIdArrayAt = 16 + 8 * segCount;
    TableBuilder glyphIdArray;
    std::vector<std::uint32_t> rangeOffsets;
    for (std::uint32_t i = 0; i < segCount; ++i) {
        const Segment& segment = segments[i];
        if (!segment.glyphIds) {
            rangeOffsets.push_back(0);
            continue;
        }
        rangeOffsets.push_back(glyphIdArrayAt + glyphIdArray.Size32() - (rangeOffsetsAt + 2 * i));
        for (const std::uint16_t glyph : *segment.glyphIds) {
            glyphIdArray.U16(glyph); // glyphIdArray[]
        }
    }
    TableBuilder subtable;
    subtable
        .U16(4)                                                   // format
        .U16(glyphIdArrayAt + glyphIdArray.Size32())              // length
        .U16(0)                                                   // language
        .U16(2 * segCount)                                        // segCountX2
        .U16(segCount == 0 ? 0 : searchRange)                     // searchRange
        .U16(entrySelector)                                       // entrySelector
        .U16(2 * segCount - std::min(2 * segCount, searchRange)); // rangeShift
    for (const Segment& segment : segments) {
        subtable.U16(segment.end); // endCode[]
    }
    subtable.U16(0); // reservedPad
    for (const Segment& segment : segments) {
        subtable.U16(segment.start); // startCode[]
    }
    for (const Segment& segment : segments) {
        subtable.U16(segment.idDelta); // idDelta[]
    }
    for (const std::uint32_t offset : rangeOffsets) {
        subtable.U16(offset); // idRangeOffset[]
    }
    return subtable.Append(glyphIdArray);
}

TableBuilder CmapWithSubtables(const std::vector<EncodedSubtable>& subtables) {
    const auto count = static_cast<std::uint32_t>(subtables.size());
    TableBuilder table;
    table
        .U16(0)      // version
        .U16(count); // numTables
    std::uint32_t next = 4 + 8 * count;
    for (const EncodedSubtable& entry : subtables) {
        table
            .U16(entry.platform) // platformID
            .U16(entry.encoding) // encodingID
            .U32(next);          // subtableOffset
        next += entry.subtable.Size32();
    }
    for (const EncodedSubtable& entry : subtables) {
        table.Append(entry.subtable);
    }
    return table;
}

namespace {

// The character map of most cases: 葛 U+845B glyph 50, 邊 U+908A glyph 60, 𠮟 U+20B9F glyph 600.
TableBuilder CommonFormat12() {
    return Format12Subtable({{0x845B, 0x845B, 50}, {0x908A, 0x908A, 60}, {0x20B9F, 0x20B9F, 600}});
}

// U+FFFF's sentinel segment, mapping to glyph 0 as every format 4 subtable's last segment does.
constexpr Segment kSentinel = {0xFFFF, 0xFFFF, 1, std::nullopt};

} // namespace

std::vector<GlyphLookupCase> WellFormedGlyphCases() {
    std::vector<GlyphLookupCase> cases;
    cases.push_back({"format12_groups",
                     CmapWithSubtables({{3, 10,
                                         Format12Subtable({
                                             {0x20, 0x7E, 3},
                                             {0x4E00, 0x4E02, 10},
                                             {0xFFFF, 0x10001, 30}, // across U+10000
                                             {0x20000, 0x20001, 100},
                                             {0x10FFFF, 0x10FFFF, 7},
                                         })}}),
                     true,
                     {
                         {0x20, 0, 3},
                         {0x7E, 0, 0x7E - 0x20 + 3},
                         {0x1F, 0, 0},
                         {0x4E00, 0, 10},
                         {0x4E02, 0, 12},
                         {0x4E03, 0, 0},
                         {0xFFFF, 0, 30},
                         {0x10000, 0, 31},
                         {0x10001, 0, 32},
                         {0x1FFFF, 0, 0},
                         {0x20001, 0, 101},
                         {0x10FFFF, 0, 7},
                         {0, 0, 0},
                         {0xFFFFFFFF, 0, 0},
                     }});
    // A group whose glyphs run from 0, or past 65535: those ids are no glyphs.
    cases.push_back({"format12_glyph_ids_out_of_range",
                     CmapWithSubtables({{3, 10,
                                         Format12Subtable({
                                             {0x4E00, 0x4E01, 0},
                                             {0x5000, 0x5002, 0xFFFE},
                                             {0x6000, 0x6000, 0xFFFFFFFF},
                                         })}}),
                     true,
                     {
                         {0x4E00, 0, 0},
                         {0x4E01, 0, 1},
                         {0x5000, 0, 0xFFFE},
                         {0x5001, 0, 0xFFFF},
                         {0x5002, 0, 0},
                         {0x6000, 0, 0},
                     }});
    cases.push_back(
        {"format4_deltas",
         CmapWithSubtables(
             {{3, 1,
               Format4Subtable({
                   {0x20, 0x7E, static_cast<std::uint16_t>(3 - 0x20), std::nullopt},
                   {0x4E00, 0x4E02, static_cast<std::uint16_t>(10 - 0x4E00), std::nullopt},
                   {0x845B, 0x845B, static_cast<std::uint16_t>(50 - 0x845B), std::nullopt},
                   // idDelta wraps round 65536 both ways.
                   {0xF000, 0xF001, 0x1005, std::nullopt},
                   {0xFFF0, 0xFFF0, 0x0010, std::nullopt},
                   kSentinel,
               })}}),
         true,
         {
             {0x20, 0, 3},
             {0x7E, 0, 0x7E - 0x20 + 3},
             {0x4E00, 0, 10},
             {0x4E02, 0, 12},
             {0x4E03, 0, 0},
             {0x4DFF, 0, 0},
             {0x845B, 0, 50},
             {0xF000, 0, 5},
             {0xF001, 0, 6},
             {0xFFF0, 0, 0}, // 0xFFF0 + 0x10 is glyph 0
             {0xFFFF, 0, 0}, // the sentinel
             {0x10000, 0, 0},
             {0x20B9F, 0, 0}, // format 4 has no supplementary characters
         }});
    cases.push_back(
        {"format4_glyph_id_array",
         CmapWithSubtables({{3, 1,
                             Format4Subtable({
                                 {0x4E00, 0x4E02, 0, std::vector<std::uint16_t>{7, 0, 9}},
                                 {0x845B, 0x845C, 2, std::vector<std::uint16_t>{48, 0}},
                                 {0xFFFE, 0xFFFF, 0, std::vector<std::uint16_t>{70, 71}},
                             })}}),
         true,
         {
             {0x4E00, 0, 7},
             {0x4E01, 0, 0}, // glyph 0 in the array stays 0, whatever idDelta
             {0x4E02, 0, 9},
             {0x845B, 0, 50}, // 48 + idDelta 2
             {0x845C, 0, 0},
             {0xFFFE, 0, 70},
             {0xFFFF, 0, 71}, // a font may map U+FFFF itself
         }});
    // Format 12 is preferred whatever the record order, and then used alone: U+4E00, which only
    // format 4 maps, has no glyph.
    cases.push_back(
        {"format12_preferred_over_format4",
         CmapWithSubtables({
             {3, 1,
              Format4Subtable(
                  {{0x4E00, 0x4E00, static_cast<std::uint16_t>(5 - 0x4E00), std::nullopt},
                   {0x845B, 0x845B, static_cast<std::uint16_t>(5 - 0x845B), std::nullopt},
                   kSentinel})},
             {3, 10, CommonFormat12()},
         }),
         true,
         {{0x845B, 0, 50}, {0x20B9F, 0, 600}, {0x4E00, 0, 0}}});
    cases.push_back({"encoding_preference",
                     CmapWithSubtables({
                         {0, 3,
                          Format4Subtable({{0x845B, 0x845B, static_cast<std::uint16_t>(5 - 0x845B),
                                            std::nullopt},
                                           kSentinel})},
                         {3, 1,
                          Format4Subtable({{0x845B, 0x845B, static_cast<std::uint16_t>(6 - 0x845B),
                                            std::nullopt},
                                           kSentinel})},
                         // Not Unicode: never read.
                         {1, 0, Format12Subtable({{0x845B, 0x845B, 9}})},
                         {3, 0, Format12Subtable({{0x845B, 0x845B, 9}})},
                     }),
                     true,
                     {{0x845B, 0, 6}}});
    cases.push_back(
        {"no_character_map",
         CmapWithSubtables(
             {{1, 0, Format12Subtable({{0x845B, 0x845B, 9}})},
              {0, 5,
               Format14Subtable({{0xE0100, std::nullopt, std::vector<std::uint32_t>{0x845B}, {700}},
                                 {0xE0101, std::vector<UvsRange>{{0x845B, 0}}, std::nullopt}})}}),
         false,
         {
             {0x845B, 0, 0},
             {0x845B, 0xE0100, 700}, // a glyph of its own needs no character map
             {0x845B, 0xE0101, 0},   // the base's glyph does
         }});
    // The sequences of 葛, 邊 and 𠮟 as a font lists them: glyphs of their own, the base's glyph,
    // and a sequence in both tables, where the default table decides.
    cases.push_back({"variation_sequences",
                     CmapWithSubtables({
                         {3, 10, CommonFormat12()},
                         {0, 5,
                          Format14Subtable({
                              {0xFE00, std::nullopt, std::vector<std::uint32_t>{0x845B}, {800}},
                              {0xE0100,
                               std::nullopt,
                               std::vector<std::uint32_t>{0x845B, 0x908A, 0x20B9F},
                               {700, 710, 720}},
                              {0xE0101, std::vector<UvsRange>{{0x845A, 2}}, std::nullopt},
                              {0xE0102,
                               std::vector<UvsRange>{{0x908A, 0}},
                               std::vector<std::uint32_t>{0x845B, 0x908A},
                               {701, 711}},
                              {0xE0103, std::nullopt, std::vector<std::uint32_t>{0x845B}, {0}},
                              {0xE01EF, std::vector<UvsRange>{{0x20B9F, 0}}, std::nullopt},
                          })},
                     }),
                     true,
                     {
                         {0x845B, 0, 50},
                         {0x845B, 0xE0100, 700},
                         {0x908A, 0xE0100, 710},
                         {0x20B9F, 0xE0100, 720}, // a supplementary base
                         {0x845B, 0xE0101, 50},   // default: the base's glyph
                         {0x845C, 0xE0101, 0},    // listed, but the base has no glyph
                         {0x845D, 0xE0101, 0},    // past the range
                         {0x845B, 0xE0102, 701},
                         {0x908A, 0xE0102, 60}, // in both tables: default
                         {0x845B, 0xE0103, 0},  // glyph 0 is no glyph
                         {0x20B9F, 0xE01EF, 600},
                         {0x845B, 0xE0104, 0}, // no record for the selector
                         {0x4E00, 0xE0100, 0}, // a record that does not list the base
                         {0x845B, 0xFE00, 800},
                         {0x20B9F, 0, 600},
                     }});
    // The second subtable is asked when the first does not list the sequence; a repeated record
    // changes nothing.
    const TableBuilder first =
        Format14Subtable({{0xE0100, std::nullopt, std::vector<std::uint32_t>{0x845B}, {700}}});
    const TableBuilder second = Format14Subtable(
        {{0xE0100, std::nullopt, std::vector<std::uint32_t>{0x845B, 0x908A}, {900, 910}},
         {0xE0101, std::vector<UvsRange>{{0x908A, 0}}, std::nullopt}});
    cases.push_back({"every_format14_subtable_asked",
                     CmapWithSubtables(
                         {{3, 10, CommonFormat12()}, {0, 5, first}, {0, 5, second}, {0, 5, first}}),
                     true,
                     {{0x845B, 0xE0100, 700}, {0x908A, 0xE0100, 910}, {0x908A, 0xE0101, 60}}});
    return cases;
}

std::vector<GlyphLookupCase> MalformedGlyphCases() {
    std::vector<GlyphLookupCase> cases;
    cases.push_back({"zero_bytes", TableBuilder(), false, {{0x845B, 0, 0}, {0x845B, 0xE0100, 0}}});
    TableBuilder version1 = CmapWithSubtables({{3, 10, CommonFormat12()}});
    version1.PatchU32(0, (1u << 16) | 1u); // version 1, numTables 1
    cases.push_back({"version_1", version1, false, {{0x845B, 0, 0}}});
    cases.push_back({"encoding_records_past_end",
                     TableBuilder()
                         .U16(0)   // version
                         .U16(300) // numTables
                         .U16(3)   // platformID
                         .U16(10)  // encodingID
                         .U32(12)  // subtableOffset
                         .Append(CommonFormat12()),
                     false,
                     {{0x845B, 0, 0}}});
    // A format 12 subtable that does not fit gives way to the format 4 one.
    TableBuilder cutGroups = Format12Subtable({{0x845B, 0x845B, 50}, {0x908A, 0x908A, 60}});
    cutGroups.PatchU32(12, 0x15555556); // numGroups: × 12 is 2^32 + 8
    cases.push_back({"format12_groups_past_end_then_format4",
                     CmapWithSubtables(
                         {{3, 10, cutGroups},
                          {3, 1,
                           Format4Subtable({{0x845B, 0x845B, static_cast<std::uint16_t>(5 - 0x845B),
                                             std::nullopt},
                                            kSentinel})}}),
                     true,
                     {{0x845B, 0, 5}, {0x908A, 0, 0}}});
    cases.push_back({"format4_arrays_past_end",
                     CmapWithSubtables({{3, 1,
                                         TableBuilder()
                                             .U16(4)      // format
                                             .U16(32)     // length
                                             .U16(0)      // language
                                             .U16(0xFFFE) // segCountX2: 32767 segments
                                             .U16(0)      // searchRange
                                             .U16(0)      // entrySelector
                                             .U16(0)      // rangeShift
                                             .U16(0xFFFF) // endCode[0]
                                             .U16(0)      // reservedPad
                                             .U16(0)      // startCode[0]
                                             .U16(1)      // idDelta[0]
                                             .U16(0)}}),  // idRangeOffset[0]
                     false,
                     {{0x845B, 0, 0}, {0xFFFF, 0, 0}}});
    // idRangeOffset past the table's end, and back into the arrays before glyphIdArray (2 from
    // segment 0's field is segment 1's idRangeOffset): no glyph, and the other segment still maps.
    cases.push_back({"format4_range_offsets_outside_glyph_id_array",
                     CmapWithSubtables({{3, 1,
                                         TableBuilder()
                                             .U16(4)      // format
                                             .U16(42)     // length
                                             .U16(0)      // language
                                             .U16(6)      // segCountX2
                                             .U16(4)      // searchRange
                                             .U16(1)      // entrySelector
                                             .U16(2)      // rangeShift
                                             .U16(0x4E00) // endCode[0]
                                             .U16(0x845B) // endCode[1]
                                             .U16(0xFFFF) // endCode[2]
                                             .U16(0)      // reservedPad
                                             .U16(0x4E00) // startCode[0]
                                             .U16(0x845B) // startCode[1]
                                             .U16(0xFFFF) // startCode[2]
                                             .U16(0)      // idDelta[0]
                                             .U16(0)      // idDelta[1]
                                             .U16(1)      // idDelta[2]
                                             .U16(2)      // idRangeOffset[0]: idRangeOffset[1]
                                             .U16(0x7000) // idRangeOffset[1]: past the end
                                             .U16(0)      // idRangeOffset[2]
                                             .U16(33)}}), // glyphIdArray[0]
                     true,
                     {{0x4E00, 0, 0}, {0x845B, 0, 0}, {0xFFFF, 0, 0}, {0x4DFF, 0, 0}}});
    cases.push_back({"subtable_offsets_outside_table",
                     TableBuilder()
                         .U16(0)          // version
                         .U16(3)          // numTables
                         .U16(3)          // platformID
                         .U16(10)         // encodingID
                         .U32(0xFFFFFFF0) // subtableOffset: past the end
                         .U16(3)          // platformID
                         .U16(10)         // encodingID
                         .U32(0)          // subtableOffset: the 'cmap' header
                         .U16(3)          // platformID
                         .U16(1)          // encodingID
                         .U32(4)          // subtableOffset: the encoding records
                         .U32(0)          // padding
                         .U32(0),         // padding
                     false,
                     {{0x845B, 0, 0}, {0, 0, 0}}});
    // The variation records run past the end: no sequence, but the character map still works.
    TableBuilder cutSelectors =
        Format14Subtable({{0xE0100, std::nullopt, std::vector<std::uint32_t>{0x845B}, {700}}});
    cutSelectors.PatchU32(6, 0x0BA2E8BB); // numVarSelectorRecords: 2 GB of records
    cases.push_back({"selector_records_past_end",
                     CmapWithSubtables({{3, 10, CommonFormat12()}, {0, 5, cutSelectors}}),
                     true,
                     {{0x845B, 0, 50}, {0x845B, 0xE0100, 0}}});
    // The UVS tables of a record point past the end and into the selector records.
    cases.push_back({"uvs_offsets_outside_table",
                     CmapWithSubtables({{3, 10, CommonFormat12()},
                                        {0, 5,
                                         TableBuilder()
                                             .U16(14)         // format
                                             .U32(41)         // length
                                             .U32(2)          // numVarSelectorRecords
                                             .U24(0xE0100)    // varSelector
                                             .U32(0xFFFFFFF0) // defaultUVSOffset: past the end
                                             .U32(10)         // nonDefaultUVSOffset: the records
                                             .U24(0xE0101)    // varSelector
                                             .U32(6)          // defaultUVSOffset: the header
                                             .U32(32)         // nonDefaultUVSOffset
                                             .U32(1)          // numUVSMappings, at 32
                                             .U24(0x845B)     // unicodeValue
                                             .U16(701)}}),    // glyphID
                     true,
                     {{0x845B, 0xE0100, 0}, {0x845B, 0xE0101, 701}}});
    return cases;
}

} // namespace glyphwell::test
