#pragma once
// One curve or bar of a statistics chart. Its value per sample comes either
// from a fixed formula chosen by the flags word or from an equation over
// counters and numbers. The equation is kept as the user built it (reading
// order) and in a compiled order: each operator followed by its right and
// then its left operand.

#include "setup/CLex.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace plat { class Archive; }

class CStatisticsChartElementDefinition {
public:
    // Result codes of Evaluate.
    enum : int { kValue = 0, kNoValue = 1, kIrreducible = 3 };
    // Equations longer than this are refused on loading: the dialog builds
    // equations of a few dozen tokens.
    static constexpr std::size_t kMaxEquationTokens = 4096;

    CStatisticsChartElementDefinition() = default;
    CStatisticsChartElementDefinition(const CStatisticsChartElementDefinition&) = default;
    CStatisticsChartElementDefinition& operator=(const CStatisticsChartElementDefinition&) = default;
    virtual ~CStatisticsChartElementDefinition() = default;

    const std::string& GetName() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }
    const std::string& GetDescription() const { return description_; }
    void SetDescription(const std::string& description) { description_ = description; }
    std::uint32_t GetFlags() const { return flags_; }
    void SetFlags(std::uint32_t flags) { flags_ = flags; }
    std::uint32_t GetCounterSlot() const { return slot_; }
    void SetCounterSlot(std::uint32_t slot) { slot_ = slot; }

    // Copies the tokens (clearing their marks) and rebuilds the compiled form.
    // Throws std::invalid_argument for more than kMaxEquationTokens tokens,
    // leaving the element unchanged.
    void SetEquation(const std::vector<CLex>& tokens);
    const std::vector<CLex>& GetEquation() const { return tokens_; }
    const std::vector<CLex>& GetCompiledEquation() const { return compiled_; }

    // Checks the equation tokens. On an error returns false with the message
    // and the character position of the offending token.
    bool CheckEquation(std::string& error, int& position) const;

    // The tokens' texts joined. A counter token of an event expression slot
    // (4-11) shows the name the user gave that expression, when there is one.
    std::string GetEquationText(const std::vector<std::string>& expressionNames) const;

    // The element's value for one sample's counters. A slot the sample does
    // not hold gives no value, like a zero denominator.
    int Evaluate(std::span<const std::int64_t> counters, double& value) const;

    // Evaluate for each of up to kBatch samples at once: samples[i]'s code
    // into results[i] and its value into values[i] (0 without a value). An
    // equation's program runs once over the batch, a step at a time, doing
    // for every sample the operations Evaluate does, so it gives the same
    // bits. Both outputs must hold samples.size() entries.
    static constexpr std::size_t kBatch = 64;
    void EvaluateBatch(std::span<const std::span<const std::int64_t>> samples, double* values, int* results) const;
    // Whether a fixed formula, not the equation, gives the value.
    bool HasFormula() const;

    // Record: u32 version 1, name, u32 flags, u32 counter slot, description,
    // u32 token count, the tokens. Another version reads nothing more and
    // leaves the element empty. A malformed record raises plat::ArchiveError
    // and leaves the element unchanged.
    void Serialize(plat::Archive& ar);

private:
    // One step of the evaluation program that the compiled equation is
    // turned into once: push a number or a counter, apply an operator to the
    // top two values, or drop what is on the stack.
    struct Step {
        std::uint32_t kind;
        std::uint32_t slot;     // of a counter
        double value;           // of a number
        bool leftOnTop;         // an operator's left operand is on top
    };
    // The deepest stack a program uses: the larger operand of every
    // operator is worked out first, so an equation of kMaxEquationTokens
    // tokens needs at most 12 values.
    static constexpr std::size_t kMaxProgramDepth = 16;

    struct Program {
        std::vector<Step> steps;
        // Counter slots a sample must hold for the equation (highest slot + 1).
        std::uint64_t slotsNeeded = 0;
        // kValue when the compiled equation reduces to one value, kIrreducible
        // when it does not (its operators still run for their zero divisors).
        int result = kValue;
    };

    static std::vector<CLex> Compile(const std::vector<CLex>& tokens);
    static Program BuildProgram(const std::vector<CLex>& compiled);
    int EvaluateEquation(std::span<const std::int64_t> counters, double& value) const;

    std::vector<CLex> compiled_;
    Program program_;
    std::vector<CLex> tokens_;
    std::string name_;
    std::uint32_t flags_ = 0;
    std::uint32_t slot_ = 0;
    std::string description_;
};
