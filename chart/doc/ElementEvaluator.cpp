#include "chart/doc/ElementEvaluator.h"

#include "chart/doc/StatisticsChartFill.h"

#include "statistics/CStatisticsChartElementDefinition.h"

#include <algorithm>
#include <cmath>

namespace chartdoc {

namespace {

// Token types of a compiled equation (CLex's; type 8 is the power).
constexpr std::uint32_t kCounter = CLex::kName, kNumber = CLex::kNumber, kPlus = CLex::kPlus,
                        kMinus = CLex::kMinus, kTimes = CLex::kTimes, kDivide = CLex::kDivide, kPower = 8;

// The flags whose fixed formula gives the value in place of the equation.
constexpr std::uint32_t kFormulaFlags = 0x2 | 0x4 | 0x8 | 0x10 | 0x20 | 0x40 | 0x80 | 0x100 | 0x200 | 0x1000;

bool IsOperator(std::uint32_t type)
{
    return (type >= kPlus && type <= kDivide) || type == kPower;
}

} // namespace

ElementEvaluator::ElementEvaluator(const CStatisticsChartElementDefinition& element) : element_(&element)
{
    if ((element.GetFlags() & kFormulaFlags) == 0)
        Compile();
}

void ElementEvaluator::Compile()
{
    // The compiled order is prefix (an operator, its right operand, its
    // left one); read backwards, every operand is pushed and an operator
    // takes the top two. The whole equation must leave one value.
    const std::vector<CLex>& tokens = element_->GetCompiledEquation();
    std::size_t depth = 0;
    program_.reserve(tokens.size());
    for (auto it = tokens.rbegin(); it != tokens.rend(); ++it) {
        const std::uint32_t type = it->GetType();
        if (type == kCounter || type == kNumber) {
            if (++depth > kMaxDepth)
                return;
            depth_ = std::max(depth_, depth);
        } else if (IsOperator(type)) {
            if (depth < 2)
                return;
            --depth;
        } else {
            return;
        }
        program_.push_back({type, it->GetPosition(), it->GetValue()});
    }
    compiled_ = depth == 1;
}

double ElementEvaluator::Value(const Sample& sample) const
{
    if (!compiled_)
        return ElementValue(*element_, sample);
    double stack[kMaxDepth];
    std::size_t top = 0;
    for (const Step& step : program_) {
        switch (step.type) {
        case kCounter:
            // The counters as the formulas read them: the 64 bits, signed.
            if (step.slot >= sample.size())
                return 0;
            stack[top++] = static_cast<double>(static_cast<std::int64_t>(sample[step.slot]));
            break;
        case kNumber:
            stack[top++] = step.number;
            break;
        default: {
            const double x = stack[--top], y = stack[top - 1];
            double r = 0;
            switch (step.type) {
            case kPlus: r = y + x; break;
            case kMinus: r = y - x; break;
            case kTimes: r = y * x; break;
            case kDivide:
                if (x == 0)
                    return 0;
                r = y / x;
                break;
            default:
                r = std::pow(y, x);
                if (!std::isfinite(r))
                    return 0;
                break;
            }
            stack[top - 1] = r;
            break;
        }
        }
    }
    return stack[0];
}

void ElementEvaluator::Values(const std::vector<Sample>& samples, std::size_t first, std::size_t count,
                              double* out) const
{
    count = std::min(count, kBatch);
    if (!compiled_) {
        for (std::size_t i = 0; i < count; ++i)
            out[i] = ElementValue(*element_, samples[first + i]);
        return;
    }
    // The same operations as Value, sample by sample, a step at a time over
    // the batch; a sample whose step finds no value ends as 0.
    double stack[kMaxDepth][kBatch];
    bool none[kBatch] = {};
    std::size_t top = 0;
    for (const Step& step : program_) {
        switch (step.type) {
        case kCounter: {
            double* to = stack[top++];
            for (std::size_t i = 0; i < count; ++i) {
                const Sample& sample = samples[first + i];
                if (step.slot < sample.size()) {
                    to[i] = static_cast<double>(static_cast<std::int64_t>(sample[step.slot]));
                } else {
                    to[i] = 0;
                    none[i] = true;
                }
            }
            break;
        }
        case kNumber:
            std::fill_n(stack[top++], count, step.number);
            break;
        default: {
            const double* x = stack[--top];
            double* y = stack[top - 1];
            switch (step.type) {
            case kPlus:
                for (std::size_t i = 0; i < count; ++i)
                    y[i] = y[i] + x[i];
                break;
            case kMinus:
                for (std::size_t i = 0; i < count; ++i)
                    y[i] = y[i] - x[i];
                break;
            case kTimes:
                for (std::size_t i = 0; i < count; ++i)
                    y[i] = y[i] * x[i];
                break;
            case kDivide:
                for (std::size_t i = 0; i < count; ++i) {
                    if (x[i] == 0)
                        none[i] = true;
                    y[i] = x[i] == 0 ? 0 : y[i] / x[i];
                }
                break;
            default:
                for (std::size_t i = 0; i < count; ++i) {
                    const double r = std::pow(y[i], x[i]);
                    if (!std::isfinite(r))
                        none[i] = true;
                    y[i] = std::isfinite(r) ? r : 0;
                }
                break;
            }
            break;
        }
        }
    }
    for (std::size_t i = 0; i < count; ++i)
        out[i] = none[i] ? 0 : stack[0][i];
}

} // namespace chartdoc
