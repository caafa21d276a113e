#include "model/vme/CVMEModelDefinition.h"

#include "model/ParallelBusTables.h"
#include "model/vme/VmeFieldSet.h"
#include "model/vme/VmeFieldTable.h"
#include "model/vme/VmeSamplePatternMap.h"

namespace {

CParallelModelTables& VmeTables()
{
    static CParallelModelTables tables(vme::kModeCount);
    return tables;
}

} // namespace

CVMEModelDefinition::CVMEModelDefinition()
    : CParallelModelDefinition(VmeTables(), vme::SamplePatternMap(), 240, 223)
{
    busName_ = "VME";
    busIdentifier_ = "VME";
    busType_ = kBusVme;
    maxEvents_ = 8;
    sequencerLimit_ = 16;
    sequencerItemLimit_ = 3;
    samplingModeCount_ = parallelbus::SamplingModeCount(kBusVme);
    triggerPositionCount_ = parallelbus::kTriggerPositionCount;
    BuildFieldDefinitions();
}

int CVMEModelDefinition::BuildFieldDefinitions()
{
    return AcquireTables(vme::BuildFieldSet);
}

// A constant list: a rebuild after the last model was freed does not add
// the rates a second time.
const std::vector<std::string>& CVMEModelDefinition::GetStringList() const
{
    static const std::vector<std::string> rates(vme::kTimingRates, vme::kTimingRates + vme::kTimingRateCount);
    return rates;
}
