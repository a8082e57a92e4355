// A growable byte string for the table's texts: NUL-terminated texts one after the other,
// addressed by byte offset; offset 0 is the empty text a filled pool starts with.
//
// Its own type rather than std::vector<char> for two things a load does tens of thousands of
// times or once per pool: appending a short text (one bounds check and one copy), and trimming
// the storage to the size (in place, without copying). A pool of a real file is large: its
// storage is then whole pages of its own (portable/LargeBlocks.h), which a trim gives back.
#pragma once

#include "portable/LargeBlocks.h"

#include <cstddef>
#include <cstring>
#include <string_view>
#include <utility>

namespace glyphwell {

class IvdTextPool {
public:
    IvdTextPool() = default;
    ~IvdTextPool() { large_blocks::Free(m_data, m_capacity); }
    IvdTextPool(const IvdTextPool&) = delete;
    IvdTextPool& operator=(const IvdTextPool&) = delete;
    IvdTextPool(IvdTextPool&& other) noexcept
        : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)),
          m_capacity(std::exchange(other.m_capacity, 0)) {}
    IvdTextPool& operator=(IvdTextPool&& other) noexcept {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
        return *this;
    }

    [[nodiscard]] const char* data() const noexcept { return m_data; }
    [[nodiscard]] std::size_t size() const noexcept { return m_size; }
    [[nodiscard]] std::size_t capacity() const noexcept { return m_capacity; }
    [[nodiscard]] bool empty() const noexcept { return m_size == 0; }
    [[nodiscard]] std::string_view View() const noexcept { return {m_data, m_size}; }

    // Empties the pool; the storage stays.
    void clear() noexcept { m_size = 0; }

    void reserve(std::size_t capacity) {
        if (capacity > m_capacity) {
            Reallocate(capacity);
        }
    }

    // Appends the text and a NUL byte.
    void Append(std::string_view text) {
        const std::size_t needed = text.size() + 1;
        if (m_capacity - m_size < needed) {
            Grow(needed);
        }
        CopyBytes(m_data + m_size, text.data(), text.size());
        m_data[m_size + text.size()] = '\0';
        m_size += needed;
    }

    // Trims the storage to the size; an empty pool gives its storage back.
    void shrink_to_fit() {
        if (m_size == 0) {
            large_blocks::Free(std::exchange(m_data, nullptr), m_capacity);
            m_capacity = 0;
        } else if (m_capacity != m_size) {
            Reallocate(m_size);
        }
    }

private:
    // The texts are mostly a few bytes long: two overlapping fixed-size copies, which compile to
    // plain moves, cost less than a call to memcpy. Neither reads nor writes outside the n bytes.
    static void CopyBytes(char* to, const char* from, std::size_t n) noexcept {
        if (n >= 8 && n <= 16) {
            std::memcpy(to, from, 8);
            std::memcpy(to + n - 8, from + n - 8, 8);
        } else if (n >= 4 && n < 8) {
            std::memcpy(to, from, 4);
            std::memcpy(to + n - 4, from + n - 4, 4);
        } else if (n < 4) {
            for (std::size_t i = 0; i < n; ++i) {
                to[i] = from[i];
            }
        } else {
            std::memcpy(to, from, n);
        }
    }

    void Grow(std::size_t needed) {
        const std::size_t doubled = m_capacity * 2;
        Reallocate(doubled > m_size + needed ? doubled : m_size + needed);
    }
    void Reallocate(std::size_t capacity) {
        m_data = static_cast<char*>(large_blocks::Resize(m_data, m_capacity, capacity,
                                                         m_size < capacity ? m_size : capacity));
        m_capacity = capacity;
    }

    char* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

} // namespace glyphwell
