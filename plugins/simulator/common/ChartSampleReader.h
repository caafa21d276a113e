#pragma once
// One reader of a recorded statistics chart file: the mapped file, where
// its sample count and its samples lie, and the 84 counter words the last
// replayed sample left. Sample j holds N values of 8 bytes (little-endian)
// of which the low 32 bits are a counter's value.

#include "platform/MappedFile.h"

#include <cstdint>
#include <string>

namespace sim {

class CChartSampleReader {
public:
    static constexpr int kCounterWords = 84;

    // Maps the file; false (and no file) when it cannot be read.
    bool Open(const std::string& path);
    void Close();
    // The sample count M is the u32 at countAt, sample 0 starts at
    // samplesAt; a count outside the file gives M = 0.
    void Locate(std::uint64_t countAt, std::uint64_t samplesAt);
    // Loads sample (index mod M) of N counters into the counter words;
    // without a file, with M = 0, with N above 84 or with a sample beyond
    // the file the counter words keep their values.
    bool ReadSample(std::uint32_t index, std::uint32_t counters) { return SumSamples(index, 1, counters); }
    // Loads the sums of samples first .. first + count - 1 (each index mod
    // M) of N counters, each held at 0xFFFFFFFF as a counter that has
    // reached its top stays there; what ReadSample refuses this refuses.
    bool SumSamples(std::uint64_t first, std::uint32_t count, std::uint32_t counters);
    // Counter k of sample (index mod M) of N counters in the file, 0 when
    // the file has none.
    std::uint32_t SampleCounter(std::uint32_t index, std::uint32_t counters, std::uint32_t k) const;

    std::uint32_t Counter(int k) const { return k >= 0 && k < kCounterWords ? counters_[k] : 0; }
    std::uint32_t SampleCount() const { return sampleCount_; }
    std::uint64_t SamplesAt() const { return samplesAt_; }
    bool HasChart() const { return file_.IsOpen(); }
    const std::uint8_t* Data() const { return file_.Data(); }
    std::uint64_t Size() const { return file_.Size(); }

private:
    std::uint32_t counters_[kCounterWords] = {};
    plat::MappedFile file_;
    std::uint64_t samplesAt_ = 0;
    std::uint32_t sampleCount_ = 0;
};

} // namespace sim
