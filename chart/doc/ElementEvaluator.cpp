/*
 * Works out one element's value for single samples or for batches of at most kBatch. A batch takes
 * two steps: CountersOf makes views of the samples' counters, then the span form of Values
 * evaluates the element over them.
 */
#include "chart/doc/ElementEvaluator.h"

#include "chart/doc/StatisticsChartFill.h"

#include <algorithm>
#include <span>

namespace chartdoc {

// Only the address is kept, so the element must outlive the evaluator.
ElementEvaluator::ElementEvaluator(const CStatisticsChartElementDefinition& element) : element_(&element) {}

double ElementEvaluator::Value(const Sample& sample) const
{
    return ElementValue(*element_, sample);
}

void ElementEvaluator::Values(const std::vector<Sample>& samples, std::size_t first, std::size_t count,
                              double* out) const
{
    count = std::min(count, kBatch);
    Counters counters[kBatch];
    CountersOf(samples, first, count, counters);
    Values(std::span<const Counters>(counters, count), out);
}

void ElementEvaluator::CountersOf(const std::vector<Sample>& samples, std::size_t first, std::size_t count,
                                  Counters* out)
{
    // The counters as the formulas read them: the same 64 bits, signed.
    for (std::size_t i = 0; i < count; ++i) {
        const Sample& sample = samples[first + i];
        // No counter is copied: the views point into the samples' storage and are valid only while
        // it stays in place.
        out[i] = {reinterpret_cast<const std::int64_t*>(sample.data()), sample.size()};
    }
}

void ElementEvaluator::Values(std::span<const Counters> counters, double* out) const
{
    const std::size_t count = std::min(counters.size(), kBatch);
    int results[kBatch];
    element_->EvaluateBatch(counters.first(count), out, results);
    // A result other than kValue becomes 0 in out, so callers see plain numbers and no result
    // codes.
    for (std::size_t i = 0; i < count; ++i)
        if (results[i] != CStatisticsChartElementDefinition::kValue)
            out[i] = 0;
}

} // namespace chartdoc
