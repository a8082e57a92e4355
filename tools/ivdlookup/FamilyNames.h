// The family names a face gives itself in its 'name' table: the Win32 family name (name 1, the
// one Windows lists the font under and the properties offer) in English and in Japanese, from
// the Windows platform's UTF-16 strings. `fonts` names each face by them.
//
// 'name' table
//   +0 uint16 version, +2 uint16 count, +4 Offset16 storageOffset (from the table start)
//   +6 NameRecord [count], 12 bytes each: platformID, encodingID, languageID, nameID, length,
//      stringOffset (from the storage), all uint16
#pragma once

#include "variants/OpenTypeBytes.h"

#include <string>

namespace glyphwell::tools {

struct FamilyNames {
    std::string english;  // language 0x0409 (or another English); empty when there is none
    std::string japanese; // language 0x0411; empty when there is none
};

// From the bytes of a 'name' table; empty names when it cannot be read.
[[nodiscard]] FamilyNames ReadFamilyNames(opentype::Bytes nameTable);

// "IPAmjMincho, IPAmj明朝": the names that differ, English first; empty when there are none.
[[nodiscard]] std::string FamilyNamesText(const FamilyNames& names);

} // namespace glyphwell::tools
