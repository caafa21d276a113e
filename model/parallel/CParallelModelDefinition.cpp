/*
 * Answers what the parallel-bus models have in common by passing it on: definitions come from the
 * class-wide tables, names from constant tables, bit positions from the map, and statistics from
 * an emulation object that the model owns. Tables, map and rules are only referred to, so they
 * must outlive the model. A derived constructor acquires the tables, and the destructor releases
 * them if that succeeded.
 */
#include "model/parallel/CParallelModelDefinition.h"

#include "model/CFieldDefinition.h"
#include "model/ParallelBusTables.h"

#include <stdexcept>
#include <utility>

CParallelModelDefinition::CParallelModelDefinition(CParallelModelTables& tables, const CSamplePatternMap& map,
                                                   int relTimeBit, int absTimeOverflowBit,
                                                   std::unique_ptr<services::StatisticsEmulation> statistics,
                                                   const ProtocolRuleRecord* rules)
    : tables_(tables), map_(map), relTimeBit_(relTimeBit), absTimeOverflowBit_(absTimeOverflowBit),
      statistics_(std::move(statistics)), rules_(rules)
{
    // The member is tested, not the parameter, which is empty after the move.
    if (!statistics_)
        throw std::invalid_argument("parallel-bus model without a statistics count");
}

CParallelModelDefinition::~CParallelModelDefinition()
{
    // The flag prevents the release of a share this object never took, for example when the build
    // threw inside a derived constructor.
    if (holdsTables_)
        tables_.Release();
}

int CParallelModelDefinition::AcquireTables(const std::function<int(CParallelModelTables&)>& build)
{
    // A second call must not count the object twice, since the destructor releases only once.
    if (holdsTables_)
        return 1;
    const int result = tables_.Acquire(build);
    // Set after Acquire returns, so an exception from the build leaves the flag false.
    holdsTables_ = true;
    return result;
}

// The bus type is stored because it later selects the sampling mode names; here it also gives the
// number of modes.
void CParallelModelDefinition::SetParallelBus(const char* name, const char* identifier, int busType)
{
    busName_ = name;
    busIdentifier_ = identifier;
    busType_ = busType;
    maxEvents_ = 8;
    sequencerLimit_ = 16;
    sequencerItemLimit_ = 3;
    samplingModeCount_ = parallelbus::SamplingModeCount(busType);
    triggerPositionCount_ = parallelbus::kTriggerPositionCount;
}

const CFieldDefinitionArray* CParallelModelDefinition::GetFieldDefinitions(int table, int samplingMode, int) const
{
    return tables_.Fields(table, samplingMode);
}

const CFieldDefinitionArray* CParallelModelDefinition::GetDefaultTraceFields(int table, int samplingMode, int) const
{
    return tables_.Defaults(table, samplingMode);
}

CFieldDefinition* CParallelModelDefinition::FindFieldDefinition(int table, int samplingMode, std::string name,
                                                                int) const
{
    const CFieldDefinitionArray* fields = tables_.Fields(table, samplingMode);
    if (!fields)
        return nullptr;
    // Null entries are passed over and the first field with the name wins, so a duplicate further
    // on is not found; the packet type plays no part.
    for (CFieldDefinition* f : *fields)
        if (f && f->GetName() == name)
            return f;
    return nullptr;
}

void CParallelModelDefinition::GetListedFieldName(std::string& name, int samplingMode, int n) const
{
    name = ListedFieldName(tables_.Fields(1, samplingMode), n);
}

const std::string& CParallelModelDefinition::GetTriggerPositionText(int index) const
{
    return parallelbus::TriggerPositionText(index);
}

const std::string& CParallelModelDefinition::GetSamplingModeName(int mode) const
{
    return parallelbus::SamplingModeName(busType_, mode);
}

const CStatisticsCounterDefinitionArray* CParallelModelDefinition::GetStatisticsCounterDefinitions() const
{
    return &tables_.Counters();
}

const CStatisticsChartDefinitionArray* CParallelModelDefinition::GetStatisticsChartDefinitions() const
{
    return &tables_.Charts();
}

const CStatisticsCounterDefinitionArray* CParallelModelDefinition::GetStatisticsOtherDefinitions() const
{
    // Static, so the returned pointer stays valid after the call and the models share one empty
    // list.
    static const CStatisticsCounterDefinitionArray spare;
    return &spare;
}

int CParallelModelDefinition::ReorderPatternBytes(std::span<const std::uint8_t> sample,
                                                  std::span<std::uint8_t> pattern) const
{
    return map_.Apply(sample, pattern);
}

int CParallelModelDefinition::TranslateCode(int code) const
{
    // The range is tested while the code is still signed, because a negative one turned into
    // size_t would become a huge index; -1 and 256 come back as they are.
    if (code < 0 || code >= static_cast<int>(CSamplePatternMap::kSampleBits))
        return code;
    return map_.Target(static_cast<std::size_t>(code));
}

const ProtocolRuleRecord* CParallelModelDefinition::GetProtocolRules(int) const { return rules_; }

void CParallelModelDefinition::ResetStatistics(const StatisticsParameters& parameters)
{
    // The emulation belongs to this object, so counts on two models of the same bus do not mix
    // although the models share their tables.
    statistics_->Reset(parameters);
}

int CParallelModelDefinition::ProcessSample(std::uint64_t index, SampleWords sample, std::uint32_t)
{
    return statistics_->ProcessSample(index, sample);
}

void CParallelModelDefinition::FinishStatisticsStep() { statistics_->Finish(); }

std::uint64_t CParallelModelDefinition::GetCounterValue(int counter) const
{
    return statistics_->GetCounterValue(counter);
}
