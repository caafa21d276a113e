/*
 * Ties the VME tables, pattern map, statistics and protocol rules together into one bus model. The
 * constructor hands these to the parallel base class, names the bus and then acquires the shared
 * tables, with vme::BuildFieldSet as their build step.
 */
#include "model/vme/CVMEModelDefinition.h"

#include "model/vme/VmeFieldSet.h"
#include "model/vme/VmeFieldTable.h"
#include "model/vme/VmeSamplePatternMap.h"
#include "model/services/ProtocolRuleTree.h"
#include "model/services/VmeStatisticsEmulation.h"

#include <memory>

namespace {

CParallelModelTables& VmeTables()
{
    // Created on the first call, which comes while the base class is being constructed, and then
    // shared by later models.
    static CParallelModelTables tables(vme::kModeCount);
    return tables;
}

} // namespace

CVMEModelDefinition::CVMEModelDefinition()
    : CParallelModelDefinition(VmeTables(), vme::SamplePatternMap(), 240, 223,
                               std::make_unique<services::VmeStatisticsEmulation>(),
                               services::VmeProtocolRules())
{
    SetParallelBus("VME", "VME", kBusVme);
    // A virtual call inside a constructor runs this class's own version, not one from a further
    // derived class.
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
