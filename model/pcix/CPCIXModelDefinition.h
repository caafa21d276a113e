#pragma once
// The PCI-X bus model: sampling modes "TRANSFER", "STANDARD" and "CLOCK", the
// PCI-X field set, the PCI-X statistics counters and default charts, and the
// PCI-X sample-to-pattern map. All PCI-X model objects share one set of
// tables.

#include "model/parallel/CParallelModelDefinition.h"

class CPCIXModelDefinition : public CParallelModelDefinition {
public:
    CPCIXModelDefinition();
    ~CPCIXModelDefinition() override = default;

    // Builds the field set and the statistics definitions when no PCI-X
    // model object holds them, then counts this object; 1.
    int BuildFieldDefinitions() override;

    static constexpr int kCounterCount = 59;
    static constexpr int kChartCount = 7;
};
