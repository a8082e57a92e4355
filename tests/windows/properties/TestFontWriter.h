// Writes a small TrueType font for tests: one square glyph for 'A' and 葛 (U+845B), a Japanese
// code page in its OS/2 table so that the system lists it as a Shift-JIS face, and a 'cmap' whose
// format 14 subtable the caller supplies, sound or broken.
#pragma once

#include "../../native/cmap/TableBuilder.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace glyphwell::test {

// A format 4 subtable mapping 'A' and U+845B to glyph 1.
inline TableBuilder TestFormat4() {
    TableBuilder format4;
    format4
        .U16(4)                       // format
        .U16(40)                      // length
        .U16(0)                       // language
        .U16(6)                       // segCountX2
        .U16(4)                       // searchRange
        .U16(1)                       // entrySelector
        .U16(2)                       // rangeShift
        .U16(0x41)                    // endCode[0]
        .U16(0x845B)                  // endCode[1]
        .U16(0xFFFF)                  // endCode[2]
        .U16(0)                       // reservedPad
        .U16(0x41)                    // startCode[0]
        .U16(0x845B)                  // startCode[1]
        .U16(0xFFFF)                  // startCode[2]
        .U16((1u - 0x41u) & 0xFFFF)   // idDelta[0]: glyph 1
        .U16((1u - 0x845Bu) & 0xFFFF) // idDelta[1]: glyph 1
        .U16(1)                       // idDelta[2]
        .U16(0)                       // idRangeOffset[0]
        .U16(0)                       // idRangeOffset[1]
        .U16(0);                      // idRangeOffset[2]
    return format4;
}

// The 'cmap' of a test font: format 4 subtables for Unicode (0/3 and 3/1) mapping 'A' and U+845B
// to glyph 1, and the given format 14 subtable under 0/5 at subtableOffset (0: right after the
// format 4 subtable, as a sound table has it).
inline std::vector<uint8_t> TestCmap(const std::vector<uint8_t>& format14,
                                     uint32_t format14Offset = 0) {
    const TableBuilder format4 = TestFormat4();
    constexpr uint32_t headerSize = 4 + 3 * 8;
    const uint32_t format4Offset = headerSize;
    const uint32_t soundFormat14Offset = headerSize + format4.Size32();
    TableBuilder cmap;
    cmap.U16(0) // version
        .U16(3) // numTables
        .U16(0) // platformID: Unicode
        .U16(3) // encodingID: BMP
        .U32(format4Offset)
        .U16(0) // platformID: Unicode
        .U16(5) // encodingID: variation sequences
        .U32(format14Offset != 0 ? format14Offset : soundFormat14Offset)
        .U16(3) // platformID: Windows
        .U16(1) // encodingID: Unicode BMP
        .U32(format4Offset)
        .Append(format4)
        .Append(format14);
    return cmap.Bytes();
}

// The same mapping with a 0/5 encoding record repeated records times, every copy naming the
// format 14 subtable repeated, and after them one more naming the subtable last (at most 65,532
// copies, as numTables is 16-bit): a reader that looks for a sequence of last in every record
// in turn reads repeated again and again first.
inline std::vector<uint8_t> RepeatedRecordCmap(const std::vector<uint8_t>& repeated,
                                               const std::vector<uint8_t>& last, uint32_t records) {
    const TableBuilder format4 = TestFormat4();
    const uint32_t headerSize = 4 + (records + 3) * 8;
    const uint32_t format4Offset = headerSize;
    const uint32_t repeatedOffset = headerSize + format4.Size32();
    const auto lastOffset = static_cast<uint32_t>(repeatedOffset + repeated.size());
    TableBuilder cmap;
    cmap.U16(0)                            // version
        .U16(records + 3);                 // numTables
    cmap.U16(0).U16(3).U32(format4Offset); // Unicode BMP
    for (uint32_t i = 0; i < records; ++i) {
        cmap.U16(0).U16(5).U32(repeatedOffset); // variation sequences, again and again
    }
    cmap.U16(0).U16(5).U32(lastOffset);
    cmap.U16(3).U16(1).U32(format4Offset); // Windows, Unicode BMP
    cmap.Append(format4).Append(repeated).Append(last);
    return cmap.Bytes();
}

// The mapping without any format 14 subtable: format 4 under 0/3 and 3/1 only.
inline std::vector<uint8_t> PlainCmap() {
    const TableBuilder format4 = TestFormat4();
    constexpr uint32_t headerSize = 4 + 2 * 8;
    TableBuilder cmap;
    cmap.U16(0) // version
        .U16(2) // numTables
        .U16(0)
        .U16(3)
        .U32(headerSize) // Unicode BMP
        .U16(3)
        .U16(1)
        .U32(headerSize) // Windows, Unicode BMP
        .Append(format4);
    return cmap.Bytes();
}

