#pragma once
// The measurement held by a statistics chart document: its own copy of the
// statistics setup with the running sub-setup and counter page, the samples
// (one array of 64-bit counters each), the running totals of accumulate
// mode and the play position. No GUI here; the document adds its views as
// sample listeners.
#include "statistics/model/CStatisticsSetup.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

class CStatisticsChartDefinition;

namespace chartdoc {

using Sample = std::vector<std::uint64_t>;

class CStatisticsSamples {
public:
    // Called with the index and the values of the sample interval itself
    // (before accumulation), in the order listeners were added.
    using SampleListener = std::function<void(std::uint32_t index, std::span<const std::uint64_t> values)>;

    CStatisticsSamples() = default;
    CStatisticsSamples(const CStatisticsSamples&) = delete;
    CStatisticsSamples& operator=(const CStatisticsSamples&) = delete;

    // Copies the setup in, rebuilds the running sub-setup's counter chart,
    // takes the counter mode and the counter count of the bus model. Existing
    // running totals are kept as they are.
    void SetStatisticsSetup(const CStatisticsSetup& setup, int subSetup, int counterPage);
    const CStatisticsSetup& GetSetup() const { return setup_; }
    int GetSubSetupIndex() const { return subSetup_; }
    int GetCounterPageIndex() const { return counterPage_; }
    std::uint32_t GetCounterCount() const { return counterCount_; }
    bool IsAccumulating() const { return accumulating_; }
    std::uint32_t GetSamplePeriod() const { return setup_.GetSamplePeriod(); }
    bool IsPciExpress() const;
    // Slot 83 of a PCI Express sample: 2 with both bits 0x30 of the running
    // sub-setup's option word, else 1.
    std::uint64_t GetLinkDivider() const;
    // Which of the running page's eight counters are in use (bit k: counter k).
    std::uint8_t GetUsedCounterMask() const;
    CStatisticsChartDefinition* GetChartDefinition(int index) const;

    // Appends one sample of GetCounterCount() counters: moves the play
    // position to it, tells the listeners, accumulates slots 1 to n-1 in
    // accumulate mode. A sample of another length is refused (false).
    bool AddSample(Sample sample);
    const Sample* GetSample(std::size_t index) const;
    std::size_t GetSampleCount() const { return samples_.size(); }
    const std::vector<Sample>& GetSamples() const { return samples_; }
    void Clear();   // all samples and the running totals

    std::uint32_t GetPlayPosition() const { return playPosition_; }
    void SetPlayPosition(std::uint32_t position) { playPosition_ = position; }
    bool IsLive() const { return live_; }
    void SetLive(bool live) { live_ = live; }

    void AddSampleListener(SampleListener listener) { listeners_.push_back(std::move(listener)); }

    // Stored running totals back into per-interval values: sample 0 stays,
    // sample k > 0 gets stored[k] - stored[k-1] in slots 1 to n-1.
    static std::vector<Sample> ToPerInterval(const std::vector<Sample>& stored);

private:
    CStatisticsSetup setup_;
    int subSetup_ = -1;
    int counterPage_ = 0;
    std::uint32_t counterCount_ = 0;
    bool accumulating_ = false;
    std::unique_ptr<Sample> totals_;
    std::vector<Sample> samples_;
    std::uint32_t playPosition_ = 0;
    bool live_ = false;
    std::vector<SampleListener> listeners_;
    std::mutex lock_;
};

} // namespace chartdoc
