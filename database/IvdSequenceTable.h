// The registered variation sequences, sorted by key, with their collection names and identifiers.
//
// The caller holds Lock() as each operation says; a returned range or text stays valid only while
// the lock is held.
#pragma once

#include "database/IvdSequenceRecord.h"
#include "database/IvdTextPool.h"
#include "portable/ReaderWriterLock.h"
#include "portable/WideString.h"

#include <boost/container/flat_set.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace glyphwell {

class IvdSequenceTable {
public:
    using Records = boost::container::flat_multiset<IvdSequenceRecord, IvdSequenceRecordOrder,
                                                    IvdSequenceRecordArray>;

    IvdSequenceTable() = default;
    IvdSequenceTable(const IvdSequenceTable&) = delete;
    IvdSequenceTable& operator=(const IvdSequenceTable&) = delete;

    // Guards everything below; not re-entrant.
    [[nodiscard]] ReaderWriterLock& Lock() const noexcept { return m_lock; }

    // Exclusive lock. Replaces the content with the sequence file at path; throws
    // IvdInfoRecordsError, after which the table is empty and not loaded, and nothing else: running
    // out of memory is the error of a file that cannot be opened (kind 1).
    void Load(WideStringView path);
    // Exclusive lock. As Load, over the bytes of a file already in memory; path names it in errors.
    void LoadFromBytes(std::string_view bytes, WideStringView path);

    // Shared lock for all that follow.
    [[nodiscard]] bool IsLoaded() const noexcept { return m_loaded; }
    // How many loads began, failed ones included: anything built from the table is current only
    // while this is unchanged.
    [[nodiscard]] std::uint64_t LoadCount() const noexcept { return m_loads; }

    // The records of the base: selectors ascending, equal keys in file order. Does not throw and
    // does not allocate memory.
    [[nodiscard]] std::span<const IvdSequenceRecord>
    RecordsOfBase(std::uint32_t base) const noexcept;
    // The distinct selectors of the base, ascending; 0 first when a line gave the base alone.
    [[nodiscard]] std::u32string SelectorsOf(std::uint32_t base) const;
    // The records of exactly this key, in file order. Does not throw and does not allocate memory.
    [[nodiscard]] std::span<const IvdSequenceRecord>
    RecordsOfSequence(IvdSequenceKey key) const noexcept;

    // The record's texts, up to their first NUL byte.
    [[nodiscard]] std::string_view CollectionName(const IvdSequenceRecord& record) const noexcept;
    [[nodiscard]] std::string_view SequenceId(const IvdSequenceRecord& record) const noexcept;

    // The containers themselves, for checks of their order and capacity.
    [[nodiscard]] const Records& AllRecords() const noexcept { return m_records; }
    [[nodiscard]] const IvdTextPool& CollectionPool() const noexcept { return m_collectionPool; }
    [[nodiscard]] const IvdTextPool& SequenceIdPool() const noexcept { return m_sequenceIdPool; }

private:
    void BeginLoad() noexcept;
    // Empties the table and gives its storage back.
    void ReleaseStorage() noexcept;
    template <class Parse>
    void LoadWith(WideStringView path, Parse parse);
    void FinishLoad(IvdSequenceRecordArray&& parsed);
    [[nodiscard]] std::span<const IvdSequenceRecord> RecordSpan() const noexcept;

    mutable ReaderWriterLock m_lock;
    Records m_records;
    IvdTextPool m_collectionPool;
    IvdTextPool m_sequenceIdPool;
    bool m_loaded = false;
    std::uint64_t m_loads = 0;
};

// The one table of the process, shared by every window, from the DLL's load to its unload.
[[nodiscard]] IvdSequenceTable& ProcessSequenceTable() noexcept;

} // namespace glyphwell
