// Finds a table in a font file: a plain sfnt (TrueType or CFF outlines) or one face of a TrueType
// Collection. Every offset and count read from the file is checked against its size.
//
// TrueType Collection header
//   +0   Tag       ttcTag                 'ttcf'
//   +4   uint16    majorVersion, +6 uint16 minorVersion (not checked)
//   +8   uint32    numFonts
//   +12  Offset32  tableDirectoryOffsets[numFonts]   from the file start
//
// Table directory (at the file start for a plain sfnt)
//   +0   uint32    sfntVersion            0x00010000, 'OTTO' or 'true'
//   +4   uint16    numTables
//   +6   uint16    searchRange, entrySelector, rangeShift (not used)
//   +12  TableRecord [numTables]          16 bytes each
//
// TableRecord: +0 Tag tableTag, +4 uint32 checksum (not checked), +8 Offset32 offset (from the
// file start), +12 uint32 length.
#pragma once

#include "variants/OpenTypeBytes.h"

#include <cstdint>

namespace glyphwell::opentype {

// The number of faces: numFonts of a collection, 1 for a plain sfnt, 0 when the bytes are
// neither (or the collection's offsets run past the end).
[[nodiscard]] std::uint32_t SfntFaceCount(Bytes file) noexcept;

// Sets table to the bytes of the table tagged tag (see Tag) of face faceIndex. False, with table
// empty, when the file or the face's directory cannot be read, faceIndex is out of range, there is
// no such table, or the table's offset and length run past the end of the file.
[[nodiscard]] bool FindSfntTable(Bytes file, std::uint32_t faceIndex, std::uint32_t tag,
                                 Bytes& table) noexcept;

} // namespace glyphwell::opentype
