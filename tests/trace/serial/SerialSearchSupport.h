#pragma once
// Serial search requests for tests, laid out as the search commands build
// them (W = 12 words of mask, then 12 of value, per pattern), and bit
// writing into records and pattern planes (least significant bit first).

#include "trace/serial/SerialSearchRequest.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace serialsearchtest {

inline constexpr std::uint32_t kWords = 12;
inline constexpr std::size_t kPatternBytes = 2 * 4 * kWords;

inline std::uint32_t TypeWord(std::uint32_t type, std::uint32_t mode, std::uint32_t direction)
{
    return type | mode << 25 | direction << 30;
}

// n bits of value at bit `at` of a byte array.
inline void PutBits(std::uint8_t* bytes, std::uint32_t at, std::uint32_t n, std::uint64_t value)
{
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t bit = at + i;
        if (value >> i & 1)
            bytes[bit / 8] |= static_cast<std::uint8_t>(1u << (bit % 8));
        else
            bytes[bit / 8] &= static_cast<std::uint8_t>(~(1u << (bit % 8)));
    }
}

struct Pattern {
    std::uint32_t type = 0;
    std::vector<std::uint8_t> mask = std::vector<std::uint8_t>(4 * kWords, 0);
    std::vector<std::uint8_t> value = std::vector<std::uint8_t>(4 * kWords, 0);

    explicit Pattern(std::uint32_t typeWord) : type(typeWord) {}
    // Asks for n bits of value at record bit `at`.
    Pattern& SetBits(std::uint32_t at, std::uint32_t n, std::uint64_t v)
    {
        PutBits(mask.data(), at, n, ~0ull);
        PutBits(value.data(), at, n, v);
        return *this;
    }
};

struct RequestBytes {
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(serialsearch::kHeadSize, 0);

    RequestBytes(std::uint32_t start, bool wrap, bool backward, std::uint32_t direction = 2)
    {
        Put32(serialsearch::kOffStart, start);
        Put32(serialsearch::kOffWrap, wrap ? 1 : 0);
        Put32(serialsearch::kOffBackward, backward ? 1 : 0);
        Put32(serialsearch::kOffDirection, direction);
    }
    void Put32(std::size_t at, std::uint32_t v) { std::memcpy(bytes.data() + at, &v, 4); }
    std::uint32_t Get32(std::size_t at) const
    {
        std::uint32_t v = 0;
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    }
    RequestBytes& Masks(std::uint32_t tlp, std::uint32_t dllp, std::uint32_t orderedSet, std::uint32_t linkEvent)
    {
        const std::uint32_t m[] = {tlp, dllp, orderedSet, linkEvent};
        for (int c = 0; c < 4; ++c)
            Put32(serialsearch::kOffCodeMasks + 4 * c, m[c]);
        return *this;
    }
    // Appends a pattern (its type word only while there are eight slots).
    RequestBytes& Add(const Pattern& p)
    {
        const std::uint32_t n = Get32(serialsearch::kOffPatternCount);
        if (n < serialsearch::kMaxPatterns)
            Put32(serialsearch::kOffTypeWords + 4 * n, p.type);
        Put32(serialsearch::kOffPatternCount, n + 1);
        bytes.insert(bytes.end(), p.mask.begin(), p.mask.end());
        bytes.insert(bytes.end(), p.value.begin(), p.value.end());
        return *this;
    }
};

} // namespace serialsearchtest
