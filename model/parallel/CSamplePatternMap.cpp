/*
 * Turns a 256-bit sample into bits of a pattern plane through a table fixed at construction. The
 * constructor fills target_ from the runs, checks the extra pairs and works out how many plane
 * bytes are needed. Apply then walks the sample bits upward once, writing each mapped bit and its
 * extra copies, and relies on those checks instead of testing every pattern index.
 */
#include "model/parallel/CSamplePatternMap.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Bits count from the lowest bit of each byte: bit 10 is bit 2 of byte 1.
bool Bit(std::span<const std::uint8_t> bytes, std::size_t bit)
{
    return (bytes[bit / 8] >> (bit % 8)) & 1u;
}

void SetBit(std::span<std::uint8_t> bytes, std::size_t bit, bool value)
{
    const auto mask = static_cast<std::uint8_t>(1u << (bit % 8));
    if (value)
        bytes[bit / 8] |= mask;
    else
        bytes[bit / 8] &= static_cast<std::uint8_t>(~mask);
}

} // namespace

CSamplePatternMap::CSamplePatternMap(std::initializer_list<Run> runs, std::initializer_list<Pair> extras)
    : extras_(extras)
{
    for (std::size_t b = 0; b < kSampleBits; ++b)
        target_[b] = static_cast<std::uint16_t>(b);
    for (const Run& run : runs) {
        if (run.firstSample < 128 || run.lastSample < run.firstSample || run.lastSample >= kSampleBits)
            throw std::invalid_argument("sample-to-pattern run outside sample bits 128-255");
        for (std::size_t b = run.firstSample; b <= run.lastSample; ++b)
            target_[b] = static_cast<std::uint16_t>(run.firstPattern + (b - run.firstSample));
    }
    // Equal sample bits pass this check, so one sample bit can feed several extra pattern bits.
    if (!std::is_sorted(extras_.begin(), extras_.end(),
                        [](const Pair& a, const Pair& b) { return a.first < b.first; }))
        throw std::invalid_argument("sample-to-pattern extra pairs out of order");
    // Starts at 127 because Apply copies the first 16 bytes whole; a highest target of 200 needs
    // 200 / 8 + 1 = 26 bytes.
    std::size_t highest = 127;
    for (std::size_t b = 0; b < kSampleBits; ++b)
        highest = std::max<std::size_t>(highest, target_[b]);
    for (const Pair& pair : extras_) {
        if (pair.first >= kSampleBits)
            throw std::invalid_argument("sample-to-pattern extra pair outside the sample");
        highest = std::max<std::size_t>(highest, pair.second);
    }
    patternBytes_ = highest / 8 + 1;
}

std::uint16_t CSamplePatternMap::Target(std::size_t sampleBit) const
{
    if (sampleBit >= kSampleBits)
        throw std::out_of_range("sample bit outside the 256-bit sample");
    return target_[sampleBit];
}

int CSamplePatternMap::Apply(std::span<const std::uint8_t> sample, std::span<std::uint8_t> pattern) const
{
    if (sample.size() < kSampleBytes)
        throw std::invalid_argument("trace sample shorter than 32 bytes");
    if (pattern.size() < patternBytes_)
        throw std::invalid_argument("pattern plane too short for the sample-to-pattern map");
    // One cursor is enough because the pairs are sorted and both loops below visit the sample bits
    // in rising order.
    auto cursor = extras_.begin();
    auto extrasOf = [&](std::size_t b) {
        for (; cursor != extras_.end() && cursor->first == b; ++cursor)
            SetBit(pattern, cursor->second, Bit(sample, b));
    };
    for (std::size_t k = 0; k < kSampleBytes / 2; ++k) {
        pattern[k] = sample[k];
        for (std::size_t j = 0; j < 8; ++j)
            extrasOf(8 * k + j);
    }
    for (std::size_t b = kSampleBits / 2; b < kSampleBits; ++b) {
        SetBit(pattern, target_[b], Bit(sample, b));
        extrasOf(b);
    }
    return static_cast<int>(cursor - extras_.begin());
}
