#pragma once
// One chart of the statistics chart document: name, unit, value axis top,
// samples in view, display options and its display elements (owned).

#include "statistics/CStatisticsChartElementDefinition.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat { class Archive; }
class CStatisticsEventCounter;

class CStatisticsChartDefinition {
public:
    using CounterPages = std::vector<CStatisticsEventCounter*>;
    static constexpr std::uint32_t kDefaultVisibleSamples = 5;

    CStatisticsChartDefinition() = default;
    CStatisticsChartDefinition(const CStatisticsChartDefinition& other);
    CStatisticsChartDefinition& operator=(const CStatisticsChartDefinition& other);
    virtual ~CStatisticsChartDefinition() = default;

    const std::string& GetName() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }
    const std::string& GetUnit() const { return unit_; }
    void SetUnit(const std::string& unit) { unit_ = unit; }
    double GetMaxValue() const { return maxValue_; }
    void SetMaxValue(double value) { maxValue_ = value; }
    std::uint32_t GetVisibleSamples() const { return visibleSamples_; }
    void SetVisibleSamples(std::uint32_t samples) { visibleSamples_ = samples; }
    std::uint32_t GetShowFlag() const { return showFlag_; }
    void SetShowFlag(std::uint32_t flag) { showFlag_ = flag; }
    // Bit 1: the slice elements make up one whole. Bits 4 and 8: not offered
    // for VME traces of sampling mode 0 or 1. Bit 0x10: taken by a new
    // sub-setup only on boards whose capability word has its top bit set.
    std::uint32_t GetOptionWord() const { return optionWord_; }
    void SetOptionWord(std::uint32_t word) { optionWord_ = word; }
    // The counter pages of the sub-setup that holds the chart; not owned.
    void SetCounterPages(const CounterPages* pages) { counterPages_ = pages; }
    const CounterPages* GetCounterPages() const { return counterPages_; }

    std::size_t GetElementCount() const { return elements_.size(); }
    // Null for an index past the end.
    CStatisticsChartElementDefinition* GetElementAt(std::size_t index) const;
    // Below the count: replaces (and deletes) the element there; otherwise
    // appends. Takes ownership; a null element is ignored.
    void SetElementAt(std::size_t index, CStatisticsChartElementDefinition* element);
    bool RemoveElementAt(std::size_t index);
    bool MoveElement(std::size_t from, std::size_t to);
    void RemoveAllElements() { elements_.clear(); }

    // Record: u32 version 1, name, unit, u32 option word, f64 maximum, u32
    // show flag, u32 visible samples, u32 element count, the elements. Another
    // version reads nothing more and leaves the chart empty. A malformed record
    // raises plat::ArchiveError and leaves the chart unchanged.
    void Serialize(plat::Archive& ar);

private:
    std::uint32_t visibleSamples_ = kDefaultVisibleSamples;
    std::vector<std::unique_ptr<CStatisticsChartElementDefinition>> elements_;
    std::uint32_t showFlag_ = 1;
    std::string name_;
    std::string unit_;
    std::uint32_t optionWord_ = 0;
    double maxValue_ = 100.0;
    const CounterPages* counterPages_ = nullptr;
};
