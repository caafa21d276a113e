#pragma once
// The VME bus model (with 2eVME and 2eSST): sampling modes "STATE" and
// "TIMING", the VME field set, the VME statistics counters and default
// charts, the VME sample-to-pattern map, 23-word trigger pattern planes and
// the sampling clock rates of the TIMING mode. All VME model objects share
// one set of tables.

#include "model/parallel/CParallelModelDefinition.h"

class CVMEModelDefinition : public CParallelModelDefinition {
public:
    CVMEModelDefinition();
    ~CVMEModelDefinition() override = default;

    int BuildFieldDefinitions() override;
    int GetPatternWordCount() const override { return 23; }
    // The 14 sampling clock rates (MHz) of the TIMING mode.
    const std::vector<std::string>& GetStringList() const override;

    static constexpr int kCounterCount = 64;
    static constexpr int kChartCount = 8;
};
