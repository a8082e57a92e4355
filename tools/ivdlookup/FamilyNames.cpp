/*
 * Picks an English and a Japanese family name out of the bytes of a font's 'name' table and joins
 * them for display. Counts, offsets and lengths come from the font file, so each is tested against
 * the table's size before the bytes are read. A header or record array that does not fit gives
 * empty names, while a single bad record is only skipped.
 */
#include "tools/ivdlookup/FamilyNames.h"

#include "portable/Utf8.h"
#include "portable/WideString.h"

namespace glyphwell::tools {

namespace {

constexpr std::uint16_t kWindowsPlatform = 3;
constexpr std::uint16_t kUnicodeBmp = 1;
constexpr std::uint16_t kUnicodeFull = 10;
constexpr std::uint16_t kFamilyName = 1;
constexpr std::uint16_t kEnglishUnitedStates = 0x0409;
constexpr std::uint16_t kJapanese = 0x0411;
constexpr std::size_t kRecordSize = 12;

// Builds each unit from two bytes, high byte first. An odd last byte is dropped: five bytes give
// two units.
std::string Utf16BigEndianToUtf8(const std::uint8_t* at, std::size_t length) {
    WideString wide;
    wide.reserve(length / 2);
    for (std::size_t i = 0; i + 1 < length; i += 2) {
        wide.push_back(static_cast<WideChar>(opentype::ReadU16(at + i)));
    }
    return WideToUtf8(wide);
}

} // namespace

FamilyNames ReadFamilyNames(opentype::Bytes table) {
    FamilyNames names;
    if (!opentype::FitsAt(table, 0, 6)) {
        return names;
    }
    const std::uint16_t count = opentype::ReadU16(table.data() + 2);
    const std::size_t storage = opentype::ReadU16(table.data() + 4);
    if (!opentype::ArrayFitsAt(table, 6, count, kRecordSize)) {
        return names;
    }
    bool englishIsUnitedStates = false;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* record = table.data() + 6 + i * kRecordSize;
        const std::uint16_t platform = opentype::ReadU16(record);
        const std::uint16_t encoding = opentype::ReadU16(record + 2);
        const std::uint16_t language = opentype::ReadU16(record + 4);
        const std::uint16_t nameId = opentype::ReadU16(record + 6);
        const std::size_t length = opentype::ReadU16(record + 8);
        // Added as size_t, so two 16-bit values cannot wrap round and slip past the bounds test
        // below.
        const std::size_t offset = storage + opentype::ReadU16(record + 10);
        if (platform != kWindowsPlatform || nameId != kFamilyName ||
            (encoding != kUnicodeBmp && encoding != kUnicodeFull) ||
            !opentype::FitsAt(table, offset, length)) {
            continue;
        }
        // The low ten bits are the primary language, the rest the region: 0x0409 and 0x0809 both
        // give 0x09.
        const bool english = (language & 0x3FF) == 0x09;
        // The first Japanese name that is not empty is kept.
        if (language == kJapanese && names.japanese.empty()) {
            names.japanese = Utf16BigEndianToUtf8(table.data() + offset, length);
        } else if (english && (names.english.empty() ||
                               (language == kEnglishUnitedStates && !englishIsUnitedStates))) {
            names.english = Utf16BigEndianToUtf8(table.data() + offset, length);
            englishIsUnitedStates = language == kEnglishUnitedStates;
        }
    }
    return names;
}

// Equal names are shown once, and a missing one leaves no stray comma.
std::string FamilyNamesText(const FamilyNames& names) {
    if (names.english.empty() || names.english == names.japanese) {
        return names.japanese.empty() ? names.english : names.japanese;
    }
    return names.japanese.empty() ? names.english : names.english + ", " + names.japanese;
}

} // namespace glyphwell::tools
