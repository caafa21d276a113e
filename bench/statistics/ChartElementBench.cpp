// Chart element equations evaluated for every sample, as the chart
// documents and the export do: four equations (two of the bus models'
// utilisation forms, a rate over five counters, a nested one a user may
// build) over 4 096 samples of 84 counters. Beside them in the same run,
// in turns of 64 samples so that both see the same load, the same four
// formulas written out in C++ over the same counters (direct_ns_per_eval):
// eval_over_direct is how many times longer an evaluation takes than the
// formula compiled in. allocations_per_eval counts the heap allocations
// made during the evaluations.

#include "setup/CLex.h"
#include "statistics/CStatisticsChartElementDefinition.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::atomic<std::uint64_t> g_allocations{0};

} // namespace

// Counting replacements of the global allocation functions; kept out of
// line so that the compiler does not pair an inlined free with new.
[[gnu::noinline]] void* operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr std::size_t kSamples = 4096;
constexpr std::size_t kSlots = 84;
constexpr std::size_t kTurn = 64;

// Tokens from blank-separated texts: "cN" is the counter of slot N, a
// leading digit a number, anything else an operator or bracket.
std::vector<CLex> Tokens(const std::string& text)
{
    std::vector<CLex> tokens;
    std::istringstream in(text);
    std::string word;
    static const std::string ops = "+-*/()^";
    while (in >> word) {
        CLex t;
        if (word.size() > 1 && word[0] == 'c')
            t.SetToken(CLex::kName, word, static_cast<std::uint32_t>(std::stoul(word.substr(1))));
        else if (word[0] >= '0' && word[0] <= '9')
            t.SetToken(CLex::kNumber, word, 0);
        else
            t.SetToken(static_cast<std::uint32_t>(CLex::kPlus + ops.find(word[0])), word, 0);
        tokens.push_back(t);
    }
    return tokens;
}

struct Equation {
    const char* text;
    double (*direct)(const std::int64_t* c);
};

double D(std::int64_t v) { return static_cast<double>(v); }

const Equation kEquations[] = {
    {"( c16 - c17 ) * 100. / c1", [](const std::int64_t* c) { return (D(c[16]) - D(c[17])) * 100. / D(c[1]); }},
    {"( c1 * c12 - c13 ) * 100. / c12 / c1",
     [](const std::int64_t* c) { return (D(c[1]) * D(c[12]) - D(c[13])) * 100. / D(c[12]) / D(c[1]); }},
    {"( c20 + c21 + c22 + c23 + c24 ) * 1000000. / ( c1 * c0 )",
     [](const std::int64_t* c) {
         return (D(c[20]) + D(c[21]) + D(c[22]) + D(c[23]) + D(c[24])) * 1000000. / (D(c[1]) * D(c[0]));
     }},
    {"c12 + ( c13 * ( c14 - c15 ) ) / ( c16 + ( c17 - c18 ) ) ^ 2",
     [](const std::int64_t* c) {
         return D(c[12]) + (D(c[13]) * (D(c[14]) - D(c[15]))) / std::pow(D(c[16]) + (D(c[17]) - D(c[18])), 2.0);
     }},
};

void BM_EvaluateEquations(benchmark::State& state)
{
    std::mt19937_64 rng(56);
    std::vector<std::int64_t> samples(kSamples * kSlots);
    for (std::int64_t& v : samples)
        v = static_cast<std::int64_t>(1 + rng() % 1000000);
    std::vector<CStatisticsChartElementDefinition> elements;
    for (const Equation& e : kEquations) {
        elements.emplace_back();
        elements.back().SetEquation(Tokens(e.text));
    }
    // Both ways give the same values.
    for (std::size_t s = 0; s < kSamples; ++s) {
        const std::int64_t* c = samples.data() + s * kSlots;
        for (std::size_t k = 0; k < elements.size(); ++k) {
            double v = 0;
            if (elements[k].Evaluate({c, kSlots}, v) != CStatisticsChartElementDefinition::kValue ||
                std::abs(v - kEquations[k].direct(c)) > 1e-9 * std::abs(v)) {
                state.SkipWithError("the equation and its formula differ");
                return;
            }
        }
    }
    using Clock = std::chrono::steady_clock;
    double evalSeconds = 0, directSeconds = 0, sum = 0;
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        double iteration = 0;
        for (std::size_t from = 0; from < kSamples; from += kTurn) {
            const std::uint64_t before = g_allocations.load(std::memory_order_relaxed);
            const auto start = Clock::now();
            for (std::size_t s = from; s < from + kTurn; ++s) {
                const std::span<const std::int64_t> c(samples.data() + s * kSlots, kSlots);
                for (const CStatisticsChartElementDefinition& e : elements) {
                    double v = 0;
                    e.Evaluate(c, v);
                    sum += v;
                }
            }
            const auto middle = Clock::now();
            allocations += g_allocations.load(std::memory_order_relaxed) - before;
            for (std::size_t s = from; s < from + kTurn; ++s) {
                const std::int64_t* c = samples.data() + s * kSlots;
                for (const Equation& e : kEquations) {
                    benchmark::DoNotOptimize(c);
                    sum += e.direct(c);
                }
            }
            const auto end = Clock::now();
            iteration += std::chrono::duration<double>(middle - start).count();
            directSeconds += std::chrono::duration<double>(end - middle).count();
        }
        evalSeconds += iteration;
        state.SetIterationTime(iteration);
    }
    benchmark::DoNotOptimize(sum);
    const double evals = double(kSamples) * double(std::size(kEquations)) * double(state.iterations());
    state.SetItemsProcessed(static_cast<std::int64_t>(evals));
    if (evals > 0 && directSeconds > 0) {
        state.counters["ns_per_eval"] = evalSeconds * 1e9 / evals;
        state.counters["direct_ns_per_eval"] = directSeconds * 1e9 / evals;
        state.counters["eval_over_direct"] = evalSeconds / directSeconds;
        state.counters["allocations_per_eval"] = double(allocations) / evals;
    }
}
BENCHMARK(BM_EvaluateEquations)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
