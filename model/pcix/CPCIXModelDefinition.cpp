#include "model/pcix/CPCIXModelDefinition.h"

#include "model/ParallelBusTables.h"
#include "model/pcix/PcixFieldSet.h"
#include "model/pcix/PcixFieldTable.h"
#include "model/pcix/PcixSamplePatternMap.h"

namespace {

CParallelModelTables& PcixTables()
{
    static CParallelModelTables tables(pcix::kModeCount);
    return tables;
}

} // namespace

CPCIXModelDefinition::CPCIXModelDefinition()
    : CParallelModelDefinition(PcixTables(), pcix::SamplePatternMap(), 228, 247)
{
    busName_ = "PCI-X";
    busIdentifier_ = "PCIX";
    busType_ = kBusPcix;
    maxEvents_ = 8;
    sequencerLimit_ = 16;
    sequencerItemLimit_ = 3;
    samplingModeCount_ = parallelbus::SamplingModeCount(kBusPcix);
    triggerPositionCount_ = parallelbus::kTriggerPositionCount;
    BuildFieldDefinitions();
}

int CPCIXModelDefinition::BuildFieldDefinitions()
{
    return AcquireTables(pcix::BuildFieldSet);
}
