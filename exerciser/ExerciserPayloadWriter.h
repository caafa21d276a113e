#pragma once
// Builds a command payload field by field, little-endian; u64 fields are
// two u32 words, low word first.

#include <cstdint>
#include <string_view>
#include <vector>

namespace exer {

class CPayloadWriter {
public:
    explicit CPayloadWriter(std::size_t reserve = 64) { m_bytes.reserve(reserve); }
    CPayloadWriter& U8(std::uint32_t v) {
        m_bytes.push_back(static_cast<std::uint8_t>(v));
        return *this;
    }
    CPayloadWriter& U32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) m_bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        return *this;
    }
    CPayloadWriter& U64(std::uint64_t v) {
        U32(static_cast<std::uint32_t>(v));
        return U32(static_cast<std::uint32_t>(v >> 32));
    }
    // A text NUL-terminated in a field of width bytes, the rest zero; the
    // caller has checked that it fits.
    CPayloadWriter& Text(std::string_view text, std::size_t width) {
        const std::size_t n = text.size() < width ? text.size() : width - 1;
        m_bytes.insert(m_bytes.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
        m_bytes.insert(m_bytes.end(), width - n, 0);
        return *this;
    }
    CPayloadWriter& Zeros(std::size_t n) {
        m_bytes.insert(m_bytes.end(), n, 0);
        return *this;
    }
    std::vector<std::uint8_t>&& Take() { return std::move(m_bytes); }

private:
    std::vector<std::uint8_t> m_bytes;
};

} // namespace exer
