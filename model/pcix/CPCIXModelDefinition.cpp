/*
 * Sets up the PCI-X model by handing its tables, pattern map, statistics and protocol rules to the
 * parallel base class.
 */
#include "model/pcix/CPCIXModelDefinition.h"

#include "model/pcix/PcixFieldSet.h"
#include "model/pcix/PcixFieldTable.h"
#include "model/pcix/PcixSamplePatternMap.h"
#include "model/services/PciStatisticsEmulation.h"
#include "model/services/ProtocolRuleTree.h"

#include <memory>

namespace {

CParallelModelTables& PcixTables()
{
    // Built on first use, so the tables exist when the constructor passes them to the base class.
    static CParallelModelTables tables(pcix::kModeCount);
    return tables;
}

} // namespace

CPCIXModelDefinition::CPCIXModelDefinition()
    : CParallelModelDefinition(PcixTables(), pcix::SamplePatternMap(), 228, 247,
                               std::make_unique<services::PciStatisticsEmulation>(true),
                               services::PcixProtocolRules())
{
    SetParallelBus("PCI-X", "PCIX", kBusPcix);
    // Within a constructor this virtual call runs this class's own version.
    BuildFieldDefinitions();
}

int CPCIXModelDefinition::BuildFieldDefinitions()
{
    return AcquireTables(pcix::BuildFieldSet);
}
