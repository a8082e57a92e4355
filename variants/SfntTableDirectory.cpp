/*
 * Walks a font file from its opening tag to the bytes of one table: the tag tells a collection
 * from a plain sfnt, the face index selects a table directory, and its records are searched in
 * order. The small header and record classes only read fields at fixed distances from a pointer
 * and check nothing, so the range must be tested with FitsAt or ArrayAt first. Nothing is kept
 * between calls.
 */
#include "variants/SfntTableDirectory.h"

#include <cstddef>

namespace glyphwell::opentype {
namespace {

constexpr std::uint32_t kCollectionTag = Tag("ttcf");
constexpr std::uint32_t kTrueTypeVersion = 0x00010000;
constexpr std::uint32_t kCffVersion = Tag("OTTO");
constexpr std::uint32_t kAppleTrueTypeVersion = Tag("true");

// +0 ttcTag, +4 versions, +8 numFonts; the directory offsets follow, 4 bytes each.
class CollectionHeader {
public:
    static constexpr std::size_t kSize = 12;
    explicit CollectionHeader(const std::uint8_t* bytes) noexcept : m_bytes(bytes) {}

    [[nodiscard]] std::uint32_t NumFonts() const noexcept { return ReadU32(m_bytes + 8); }

private:
    const std::uint8_t* m_bytes;
};

class DirectoryOffset {
public:
    static constexpr std::size_t kSize = 4;
    explicit DirectoryOffset(const std::uint8_t* bytes) noexcept : m_bytes(bytes) {}

    [[nodiscard]] std::uint32_t Offset() const noexcept { return ReadU32(m_bytes); }

private:
    const std::uint8_t* m_bytes;
};

class TableDirectoryHeader {
public:
    static constexpr std::size_t kSize = 12;
    explicit TableDirectoryHeader(const std::uint8_t* bytes) noexcept : m_bytes(bytes) {}

    [[nodiscard]] std::uint32_t SfntVersion() const noexcept { return ReadU32(m_bytes + 0); }
    [[nodiscard]] std::uint16_t NumTables() const noexcept { return ReadU16(m_bytes + 4); }

private:
    const std::uint8_t* m_bytes;
};
// The last three uint16 fields have no accessor; they start at +6 and end the header at byte 12.
static_assert(6 + 3 * 2 == TableDirectoryHeader::kSize);

class TableRecord {
public:
    static constexpr std::size_t kSize = 16;
    explicit TableRecord(const std::uint8_t* bytes) noexcept : m_bytes(bytes) {}

    [[nodiscard]] std::uint32_t TableTag() const noexcept { return ReadU32(m_bytes + 0); }
    [[nodiscard]] std::uint32_t Offset() const noexcept { return ReadU32(m_bytes + 8); }
    [[nodiscard]] std::uint32_t Length() const noexcept { return ReadU32(m_bytes + 12); }

private:
    const std::uint8_t* m_bytes;
};
static_assert(12 + 4 == TableRecord::kSize);

[[nodiscard]] bool IsCollection(Bytes file) noexcept {
    // The size test has to come first, as ReadU32 takes four bytes without looking at the length.
    return FitsAt(file, 0, 4) && ReadU32(file.data()) == kCollectionTag;
}

// The collection's array of directory offsets, or false when it runs past the end.
[[nodiscard]] bool CollectionOffsets(Bytes file, RecordArray<DirectoryOffset>& offsets) noexcept {
    if (!FitsAt(file, 0, CollectionHeader::kSize)) {
        return false;
    }
    const CollectionHeader header(file.data());
    // The count comes from the file, so the array is bounded here: 3 fonts need bytes 12 to 23.
    return ArrayAt(file, CollectionHeader::kSize, header.NumFonts(), offsets);
}

[[nodiscard]] bool IsSfntVersion(std::uint32_t version) noexcept {
    return version == kTrueTypeVersion || version == kCffVersion ||
           version == kAppleTrueTypeVersion;
}

// Where the table directory of the face starts, or false.
[[nodiscard]] bool DirectoryStart(Bytes file, std::uint32_t faceIndex,
                                  std::size_t& start) noexcept {
    if (!IsCollection(file)) {
        start = 0;
        // A plain sfnt has a single face, so any index but 0 fails.
        return faceIndex == 0;
    }
    RecordArray<DirectoryOffset> offsets;
    if (!CollectionOffsets(file, offsets) || faceIndex >= offsets.Count()) {
        return false;
    }
    // This offset is still unchecked file data; FindSfntTable tests it before reading a header
    // there.
    start = offsets[faceIndex].Offset();
    return true;
}

} // namespace

std::uint32_t SfntFaceCount(Bytes file) noexcept {
    if (IsCollection(file)) {
        RecordArray<DirectoryOffset> offsets;
        return CollectionOffsets(file, offsets) ? offsets.Count() : 0;
    }
    // Only the header is examined, so a count of 1 does not promise that the table records fit.
    return FitsAt(file, 0, TableDirectoryHeader::kSize) &&
                   IsSfntVersion(TableDirectoryHeader(file.data()).SfntVersion())
               ? 1
               : 0;
}

bool FindSfntTable(Bytes file, std::uint32_t faceIndex, std::uint32_t tag, Bytes& table) noexcept {
    // Cleared before anything can fail, so that every false return leaves it empty.
    table = {};
    std::size_t start = 0;
    if (!DirectoryStart(file, faceIndex, start) ||
        !FitsAt(file, start, TableDirectoryHeader::kSize)) {
        return false;
    }
    const TableDirectoryHeader header(file.data() + start);
    RecordArray<TableRecord> records;
    // start + kSize lies inside the file (checked above), so the sum cannot overflow.
    if (!IsSfntVersion(header.SfntVersion()) ||
        !ArrayAt(file, start + TableDirectoryHeader::kSize, header.NumTables(), records)) {
        return false;
    }
    // A linear search, which does not rely on the records being sorted by tag. The first match
    // decides: if its range does not fit, a later record with the same tag is not tried.
    for (std::uint32_t index = 0; index < records.Count(); ++index) {
        const TableRecord record = records[index];
        if (record.TableTag() != tag) {
            continue;
        }
        if (!FitsAt(file, record.Offset(), record.Length())) {
            return false;
        }
        // Offsets count from the file start even inside a collection: offset 256 with length 32
        // gives bytes 256 to 287 of the file.
        table = file.subspan(record.Offset(), record.Length());
        return true;
    }
    return false;
}

} // namespace glyphwell::opentype
