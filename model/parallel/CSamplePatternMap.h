#pragma once
// The map from a 256-bit trace sample to the bits of a trigger pattern plane,
// as the trace view uses it to turn the sample under the cursor into a search
// pattern. Sample bits 0-127 keep their place; every sample bit b from 128 on
// goes to pattern bit Target(b); a few sample bits go to further pattern
// bits as well (the extra pairs, in sample-bit order).

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <utility>
#include <vector>

class CSamplePatternMap {
public:
    static constexpr std::size_t kSampleBits = 256;
    static constexpr std::size_t kSampleBytes = kSampleBits / 8;

    struct Run {
        std::uint16_t firstSample;
        std::uint16_t lastSample;
        std::uint16_t firstPattern;
    };
    using Pair = std::pair<std::uint16_t, std::uint16_t>;   // sample bit, pattern bit

    // Runs cover sample bits 128-255; bits that no run names keep their place.
    // Throws std::invalid_argument for a run outside 128-255 or extra pairs
    // out of sample-bit order.
    CSamplePatternMap(std::initializer_list<Run> runs, std::initializer_list<Pair> extras);

    // Pattern bit of sample bit b; b must be below 256 (checked: std::out_of_range).
    std::uint16_t Target(std::size_t sampleBit) const;
    // Bytes a pattern plane must hold for every write of the map.
    std::size_t PatternBytesNeeded() const { return patternBytes_; }

    // Writes the sample's bits into the pattern plane; bits that the map does
    // not name keep their value, and where two sample bits name one pattern
    // bit the later write wins. Returns the number of extra pairs used.
    // A sample shorter than 32 bytes or a plane shorter than
    // PatternBytesNeeded() raises std::invalid_argument and writes nothing.
    int Apply(std::span<const std::uint8_t> sample, std::span<std::uint8_t> pattern) const;

private:
    std::uint16_t target_[kSampleBits];
    std::vector<Pair> extras_;
    std::size_t patternBytes_ = kSampleBytes / 2;
};
