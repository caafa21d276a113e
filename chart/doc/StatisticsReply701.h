#pragma once
// Reply 701, the statistics counters: N, then N samples of n little-endian
// 32-bit words. Each word becomes the low half of its counter. Slots 4-11
// take the used counters' words packed in page order; slot 0 is the board's
// time base; on PCI Express slots 82 and 83 come from the board record and
// the sub-setup. A partial last sample is dropped; no word outside the
// payload is read.
#include "chart/doc/CStatisticsSamples.h"

#include <cstdint>
#include <span>
#include <vector>

namespace chartdoc {

struct Reply701Slots {
    std::uint32_t counterCount = 0;   // n
    std::uint8_t usedCounters = 0;    // bit k: page counter k in use
    std::int32_t timeBase = 0;        // slot 0
    bool pciExpress = false;
    std::int32_t pcieWord = 0;        // slot 82, sign-extended
    std::uint64_t linkDivider = 1;    // slot 83
};

std::vector<Sample> ParseReply701(std::span<const std::uint8_t> payload, const Reply701Slots& slots);

} // namespace chartdoc
