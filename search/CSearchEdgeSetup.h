#pragma once
// The search setup behind a parallel-bus trace view's edge search: a
// CSearchSetup over the displayed fields, the selected field given an
// all-ones mask in the first pattern, and its block built for the instrument
// or for the trace object.

#include "search/CSearchSetup.h"
#include "trace/parallel/ITraceEdgeSearchSetup.h"

class CSearchEdgeSetup : public ITraceEdgeSearchSetup {
public:
    void Init(int busType, int samplingMode, const std::vector<CFieldDefinition*>& fields, int viewType,
              std::int32_t hardwareValue) override;
    void SelectField(std::size_t index, const std::string& name) override;
    std::vector<std::uint8_t> BuildSearchPatterns(bool instrument) override;

    const CSearchSetup& Setup() const { return setup_; }

private:
    CSearchSetup setup_;
};
