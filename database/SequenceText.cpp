#include "database/SequenceText.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <span>
#include <utility>
#include <vector>

namespace glyphwell {

namespace {

void AppendCodePoint(WideString& text, std::uint32_t codePoint) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    WideChar digits[8];
    std::size_t count = 0;
    for (std::uint32_t value = codePoint; value != 0 || count < 4; value >>= 4) {
        digits[count++] = static_cast<WideChar>(kDigits[value & 0xF]);
    }
    text += GLYPHWELL_WIDE("U+");
    while (count > 0) {
        text += digits[--count];
    }
}

// Each byte becomes the UTF-16 unit of the same value: the file's bytes are never decoded.
void AppendWidened(WideString& text, std::string_view bytes) {
    for (const char byte : bytes) {
        text += static_cast<WideChar>(static_cast<unsigned char>(byte));
    }
}

// The pairs of one key, copied out of the table: every text in one buffer, each pair as two
// lengths after the previous pair's texts.
class CopiedPairs {
public:
    void Copy(const IvdSequenceTable& table, std::span<const IvdSequenceRecord> records) {
        std::size_t bytes = 0;
        for (const IvdSequenceRecord& record : records) {
            bytes += table.CollectionName(record).size() + table.SequenceId(record).size();
        }
        m_texts.reserve(bytes);
        m_pairs.reserve(records.size());
        for (const IvdSequenceRecord& record : records) {
            const std::string_view collection = table.CollectionName(record);
            const std::string_view sequenceId = table.SequenceId(record);
            m_pairs.push_back({m_texts.size(), collection.size(), sequenceId.size()});
            m_texts += collection;
            m_texts += sequenceId;
        }
    }

    [[nodiscard]] std::size_t Count() const noexcept { return m_pairs.size(); }
    [[nodiscard]] std::size_t TextBytes() const noexcept { return m_texts.size(); }
    [[nodiscard]] std::string_view Collection(std::size_t index) const noexcept {
        const Pair& pair = m_pairs[index];
        return std::string_view(m_texts).substr(pair.offset, pair.collectionLength);
    }
    [[nodiscard]] std::string_view SequenceId(std::size_t index) const noexcept {
        const Pair& pair = m_pairs[index];
        return std::string_view(m_texts).substr(pair.offset + pair.collectionLength,
                                                pair.sequenceIdLength);
    }
    [[nodiscard]] bool Equal(std::size_t left, std::size_t right) const noexcept {
        return Collection(left) == Collection(right) && SequenceId(left) == SequenceId(right);
    }
    [[nodiscard]] std::size_t Hash(std::size_t index) const noexcept {
        const std::size_t first = std::hash<std::string_view>{}(Collection(index));
        const std::size_t second = std::hash<std::string_view>{}(SequenceId(index));
        return first ^ (second + 0x9E3779B97F4A7C15ULL + (first << 6) + (first >> 2));
    }

private:
    struct Pair {
        std::size_t offset;
        std::size_t collectionLength;
        std::size_t sequenceIdLength;
    };
    std::string m_texts;
    std::vector<Pair> m_pairs;
};

// Marks each pair that an equal pair before it repeats: one look-up per pair in an open
// addressing table at most half full, so the work grows linearly with the pairs.
std::vector<bool> RepeatedPairs(const CopiedPairs& pairs) {
    const std::size_t count = pairs.Count();
    std::vector<bool> repeated(count, false);
    std::size_t slots = 1;
    while (slots < 2 * count) {
        slots *= 2;
    }
    constexpr std::size_t kEmpty = static_cast<std::size_t>(-1);
    std::vector<std::size_t> table(slots, kEmpty);
    for (std::size_t index = 0; index < count; ++index) {
        std::size_t slot = pairs.Hash(index) & (slots - 1);
        while (table[slot] != kEmpty && !pairs.Equal(table[slot], index)) {
            slot = (slot + 1) & (slots - 1);
        }
        if (table[slot] == kEmpty) {
            table[slot] = index;
        } else {
            repeated[index] = true;
        }
    }
    return repeated;
}

} // namespace

WideString FormatSequenceLabel(IvdSequenceKey key) {
    WideString label;
    AppendCodePoint(label, key.base);
    if (key.selector != 0) {
        label += GLYPHWELL_WIDE(' ');
        AppendCodePoint(label, key.selector);
    }
    return label;
}

WideString FormatSequenceDescription(IvdSequenceKey key, const IvdSequenceTable& table) {
    WideString description = GLYPHWELL_WIDE("Unicode: ") + FormatSequenceLabel(key);

    // Only the copy happens under the lock, so that a key of many records keeps the other
    // windows' refreshes waiting no longer than a copy takes.
    CopiedPairs pairs;
    {
        const SharedLockGuard guard(table.Lock());
        pairs.Copy(table, table.RecordsOfSequence(key));
    }
    const std::vector<bool> repeated = RepeatedPairs(pairs);
    // "\n" and ": " around each pair's texts.
    description.reserve(description.size() + pairs.TextBytes() + 3 * pairs.Count());
    for (std::size_t index = 0; index < pairs.Count(); ++index) {
        if (repeated[index]) {
            continue; // first seen wins
        }
        description += GLYPHWELL_WIDE('\n');
        AppendWidened(description, pairs.Collection(index));
        description += GLYPHWELL_WIDE(": ");
        AppendWidened(description, pairs.SequenceId(index));
    }
    return description;
}

} // namespace glyphwell
