/*
 * Turns a compressed 16-bit time tag into a count through step and base tables that are built
 * together on first use.
 */
#include "model/TimeTag.h"

void BuildTimeTagTables(TimeTagTables& tables)
{
    static constexpr int kExponent[16] = {0, 1, 2, 3, 4, 5, 6, 8, 10, 12, 14, 17, 20, 23, 27, 31};
    tables.step[0] = 1;
    tables.base[0] = 1;
    for (int r = 1; r < 16; ++r) {
        tables.step[r] = std::uint64_t(1) << kExponent[r];
        // A range starts where the 4096 steps of the one before it end: base[1] = 1 + 4096 * 1 =
        // 4097, base[2] = 4097 + 4096 * 2 = 12289.
        tables.base[r] = tables.base[r - 1] + 4096 * tables.step[r - 1];
    }
}

const TimeTagTables& GetTimeTagTables()
{
    static const TimeTagTables tables = [] {
        TimeTagTables t;
        BuildTimeTagTables(t);
        return t;
    }();
    return tables;
}

// Tag 0x1003 is r = 1, m = 3: 4097 + 3 * 2 + 1 = 4104, then times factor.
std::uint64_t DecodeTimeTag(std::uint16_t tag, std::uint64_t factor)
{
    const TimeTagTables& t = GetTimeTagTables();
    const unsigned r = tag >> 12;
    const std::uint64_t m = tag & 0xFFFu;
    // The half step in double precision, truncated: 0 for step 1.
    const auto half = static_cast<std::uint64_t>(static_cast<double>(t.step[r]) / 2.0);
    return (t.base[r] + m * t.step[r] + half) * factor;
}
