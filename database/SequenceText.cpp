#include "database/SequenceText.h"

#include <algorithm>
#include <string>
#include <string_view>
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

    // Copied under the lock, joined after it is released.
    std::vector<std::pair<std::string, std::string>> pairs;
    {
        const SharedLockGuard guard(table.Lock());
        for (const IvdSequenceRecord& record : table.RecordsOfSequence(key)) {
            std::pair<std::string, std::string> pair(table.CollectionName(record),
                                                     table.SequenceId(record));
            // First seen wins; the pairs of one key are few.
            if (std::find(pairs.begin(), pairs.end(), pair) == pairs.end()) {
                pairs.push_back(std::move(pair));
            }
        }
    }
    for (const auto& [collection, sequenceId] : pairs) {
        description += GLYPHWELL_WIDE('\n');
        AppendWidened(description, collection);
        description += GLYPHWELL_WIDE(": ");
        AppendWidened(description, sequenceId);
    }
    return description;
}

} // namespace glyphwell
