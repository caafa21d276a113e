#pragma once
// The counter hardware a statistics module (CStatistics) talks to: what
// the simulated boards' counters differ in. The PCI, PCI-X and VME board
// (CStatisticsHW) and the XMC board (CXmcStatisticsHw) implement it.

#include "plugins/simulator/common/ModuleData.h"

#include <cstdint>
#include <string>

namespace sim {

class CStatisticsCounters : public CModuleData {
public:
    // Counters per sample on the board's bus.
    virtual std::uint32_t CounterCount() const = 0;
    // At the start of a replay: (re)opens the chart file below folder.
    virtual bool OpenReplay(const std::string& folder, std::uint32_t chartKind) = 0;
    // Replays sample (index mod M) of the chart into the counter words.
    virtual bool ReplaySample(std::uint32_t index, std::uint32_t counters) = 0;
    virtual std::uint32_t Counter(int k) const = 0;

    // Bytes of the statistics setup (602) the board reads.
    virtual std::uint32_t SetupBytes() const = 0;
    // The setup's words that go to the counter registers; true with
    // *moduleStatus when the board's sampling clock changed with it.
    virtual bool ApplySetup(const std::uint8_t* setup, std::uint32_t* moduleStatus) = 0;
    // The period of the utilization reports (106).
    virtual void SetUtilizationPeriod(std::uint32_t period) = 0;

    // Bytes of one event pattern record of the pattern setup (604).
    virtual std::uint32_t PatternRecordBytes() const = 0;
    // The records into the counters' pattern units (at most 8).
    virtual void ProgramPatterns(const std::uint8_t* records, std::uint32_t count) = 0;
    // The sample timer of the counters, armed while ticking.
    virtual void ArmSampleTimer(bool on) = 0;

    // One sample record of n words from the replayed counters.
    virtual void FillSample(std::uint32_t* sample, std::uint32_t n, std::uint32_t samplePeriod) const = 0;
    // Bytes the board gives each sample in a counter report (701). The
    // samples go packed at its front, n words each, as the host reads them;
    // what a larger record leaves at the end is sent as zeros.
    virtual std::uint32_t ReportRecordBytes(std::uint32_t n) const { return 4 * n; }
    // Words of a utilization report (107), and taking the counters (and the
    // time of the tick) into its words.
    virtual std::uint32_t UtilizationWords() const = 0;
    virtual void TakeUtilization(std::uint32_t* totals, std::uint32_t time) const = 0;
    // True when, with utilization reports on, a start takes effect at the
    // end of the first tick (which then still reports as not running).
    virtual bool StartsAtTickEnd() const = 0;
};

} // namespace sim
