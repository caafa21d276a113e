#pragma once
// Compressed 16-bit time tags: bits 15-12 a range r, bits 11-0 a count m;
// the tag stands for base[r] + m * step[r] + step[r] / 2 units.

#include <array>
#include <cstdint>

struct TimeTagTables {
    std::array<std::uint64_t, 16> step{};
    std::array<std::uint64_t, 16> base{};
};

// Fills the two tables from the exponent row 0 1 2 3 4 5 6 8 10 12 14 17 20 23 27 31.
void BuildTimeTagTables(TimeTagTables& tables);
// The program's tables, built once (thread-safe) on first use.
const TimeTagTables& GetTimeTagTables();
// The tag's count times factor; the tag 0 gives the factor itself.
std::uint64_t DecodeTimeTag(std::uint16_t tag, std::uint64_t factor);
