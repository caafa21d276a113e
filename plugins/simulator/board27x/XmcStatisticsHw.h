#pragma once
// The counter hardware of the XMC board's statistics module: 84 PCI
// Express counters in the two analyzer FPGAs, simulated by two sample
// readers of the recorded chart file, of which the reader of FPGA id 1
// gives the counter values. The setup's counter registers are written and
// discarded (register 0 is kept); pattern records go to the FPGAs'
// pattern units from unit 7 down.

#include "plugins/simulator/board27x/XmcSampleReader.h"
#include "plugins/simulator/common/StatisticsCounters.h"

#include <cstdint>
#include <string>

namespace sim {

class CXmcFpga;

class CXmcStatisticsHw : public CStatisticsCounters {
public:
    static constexpr std::uint32_t kCounters = CXmcSampleReader::kCounters;
    static constexpr std::uint32_t kPatternRecordBytes = 120;
    static constexpr std::uint32_t kSampleTimerIrq = 1u << 6;

    CXmcStatisticsHw(CXmcFpga* fpga1, CXmcFpga* fpga0);

    // "PCIe/PCIe.sch" below a folder that is empty or ends with '/'; any
    // other folder text is the file's path.
    static std::string ChartPath(const std::string& folder);

    void WriteCounterRegister(std::uint32_t r, std::uint32_t v);
    std::uint32_t Register0() const { return register0_; }
    const CXmcSampleReader& Reader(int fpgaId) const { return fpgaId == 0 ? reader0_ : reader1_; }

    std::uint32_t CounterCount() const override { return kCounters; }
    bool OpenReplay(const std::string& folder, std::uint32_t chartKind) override;
    // Always the 84 counters.
    bool ReplaySample(std::uint32_t index, std::uint32_t counters) override;
    std::uint32_t Counter(int k) const override { return reader1_.Counter(k); }
    // Words 0, 1, 6, 7 and 13 to 16.
    std::uint32_t SetupBytes() const override { return 17 * 4; }
    bool ApplySetup(const std::uint8_t* setup, std::uint32_t* moduleStatus) override;
    void SetUtilizationPeriod(std::uint32_t period) override;
    std::uint32_t PatternRecordBytes() const override { return kPatternRecordBytes; }
    void ProgramPatterns(const std::uint8_t* records, std::uint32_t count) override;
    void ArmSampleTimer(bool on) override;
    // The counters as they are.
    void FillSample(std::uint32_t* sample, std::uint32_t n, std::uint32_t samplePeriod) const override;
    // The XMC board reserves 1344 bytes a sample in its reports.
    std::uint32_t ReportRecordBytes(std::uint32_t) const override { return kReportRecordBytes; }
    static constexpr std::uint32_t kReportRecordBytes = 1344;
    // Two groups (link 1, then link 0) of counters 1, 12, 13, 14 and 0.
    std::uint32_t UtilizationWords() const override { return 10; }
    void TakeUtilization(std::uint32_t* totals, std::uint32_t time) const override;
    bool StartsAtTickEnd() const override { return true; }

private:
    CXmcFpga* fpga1_;
    CXmcFpga* fpga0_;
    CXmcSampleReader reader1_;
    CXmcSampleReader reader0_;
    std::uint32_t register0_ = 0;
};

} // namespace sim
