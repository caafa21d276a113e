#pragma once
// The simulated counter hardware of the 25x board: 84 counter words that a
// recorded statistics chart file fills, one sample per tick.

#include "plugins/simulator/ModuleContainer.h"

#include "platform/MappedFile.h"

#include <cstdint>
#include <string>

namespace sim {

class CStatisticsHW : public CModuleData {
public:
    static constexpr int kCounterWords = 84;

    // "PCI/PciXfer.sch" and so on; empty outside the table.
    static std::string ChartFileName(std::uint32_t busMode, std::uint32_t chartKind);
    static std::uint32_t DataOffset(std::uint32_t busMode) { return busMode == 2 ? 794 : 702; }

    // Opens the chart file of bus mode and chart kind below folder and reads
    // its sample count; false (and no file) when it cannot.
    bool OpenChart(const std::string& folder, std::uint32_t busMode, std::uint32_t chartKind);
    // Loads sample (index mod M) of N counters into the counter words;
    // without a file, with M = 0 or with a sample beyond the file the
    // counter words keep their values.
    bool ReadSample(std::uint32_t index, std::uint32_t counters);

    std::uint32_t Counter(int k) const { return k >= 0 && k < kCounterWords ? counters_[k] : 0; }
    std::uint32_t SampleCount() const { return sampleCount_; }
    bool HasChart() const { return file_.IsOpen(); }

private:
    std::uint32_t counters_[kCounterWords] = {};
    plat::MappedFile file_;
    std::uint32_t dataOffset_ = 0;
    std::uint32_t sampleCount_ = 0;
};

} // namespace sim
