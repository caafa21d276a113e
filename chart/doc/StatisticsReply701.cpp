/*
 * Turns the payload of reply 701 into samples, one vector of 64-bit counters each. ParseReply701
 * checks the sizes first, then copies words to slots and fills the slots that come from the caller
 * instead of the payload.
 */
#include "chart/doc/StatisticsReply701.h"

namespace chartdoc {

namespace {

// Does no bounds check; the caller keeps index below the payload's word count.
std::uint32_t Word(std::span<const std::uint8_t> bytes, std::size_t index)
{
    const std::uint8_t* p = bytes.data() + index * 4;
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

} // namespace

std::vector<Sample> ParseReply701(std::span<const std::uint8_t> payload, const Reply701Slots& slots)
{
    std::vector<Sample> out;
    const std::size_t n = slots.counterCount;
    const std::size_t words = payload.size() / 4;
    // Slots 4 to 11, and 82 and 83 on PCI Express, are written by fixed index, so n must cover
    // them. It also keeps the division below from meeting zero.
    if (words < 1 || n < 12 || (slots.pciExpress && n < 84))
        return out;
    const std::size_t count = Word(payload, 0);
    const std::size_t whole = (words - 1) / n;   // complete samples present
    // The announced count is capped by what is there: 30 words with n = 12 hold (30 - 1) / 12 = 2
    // samples.
    const std::size_t take = count < whole ? count : whole;
    out.reserve(take);
    for (std::size_t k = 0; k < take; ++k) {
        const std::size_t base = 1 + k * n;
        Sample s(n, 0);
        for (std::size_t slot = 1; slot < 4; ++slot)
            s[slot] = Word(payload, base + slot);
        // With counters 0 and 2 in use, word 4 goes to slot 4 and word 5 to slot 6; slot 5 stays
        // 0. Words from 12 on keep their own index.
        std::size_t next = 4;
        for (int c = 0; c < 8; ++c) {
            if (slots.usedCounters & (1u << c))
                s[4 + c] = Word(payload, base + next++);
        }
        for (std::size_t slot = 12; slot < n; ++slot)
            s[slot] = Word(payload, base + slot);
        s[0] = static_cast<std::uint32_t>(slots.timeBase);
        if (slots.pciExpress) {
            s[82] = static_cast<std::uint64_t>(static_cast<std::int64_t>(slots.pcieWord));
            s[83] = slots.linkDivider;
        }
        out.push_back(std::move(s));
    }
    return out;
}

} // namespace chartdoc