// One variation selector record, 11 bytes.
struct SelectorRecord {
    uint32_t selector;
    uint32_t defaultUvsOffset;
    uint32_t nonDefaultUvsOffset;
};

// A format 14 subtable: its records, then the bytes that follow (the UVS tables, at the offsets
// the records name). numRecords is written as given, so it can claim more than there are.
inline std::vector<uint8_t> Format14(uint32_t numRecords,
                                     const std::vector<SelectorRecord>& records,
                                     const std::vector<uint8_t>& following = {}) {
    TableBuilder table;
    table
        .U16(14)                                                                 // format
        .U32(static_cast<uint32_t>(10 + 11 * records.size() + following.size())) // length
        .U32(numRecords); // numVarSelectorRecords
    for (const auto& record : records) {
        table.U24(record.selector).U32(record.defaultUvsOffset).U32(record.nonDefaultUvsOffset);
    }
    table.Append(following);
    return table.Bytes();
}

inline uint32_t TableChecksum(const std::vector<uint8_t>& table) {
    uint32_t sum = 0;
    for (size_t at = 0; at < table.size(); at += 4) {
        uint32_t word = 0;
        for (size_t i = 0; i < 4; ++i) {
            word = (word << 8) | (at + i < table.size() ? table[at + i] : 0u);
        }
        sum += word;
    }
    return sum;
}

inline std::vector<uint8_t> NameTable(const std::wstring& family) {
    const std::pair<uint16_t, std::wstring> names[] = {
        {1, family}, {2, L"Regular"}, {3, family + L" Regular"}, {4, family}, {6, family}};
    TableBuilder records;
    TableBuilder strings;
    for (const auto& [id, text] : names) {
        records
            .U16(3)                                      // platformID: Windows
            .U16(1)                                      // encodingID: Unicode BMP
            .U16(0x409)                                  // languageID: English (United States)
            .U16(id)                                     // nameID
            .U16(static_cast<uint32_t>(text.size() * 2)) // length
            .U16(strings.Size32());                      // offset
        for (wchar_t c : text) {
            strings.U16(static_cast<uint16_t>(c));
        }
    }
    TableBuilder table;
    table
        .U16(0)                                                // format
        .U16(static_cast<uint32_t>(std::size(names)))          // count
        .U16(6 + 12 * static_cast<uint32_t>(std::size(names))) // stringOffset
        .Append(records)
        .Append(strings);
    return table.Bytes();
}

