#pragma once
// An element's value per sample for a long run over the samples (an
// export): ElementValue, and for a batch of samples the element's own batch
// evaluation, which runs an equation's program once over the batch.
#include "chart/doc/CStatisticsSamples.h"

#include "statistics/CStatisticsChartElementDefinition.h"

#include <cstdint>
#include <span>
#include <vector>

namespace chartdoc {

class ElementEvaluator {
public:
    explicit ElementEvaluator(const CStatisticsChartElementDefinition& element);

    // ElementValue(element, sample).
    double Value(const Sample& sample) const;
    // ElementValue of samples[first + i] into out[i] for i below count (at
    // most kBatch).
    void Values(const std::vector<Sample>& samples, std::size_t first, std::size_t count, double* out) const;
    // The same over the counters of the batch's samples (at most kBatch),
    // as the formulas read them; made once, they serve every element.
    using Counters = std::span<const std::int64_t>;
    static void CountersOf(const std::vector<Sample>& samples, std::size_t first, std::size_t count, Counters* out);
    void Values(std::span<const Counters> counters, double* out) const;
    static constexpr std::size_t kBatch = CStatisticsChartElementDefinition::kBatch;
    // Whether the value comes from the equation's program (no fixed formula).
    bool IsCompiled() const { return !element_->HasFormula(); }

private:
    const CStatisticsChartElementDefinition* element_;
};

} // namespace chartdoc
