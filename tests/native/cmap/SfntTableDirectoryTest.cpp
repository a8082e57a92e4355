// Finding a table by tag in a plain sfnt and in a face of a TrueType Collection.
#include "TableBuilder.h"
#include "variants/SfntTableDirectory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace glyphwell::test {
namespace {

using opentype::Bytes;
using opentype::FindSfntTable;
using opentype::SfntFaceCount;
using opentype::Tag;

std::string TextOf(Bytes bytes) {
    return {bytes.begin(), bytes.end()};
}

// A table directory at directoryStart with two tables, 'cmap' and 'name', whose bytes follow it.
TableBuilder Directory(std::uint32_t directoryStart, const char (&cmap)[5],
                       std::uint32_t sfntVersion = 0x00010000) {
    const std::uint32_t tables = directoryStart + 12 + 2 * 16;
    return TableBuilder()
        .U32(sfntVersion) // sfntVersion
        .U16(2)           // numTables
        .U16(32)          // searchRange
        .U16(1)           // entrySelector
        .U16(0)           // rangeShift
        .Tag(cmap)        // tableTag
        .U32(0)           // checksum
        .U32(tables)      // offset
        .U32(4)           // length
        .Tag("name")      // tableTag
        .U32(0)           // checksum
        .U32(tables + 4)  // offset
        .U32(3)           // length
        .Append(std::vector<std::uint8_t>{'C', 'M', 'A', 'P', 'N', 'A', 'M'});
}

TEST(SfntTableDirectory, PlainFontsOfEachVersion) {
    for (std::uint32_t version : {0x00010000u, Tag("OTTO"), Tag("true")}) {
        SCOPED_TRACE(version);
        const TableBuilder file = Directory(0, "cmap", version);
        EXPECT_EQ(SfntFaceCount(file.Bytes()), 1u);
        Bytes table;
        ASSERT_TRUE(FindSfntTable(file.Bytes(), 0, Tag("cmap"), table));
        EXPECT_EQ(TextOf(table), "CMAP");
        ASSERT_TRUE(FindSfntTable(file.Bytes(), 0, Tag("name"), table));
        EXPECT_EQ(TextOf(table), "NAM");
        EXPECT_FALSE(FindSfntTable(file.Bytes(), 1, Tag("cmap"), table));
        EXPECT_FALSE(FindSfntTable(file.Bytes(), 0, Tag("glyf"), table));
        EXPECT_TRUE(table.empty());
    }
}

// The tag is compared as the directory stores it, first letter in the high byte.
TEST(SfntTableDirectory, TagByteOrder) {
    const TableBuilder file = Directory(0, "pamc");
    Bytes table;
    EXPECT_FALSE(FindSfntTable(file.Bytes(), 0, Tag("cmap"), table));
    EXPECT_TRUE(FindSfntTable(file.Bytes(), 0, 0x70616D63, table));
    EXPECT_EQ(Tag("cmap"), 0x636D6170u);
}

TEST(SfntTableDirectory, FacesOfACollection) {
    // Header 12 bytes + two offsets: the first directory at 20; each directory with its tables
    // takes 51 bytes.
    const TableBuilder collection = TableBuilder()
                                        .Tag("ttcf") // ttcTag
                                        .U16(1)      // majorVersion
                                        .U16(0)      // minorVersion
                                        .U32(2)      // numFonts
                                        .U32(71)     // tableDirectoryOffsets[0]: the second face
                                        .U32(20)     // tableDirectoryOffsets[1]
                                        .Append(Directory(20, "cmap", Tag("OTTO")))
                                        .Append(Directory(71, "CMAP"));
    EXPECT_EQ(SfntFaceCount(collection.Bytes()), 2u);
    Bytes table;
    ASSERT_TRUE(FindSfntTable(collection.Bytes(), 1, Tag("cmap"), table));
    EXPECT_EQ(table.data(), collection.Bytes().data() + 20 + 44);
    EXPECT_FALSE(FindSfntTable(collection.Bytes(), 0, Tag("cmap"), table));
    EXPECT_TRUE(FindSfntTable(collection.Bytes(), 0, Tag("CMAP"), table));
    EXPECT_EQ(table.data(), collection.Bytes().data() + 71 + 44);
    EXPECT_FALSE(FindSfntTable(collection.Bytes(), 2, Tag("cmap"), table));
}

TEST(SfntTableDirectory, MalformedFiles) {
    struct Row {
        const char* name;
        TableBuilder file;
        std::uint32_t faces;
    };
    const Row rows[] = {
        {"zero bytes", TableBuilder(), 0},
        {"unknown version", Directory(0, "cmap", Tag("wOFF")), 0},
        {"directory cut", TableBuilder().U32(0x00010000).U16(1), 0},
        {"table records past end",
         TableBuilder()
             .U32(0x00010000) // sfntVersion
             .U16(2)          // numTables: one is there
             .U16(0)          // searchRange
             .U16(0)          // entrySelector
             .U16(0)          // rangeShift
             .Tag("cmap")     // tableTag
             .U32(0)          // checksum
             .U32(0)          // offset
             .U32(4),         // length
         1},
        {"table past end",
         TableBuilder()
             .U32(0x00010000) // sfntVersion
             .U16(1)          // numTables
             .U16(0)          // searchRange
             .U16(0)          // entrySelector
             .U16(0)          // rangeShift
             .Tag("cmap")     // tableTag
             .U32(0)          // checksum
             .U32(20)         // offset
             .U32(0xFFFFFFF0) // length: offset + length wraps in 32 bits
             .U32(0),
         1},
        {"collection header cut", TableBuilder().Tag("ttcf").U16(1).U16(0).U16(0), 0},
        // 0x40000001 * 4 is 2^32 + 4.
        {"collection offsets overflow",
         TableBuilder()
             .Tag("ttcf")     // ttcTag
             .U16(1)          // majorVersion
             .U16(0)          // minorVersion
             .U32(0x40000001) // numFonts
             .U32(16)         // tableDirectoryOffsets[0]
             .Append(Directory(16, "cmap")),
         0},
        {"collection directory past end",
         TableBuilder()
             .Tag("ttcf")      // ttcTag
             .U16(1)           // majorVersion
             .U16(0)           // minorVersion
             .U32(1)           // numFonts
             .U32(0xFFFFFFFF), // tableDirectoryOffsets[0]
         1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ExactBytes file(row.file.Bytes());
        EXPECT_EQ(SfntFaceCount(file.Span()), row.faces);
        Bytes table;
        EXPECT_FALSE(FindSfntTable(file.Span(), 0, Tag("cmap"), table));
        EXPECT_TRUE(table.empty());
    }
}

} // namespace
} // namespace glyphwell::test
