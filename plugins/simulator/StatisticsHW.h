#pragma once
// The simulated counter hardware of the 25x board: 84 counter words that a
// recorded statistics chart file fills, one sample per tick.

#include "plugins/simulator/common/ChartSampleReader.h"
#include "plugins/simulator/common/StatisticsCounters.h"

#include <cstdint>
#include <string>

namespace sim {

class CStatisticsHW : public CStatisticsCounters {
public:
    static constexpr int kCounterWords = CChartSampleReader::kCounterWords;
    // A replayed sample adds up at most this many file samples.
    static constexpr std::uint32_t kMaxSamplesPerPeriod = 4096;

    // "PCI/PciXfer.sch" and so on; empty outside the table.
    static std::string ChartFileName(std::uint32_t busMode, std::uint32_t chartKind);
    static std::uint32_t DataOffset(std::uint32_t busMode) { return busMode == 2 ? 794 : 702; }
    // The counters per sample of bus mode 0 PCI, 1 PCI-X or 2 VME: those of
    // the bus model's counter definitions (0 for another mode).
    static std::uint32_t ModelCounterCount(std::uint32_t busMode);

    // Opens the chart file of bus mode and chart kind below folder and reads
    // its sample count; false (and no file) when it cannot.
    bool OpenChart(const std::string& folder, std::uint32_t busMode, std::uint32_t chartKind);
    // Loads sample (index mod M) of N counters into the counter words;
    // without a file, with M = 0 or with a sample beyond the file the
    // counter words keep their values.
    bool ReadSample(std::uint32_t index, std::uint32_t counters) { return reader_.ReadSample(index, counters); }

    std::uint32_t SampleCount() const { return reader_.SampleCount(); }
    bool HasChart() const { return reader_.HasChart(); }

    // The counters of CStatistics: the bus model's count; the chart
    // of the bus mode and chart kind; the setup's sampling clock on VME;
    // samples with word 0 zero, word 1 the sample period and the last word
    // the bus total; utilization reports of the time and four counter sums.
    std::uint32_t CounterCount() const override;
    bool OpenReplay(const std::string& folder, std::uint32_t chartKind) override;
    // Sample index of the setup's period: the file's samples are of a
    // shorter one (the clocks of counter 1), and as many of them in a row as
    // the period's clocks hold add up to it (at least one).
    bool ReplaySample(std::uint32_t index, std::uint32_t counters) override;
    // The file's samples one replayed sample adds up.
    std::uint32_t SamplesPerPeriod(std::uint32_t counters) const;
    std::uint32_t Counter(int k) const override { return reader_.Counter(k); }
    std::uint32_t SetupBytes() const override { return 16; }
    bool ApplySetup(const std::uint8_t* setup, std::uint32_t* moduleStatus) override;
    void SetUtilizationPeriod(std::uint32_t) override {}
    std::uint32_t PatternRecordBytes() const override;
    void ProgramPatterns(const std::uint8_t*, std::uint32_t) override {}
    void ArmSampleTimer(bool) override {}
    void FillSample(std::uint32_t* sample, std::uint32_t n, std::uint32_t samplePeriod) const override;
    std::uint32_t UtilizationWords() const override { return 5; }
    void TakeUtilization(std::uint32_t* totals, std::uint32_t time) const override;
    bool StartsAtTickEnd() const override { return false; }

private:
    CChartSampleReader reader_;
    std::uint32_t sampleClocks_ = 0;   // the setup's clocks per sample (word 0)
};

} // namespace sim
