#pragma once
// Pattern blocks for trace searches, laid out as the search dialogs build
// them (the bus models must be registered, qbtest::RegisterBusModels).

#include "model/CModelDefinition.h"
#include "model/ModelRegistry.h"
#include "trace/CTraceSearch.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace tracetest {

// One 64-bit word of a pattern's planes.
struct PatternWord {
    int k = 0;
    std::uint64_t mask = 0;
    std::uint64_t lo = 0;
    std::uint64_t hi = 0;
    std::uint64_t negate = 0;
};

// A pattern block as the search dialogs build it: the head, then each
// pattern's planes (mask, low, high, compare flag, unused).
struct PatternBlock {
    std::uint32_t words = 0;
    std::uint32_t planes = 0;
    std::vector<std::uint8_t> bytes;

    PatternBlock(std::uint32_t start, bool wrap, bool backward)
    {
        const CModelDefinition* model = model::GetModelDefinition(0);
        words = static_cast<std::uint32_t>(model->GetSampleWordCount());
        planes = static_cast<std::uint32_t>(model->GetPatternPlaneCount());
        bytes.assign(CTraceSearch::kHeadSize, 0);
        Put32(0, start);
        Put32(4, wrap ? 1 : 0);
        Put32(8, backward ? 1 : 0);
    }
    void Put32(std::size_t at, std::uint32_t v) { std::memcpy(bytes.data() + at, &v, 4); }
    void Add(const std::vector<PatternWord>& pattern)
    {
        const std::size_t base = bytes.size();
        bytes.resize(base + 4ull * words * planes, 0);
        for (const PatternWord& w : pattern) {
            const std::uint64_t values[] = {w.mask, w.lo, w.hi, w.negate};
            for (std::uint32_t p = 0; p < 4; ++p)
                std::memcpy(bytes.data() + base + 4ull * words * p + 8 * w.k, &values[p], 8);
        }
        std::uint32_t n = 0;
        std::memcpy(&n, bytes.data() + CTraceSearch::kOffPatternCount, 4);
        Put32(CTraceSearch::kOffPatternCount, n + 1);
    }
};

} // namespace tracetest
