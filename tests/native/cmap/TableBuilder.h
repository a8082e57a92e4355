// Writes font tables field by field, big-endian, for tests: one call per field, e.g.
//   TableBuilder().U16(0) // version
//                 .U16(1) // numTables
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace glyphwell::test {

class TableBuilder {
public:
    TableBuilder& U8(std::uint32_t value) { return Put(value, 1); }
    TableBuilder& U16(std::uint32_t value) { return Put(value, 2); }
    TableBuilder& U24(std::uint32_t value) { return Put(value, 3); }
    TableBuilder& U32(std::uint32_t value) { return Put(value, 4); }
    TableBuilder& Tag(const char (&letters)[5]) {
        for (int i = 0; i < 4; ++i) {
            m_bytes.push_back(static_cast<std::uint8_t>(letters[i]));
        }
        return *this;
    }
    TableBuilder& Append(std::span<const std::uint8_t> bytes) {
        m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
        return *this;
    }
    TableBuilder& Append(const TableBuilder& other) { return Append(other.Bytes()); }
    // Overwrites a 32-bit field written earlier, for offsets known only later.
    TableBuilder& PatchU32(std::size_t at, std::uint32_t value) {
        for (std::size_t i = 0; i < 4; ++i) {
            m_bytes.at(at + i) = static_cast<std::uint8_t>(value >> (24 - 8 * i));
        }
        return *this;
    }

    [[nodiscard]] std::size_t Size() const noexcept { return m_bytes.size(); }
    [[nodiscard]] std::uint32_t Size32() const noexcept {
        return static_cast<std::uint32_t>(m_bytes.size());
    }
    [[nodiscard]] const std::vector<std::uint8_t>& Bytes() const noexcept { return m_bytes; }

private:
    TableBuilder& Put(std::uint32_t value, int bytes) {
        assert(bytes == 4 || value >> (8 * bytes) == 0);
        for (int i = bytes - 1; i >= 0; --i) {
            m_bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        }
        return *this;
    }

    std::vector<std::uint8_t> m_bytes;
};

// A copy in a block of exactly its size, so that the address sanitizer reports any read past the
// end (a vector's spare capacity would hide it).
class ExactBytes {
public:
    explicit ExactBytes(std::span<const std::uint8_t> bytes)
        : m_block(std::make_unique<std::uint8_t[]>(bytes.size())), m_size(bytes.size()) {
        std::copy(bytes.begin(), bytes.end(), m_block.get());
    }
    [[nodiscard]] std::span<const std::uint8_t> Span() const noexcept {
        return {m_block.get(), m_size};
    }

private:
    std::unique_ptr<std::uint8_t[]> m_block;
    std::size_t m_size;
};

} // namespace glyphwell::test
