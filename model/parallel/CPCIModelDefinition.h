#pragma once
// The PCI bus model: sampling modes "TRANSFER", "STANDARD" and "CLOCK", the
// PCI field set, the PCI statistics counters and default charts, and the PCI
// sample-to-pattern map. All PCI model objects share one set of tables.

#include "model/parallel/CParallelModelDefinition.h"

class CPCIModelDefinition : public CParallelModelDefinition {
public:
    CPCIModelDefinition();
    ~CPCIModelDefinition() override = default;

    // Builds the field set and the statistics definitions when no PCI model
    // object holds them, then counts this object; 1 (the statistics
    // builder's result after a build).
    int BuildFieldDefinitions() override;

    static constexpr int kCounterCount = 55;
    static constexpr int kChartCount = 7;

private:
    static void BuildFieldSet(CParallelModelTables& tables);
    static int BuildStatisticsCounters(CParallelModelTables& tables);
};
