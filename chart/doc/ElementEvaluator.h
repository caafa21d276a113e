#pragma once
// An element's value per sample for a long run over the samples (an
// export): ElementValue, with an equation element's compiled equation read
// once into a stack program that runs without allocating. The program does
// the operations of the element's own reduction on the same operands, so
// it gives the same bits; an equation it cannot take as a whole (a token
// other than a counter, a number or a binary operator, operands missing or
// left over, a deep stack) goes on through ElementValue.
#include "chart/doc/CStatisticsSamples.h"

#include <cstdint>
#include <vector>

class CStatisticsChartElementDefinition;

namespace chartdoc {

class ElementEvaluator {
public:
    explicit ElementEvaluator(const CStatisticsChartElementDefinition& element);

    // ElementValue(element, sample).
    double Value(const Sample& sample) const;
    // Value of samples[first + i] into out[i] for i below count (at most
    // kBatch): the program runs once over the batch, step by step.
    void Values(const std::vector<Sample>& samples, std::size_t first, std::size_t count, double* out) const;
    static constexpr std::size_t kBatch = 64;
    // Whether the value comes from the stack program.
    bool IsCompiled() const { return compiled_; }

    // The deepest stack the program may use.
    static constexpr std::size_t kMaxDepth = 64;

private:
    struct Step {
        std::uint32_t type;
        std::uint32_t slot;
        double number;
    };
    void Compile();

    const CStatisticsChartElementDefinition* element_;
    std::vector<Step> program_;   // the compiled equation backwards
    bool compiled_ = false;
    std::size_t depth_ = 0;   // the deepest the program's stack goes
};

} // namespace chartdoc
