#include "database/IvdSequenceTable.h"

#include "database/IvdInfoRecordsError.h"
#include "database/SequenceFileParser.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace glyphwell {

namespace {

std::string_view PoolText(const IvdTextPool& pool, std::uint64_t offset) noexcept {
    if (offset >= pool.size()) {
        return {};
    }
    const char* begin = pool.data() + offset;
    const auto length = static_cast<std::size_t>(pool.size() - offset);
    const auto* nul = static_cast<const char*>(std::memchr(begin, '\0', length));
    return std::string_view(begin, nul != nullptr ? static_cast<std::size_t>(nul - begin) : length);
}

} // namespace

void IvdSequenceTable::BeginLoad() noexcept {
    // Emptied before the file is opened, so that any failure leaves an empty table. The storage
    // stays for the parse to refill: a reload never holds the old table beside the new one, and
    // the same file again writes into pages already there instead of new ones to be zeroed.
    ++m_loads;
    m_loaded = false;
    m_records.clear();
    m_collectionPool.clear();
    m_sequenceIdPool.clear();
}

void IvdSequenceTable::FinishLoad(IvdSequenceRecordArray&& parsed) {
    try {
        // The parser sorts stably, which is the order of inserting each record at the upper bound
        // of its key, so the array is taken over as it stands.
        m_records.adopt_sequence(boost::container::ordered_range, std::move(parsed));
        m_records.shrink_to_fit();
        m_collectionPool.shrink_to_fit();
        m_sequenceIdPool.shrink_to_fit();
    } catch (...) {
        m_records.clear();
        throw;
    }
    m_loaded = true;
}

void IvdSequenceTable::ReleaseStorage() noexcept {
    m_loaded = false;
    m_records.clear();
    m_records.shrink_to_fit();
    m_collectionPool.clear();
    m_collectionPool.shrink_to_fit();
    m_sequenceIdPool.clear();
    m_sequenceIdPool.shrink_to_fit();
}

template <class Parse>
void IvdSequenceTable::LoadWith(WideStringView path, Parse parse) {
    BeginLoad();
    try {
        IvdSequenceRecordArray parsed = m_records.extract_sequence();
        parse(parsed);
        FinishLoad(std::move(parsed));
    } catch (const IvdInfoRecordsError&) {
        ReleaseStorage(); // what a failed load read is no table: its storage goes back
        throw;
    } catch (...) {
        // A file too large for memory: what was read so far is given back, and the user sees
        // the error of a file that could not be read, like every other load that fails. No
        // other exception may leave a load, since its callers stand at the host's boundary.
        ReleaseStorage();
        throw IvdInfoRecordsError(IvdInfoRecordsError::kOpenFailed,
                                  IvdInfoRecordsError::kOpenFailedText, path);
    }
}

void IvdSequenceTable::Load(WideStringView path) {
    LoadWith(path, [this, path](IvdSequenceRecordArray& parsed) {
        ParseSequenceFile(path, parsed, m_collectionPool, m_sequenceIdPool);
    });
}

void IvdSequenceTable::LoadFromBytes(std::string_view bytes, WideStringView path) {
    LoadWith(path, [this, bytes, path](IvdSequenceRecordArray& parsed) {
        ParseSequenceBytes(bytes, path, parsed, m_collectionPool, m_sequenceIdPool);
    });
}

std::span<const IvdSequenceRecord> IvdSequenceTable::RecordSpan() const noexcept {
    if (m_records.empty()) {
        return {};
    }
    return std::span<const IvdSequenceRecord>(&*m_records.begin(), m_records.size());
}

std::span<const IvdSequenceRecord>
IvdSequenceTable::RecordsOfBase(std::uint32_t base) const noexcept {
    const auto all = RecordSpan();
    const auto first = std::partition_point(
        all.begin(), all.end(), [base](const IvdSequenceRecord& r) { return r.key.base < base; });
    const auto last = std::partition_point(
        first, all.end(), [base](const IvdSequenceRecord& r) { return r.key.base == base; });
    return all.subspan(static_cast<std::size_t>(first - all.begin()),
                       static_cast<std::size_t>(last - first));
}

std::u32string IvdSequenceTable::SelectorsOf(std::uint32_t base) const {
    std::u32string selectors;
    for (const IvdSequenceRecord& record : RecordsOfBase(base)) {
        // The range is sorted by selector, so a repeat can only follow its equal.
        const auto selector = static_cast<char32_t>(record.key.selector);
        if (selectors.empty() || selectors.back() != selector) {
            selectors.push_back(selector);
        }
    }
    return selectors;
}

std::span<const IvdSequenceRecord>
IvdSequenceTable::RecordsOfSequence(IvdSequenceKey key) const noexcept {
    const auto all = RecordSpan();
    const auto first = std::partition_point(
        all.begin(), all.end(), [key](const IvdSequenceRecord& r) { return r.key < key; });
    const auto last = std::partition_point(
        first, all.end(), [key](const IvdSequenceRecord& r) { return r.key == key; });
    return all.subspan(static_cast<std::size_t>(first - all.begin()),
                       static_cast<std::size_t>(last - first));
}

std::string_view IvdSequenceTable::CollectionName(const IvdSequenceRecord& record) const noexcept {
    return PoolText(m_collectionPool, record.collectionOffset);
}

std::string_view IvdSequenceTable::SequenceId(const IvdSequenceRecord& record) const noexcept {
    return PoolText(m_sequenceIdPool, record.sequenceIdOffset);
}

IvdSequenceTable& ProcessSequenceTable() noexcept {
    static IvdSequenceTable table;
    return table;
}

} // namespace glyphwell
