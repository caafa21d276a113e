/*
 * Wraps one plain setup pointer with two kinds of call: those on the whole setup, and those that
 * take an index i and find the sub-setup through the private Sub. SetSetup can switch to another
 * setup or to null, and later calls follow it. Names and numbers are returned as copies, but the
 * chart and counter calls hand out pointers into the setup, which must not be used once that setup
 * is gone.
 */
#pragma once
// The forwarding object through which the statistics setup window, its
// counter pages, chart-definition page and options sheet reach the setup.
// Sub-setup arguments are indexes; one out of range gives null, 0 or false
// and changes nothing. It never owns the setup.

#include <cstdint>
#include <string>
#include <vector>

class CStatisticsChartDefinition;
class CStatisticsEventCounter;
class CStatisticsSetup;
class CSubStatisticsSetup;

class CStatisticsSetupInterface {
public:
    explicit CStatisticsSetupInterface(CStatisticsSetup* setup = nullptr) : setup_(setup) {}
    virtual ~CStatisticsSetupInterface() = default;
    // The previous setup is let go, not deleted, and pointers fetched from it still refer to it.
    void SetSetup(CStatisticsSetup* setup) { setup_ = setup; }
    CStatisticsSetup* GetSetup() const { return setup_; }

    std::string ExpandExtFieldName(const std::string& name) const;
    int GetBusModelId() const;
    int GetSubSetupCount() const;
    std::string GetSubSetupName(int i) const;
    int GetSamplingMode(int i) const;
    std::uint32_t GetSampleRateIndex() const;
    void SetSampleRateIndex(std::uint32_t v);
    std::uint32_t GetSamplePeriod() const;
    std::uint32_t GetCounterMode() const;
    std::uint32_t GetTransferRateUnit() const;
    std::uint32_t GetArbiterSelection() const;
    void SetArbiterSelection(std::uint32_t v);
    std::uint32_t GetPciTransferRateWord(int k) const;
    void SetPciTransferRateWord(int k, std::uint32_t v);
    std::uint32_t GetPciXRequesterWord(int k) const;
    void SetPciXRequesterWord(int k, std::uint32_t v);
    std::uint32_t GetTimingFrequencyIndex(int i) const;
    bool SetTimingFrequencyIndex(int i, std::uint32_t v);
    std::string GetExternalInputName(int n) const;
    void SetExternalInputName(int n, const std::string& text);
    void SetNotes(const std::string& text);
    std::uint32_t GetSubSetupOption(int i) const;
    // As with the other setters that return bool, the result tells whether the sub-setup exists,
    // not whether the value makes sense.
    bool SetSubSetupOption(int i, std::uint32_t flags);
    std::uint32_t GetFilterValue(int i) const;
    bool SetFilterValue(int i, std::uint32_t v);
    std::uint64_t GetAddressRangeStart(int i) const;
    bool SetAddressRangeStart(int i, std::uint64_t v);
    std::uint64_t GetAddressRangeEnd(int i) const;
    bool SetAddressRangeEnd(int i, std::uint64_t v);
    std::uint32_t GetBuiltInChartCount(int i) const;
    const std::vector<CStatisticsChartDefinition*>* GetChartDefinitions(int i) const;
    // Ownership of the chart passes to the sub-setup only when this returns true.
    bool InsertChartDefinition(int i, int position, CStatisticsChartDefinition* chart);
    bool RemoveChartDefinition(int i, int index);
    bool RenameChartDefinition(int i, int index, const std::string& name);
    const std::vector<CStatisticsEventCounter*>* GetEventCounters(int i) const;
    int GetEventCounterCount(int i) const;
    CStatisticsEventCounter* GetEventCounter(int i, int j) const;
    // The source index counts pages before the insertion: copying page 1 to position 0 leaves the
    // original at index 2.
    bool InsertEventCounterCopy(int i, int position, const std::string& name, int source);
    bool RemoveEventCounter(int i, int index);
    bool RenameEventCounter(int i, int index, const std::string& name);
    void ApplyFieldLayouts();
    // The options shared with the analyzer setup's interface.
    std::string GetNotes() const;
    std::uint32_t GetCycleMask() const;
    void SetCycleMask(std::uint32_t v);
    void SetTransferRateUnit(std::uint32_t v);
    void SetCounterMode(std::uint32_t v);
    void SetExternalInputLatchMask(std::uint32_t v);

private:
    CSubStatisticsSetup* Sub(int i) const;

    // Not owned, so call SetSetup with null or another setup before this one is deleted.
    CStatisticsSetup* setup_;
};
