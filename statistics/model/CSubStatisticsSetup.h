#pragma once
// One sampling mode's part of a statistics setup: its statistics events,
// its counter pages (page 0 "One To One", page 1 "Counter") and its chart
// definitions, plus the counting mask the chart-definition page edits. It
// owns all three lists; every page points back to it and every chart to its
// page list.

#include <cstdint>
#include <string>
#include <vector>

class CEventPattern;
class CFieldDefinition;
class CModelDefinition;
class CStatisticsChartDefinition;
class CStatisticsEventCounter;

namespace plat { class Archive; }

class CSubStatisticsSetup {
public:
    using EventArray = std::vector<CEventPattern*>;
    using PageArray = std::vector<CStatisticsEventCounter*>;
    using ChartArray = std::vector<CStatisticsChartDefinition*>;
    static constexpr int kNoBus = 200;
    static constexpr std::uint32_t kVersion = 3;
    // Entries of the timing-mode frequency list.
    static constexpr std::uint32_t kTimingFrequencies = 14;

    explicit CSubStatisticsSetup(int busType = kNoBus);
    CSubStatisticsSetup(const CSubStatisticsSetup& other);
    CSubStatisticsSetup& operator=(const CSubStatisticsSetup& other);
    virtual ~CSubStatisticsSetup();

    void Init(int busType, int samplingMode, std::uint32_t capability);
    void RemoveAll();
    CModelDefinition* GetModelDefinition() const;

    const EventArray& GetEvents() const { return events_; }
    const PageArray& GetEventCounters() const { return pages_; }
    const ChartArray& GetChartDefinitions() const { return charts_; }
    CEventPattern* GetEvent(int index) const;
    CStatisticsEventCounter* GetEventCounter(int index) const;
    CStatisticsChartDefinition* GetChartDefinition(int index) const;

    bool InsertEvent(int position, const std::string& name, int packetType);
    // With keepPages: refused while a page from 1 on uses the event, and page
    // 0 follows. Without it the pages only forget the event.
    bool RemoveEvent(int index, bool keepPages);
    bool RenameEvent(int index, const std::string& newName);
    bool InsertFieldColumn(int position, CFieldDefinition* definition);
    bool RemoveFieldColumn(int position);
    bool MoveFieldColumn(int from, int to);
    void ApplyFieldLayout();

    bool InsertEventCounterCopy(int position, const std::string& name, int source);
    bool RemoveEventCounter(int index);
    bool RenameEventCounter(int index, const std::string& newName);

    // Take ownership on success; on a refusal the chart stays with the caller.
    bool AddChartDefinition(CStatisticsChartDefinition* chart);
    bool InsertChartDefinition(int position, CStatisticsChartDefinition* chart);
    bool RemoveChartDefinition(int index);
    bool RenameChartDefinition(int index, const std::string& newName);
    bool BuildCounterChart(int page);

    const std::string& GetName() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }
    int GetBusType() const { return busType_; }
    int GetSamplingMode() const { return samplingMode_; }
    std::uint32_t GetTimingFrequencyIndex() const { return timingIndex_; }
    void SetTimingFrequencyIndex(std::uint32_t v) { timingIndex_ = v; }
    std::uint32_t GetBuiltInChartCount() const { return builtInCharts_; }
    std::uint32_t GetControlFlags() const { return controlFlags_; }
    void SetControlFlags(std::uint32_t v) { controlFlags_ = v; }
    std::uint32_t GetFilterValue() const { return filterValue_; }
    void SetFilterValue(std::uint32_t v) { filterValue_ = v; }
    std::uint64_t GetAddressRangeStart() const { return rangeStart_; }
    void SetAddressRangeStart(std::uint64_t v) { rangeStart_ = v; }
    std::uint64_t GetAddressRangeEnd() const { return rangeEnd_; }
    void SetAddressRangeEnd(std::uint64_t v) { rangeEnd_ = v; }
    std::uint32_t GetCapability() const { return capability_; }

    // Loading reads versions 1 to 3 into a new sub-setup and takes it only
    // when the whole record reads and checks (setup::SetupFileError with the
    // user's message, plat::ArchiveError when cut short).
    void Serialize(plat::Archive& ar);
    void SerializeTemplate(plat::Archive& ar);

    // Binds every field to the model's definition of its stored name
    // ("AD[31:0]" as "AD[63:0]", an unknown name as "EXT0"); the first name
    // that binds to neither, or an empty text.
    std::string BindFields();

private:
    const std::vector<CFieldDefinition*>* EventTable(int packetType) const;
    void Link();
    void Swap(CSubStatisticsSetup& other) noexcept;

    ChartArray charts_;   // owned
    PageArray pages_;     // owned
    EventArray events_;   // owned
    std::string name_ = "SubStatisticsSetup";
    int samplingMode_ = 0;
    std::uint32_t timingIndex_ = 0;
    std::uint32_t builtInCharts_ = 0;
    std::uint32_t controlFlags_ = 0;
    std::uint32_t filterValue_ = 0;
    std::uint64_t rangeStart_ = 0;
    std::uint64_t rangeEnd_ = ~std::uint64_t(0);
    std::uint32_t capability_ = 0;
    int busType_;
};