// A whole font file named family, with cmap as its 'cmap' table.
inline std::vector<uint8_t> TestFont(const std::wstring& family, const std::vector<uint8_t>& cmap) {
    TableBuilder os2;
    os2.U16(4)     // version
        .U16(1000) // xAvgCharWidth
        .U16(400)  // usWeightClass
        .U16(5)    // usWidthClass
        .U16(0);   // fsType
    for (int i = 0; i < 10; ++i) {
        os2.U16(i == 8 ? 50 : i == 9 ? 300 : 500); // sub- and superscript, strikeout metrics
    }
    os2.U16(0); // sFamilyClass
    for (int i = 0; i < 10; ++i) {
        os2.U8(0); // panose
    }
    os2.U32(1)              // ulUnicodeRange1: Basic Latin
        .U32(0)             // ulUnicodeRange2
        .U32(0)             // ulUnicodeRange3
        .U32(0)             // ulUnicodeRange4
        .Tag("GLYW")        // achVendID
        .U16(0x40)          // fsSelection: regular
        .U16(0x41)          // usFirstCharIndex
        .U16(0x845B)        // usLastCharIndex
        .U16(880)           // sTypoAscender
        .U16(0x10000 - 120) // sTypoDescender
        .U16(0)             // sTypoLineGap
        .U16(880)           // usWinAscent
        .U16(120)           // usWinDescent
        .U32(0x00020001)    // ulCodePageRange1: Latin 1 and JIS/Japan
        .U32(0)             // ulCodePageRange2
        .U16(500)           // sxHeight
        .U16(700)           // sCapHeight
        .U16(0)             // usDefaultChar
        .U16(0x20)          // usBreakChar
        .U16(1);            // usMaxContext

    TableBuilder glyf; // glyph 0 is empty; glyph 1 a square
    glyf.U16(1)        // numberOfContours
        .U16(100)
        .U16(0)
        .U16(900)
        .U16(800) // xMin yMin xMax yMax
        .U16(3)   // endPtsOfContours[0]
        .U16(0)   // instructionLength
        .U8(1)
        .U8(1)
        .U8(1)
        .U8(1) // flags: on curve, 16-bit coordinates
        .U16(100)
        .U16(800)
        .U16(0)
        .U16(0x10000 - 800) // x deltas
        .U16(0)
        .U16(0)
        .U16(800)
        .U16(0)  // y deltas
        .U16(0); // padding to an even length
    TableBuilder loca;
    loca.U16(0).U16(0).U16(glyf.Size32() / 2);

    TableBuilder head;
    head.U32(0x00010000) // version
        .U32(0x00010000) // fontRevision
        .U32(0)          // checkSumAdjustment
        .U32(0x5F0F3CF5) // magicNumber
        .U16(0x000B)     // flags
        .U16(1000)       // unitsPerEm
        .U32(0)
        .U32(0) // created
        .U32(0)
        .U32(0) // modified
        .U16(0)
        .U16(0)
        .U16(1000)
        .U16(1000) // xMin yMin xMax yMax
        .U16(0)    // macStyle
        .U16(8)    // lowestRecPPEM
        .U16(2)    // fontDirectionHint
        .U16(0)    // indexToLocFormat: short
        .U16(0);   // glyphDataFormat
    TableBuilder hhea;
    hhea.U32(0x00010000)    // version
        .U16(880)           // ascender
        .U16(0x10000 - 120) // descender
        .U16(0)             // lineGap
        .U16(1000)          // advanceWidthMax
        .U16(0)
        .U16(0)    // minLeftSideBearing minRightSideBearing
        .U16(1000) // xMaxExtent
        .U16(1)
        .U16(0)
        .U16(0) // caretSlopeRise caretSlopeRun caretOffset
        .U16(0)
        .U16(0)
        .U16(0)
        .U16(0)  // reserved
        .U16(0)  // metricDataFormat
        .U16(2); // numberOfHMetrics
    TableBuilder hmtx;
    hmtx.U16(1000).U16(0).U16(1000).U16(100);
    TableBuilder maxp;
    maxp.U32(0x00010000) // version
        .U16(2)          // numGlyphs
        .U16(4)
        .U16(1) // maxPoints maxContours
        .U16(0)
        .U16(0) // maxCompositePoints maxCompositeContours
        .U16(2) // maxZones
        .U16(0)
        .U16(0)
        .U16(0)
        .U16(0)
        .U16(0)
        .U16(0)
        .U16(0)
        .U16(0); // the rest
    TableBuilder post;
    post.U32(0x00030000) // version 3: no glyph names
        .U32(0)          // italicAngle
        .U16(0x10000 - 100)
        .U16(50) // underlinePosition underlineThickness
        .U32(0)  // isFixedPitch
        .U32(0)
        .U32(0)
        .U32(0)
        .U32(0); // memory hints

    const std::vector<std::pair<const char*, std::vector<uint8_t>>> tables = {
        {"OS/2", os2.Bytes()},  {"cmap", cmap},         {"glyf", glyf.Bytes()},
        {"head", head.Bytes()}, {"hhea", hhea.Bytes()}, {"hmtx", hmtx.Bytes()},
        {"loca", loca.Bytes()}, {"maxp", maxp.Bytes()}, {"name", NameTable(family)},
        {"post", post.Bytes()},
    };
    const auto count = static_cast<uint32_t>(tables.size());
    TableBuilder file;
    file.U32(0x00010000)        // sfntVersion
        .U16(count)             // numTables
        .U16(128)               // searchRange: 16 * 8
        .U16(3)                 // entrySelector
        .U16(count * 16 - 128); // rangeShift
    uint32_t offset = 12 + 16 * count;
    for (const auto& [tag, bytes] : tables) {
        char letters[5] = {tag[0], tag[1], tag[2], tag[3], 0};
        file.Tag(*reinterpret_cast<const char(*)[5]>(letters))
            .U32(TableChecksum(bytes))
            .U32(offset)
            .U32(static_cast<uint32_t>(bytes.size()));
        offset += (static_cast<uint32_t>(bytes.size()) + 3u) & ~3u;
    }
    for (const auto& [tag, bytes] : tables) {
        file.Append(bytes);
        for (size_t pad = bytes.size(); pad % 4 != 0; ++pad) {
            file.U8(0);
        }
    }
    return file.Bytes();
}

} // namespace glyphwell::test
