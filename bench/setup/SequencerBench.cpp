// Trigger sequencer: compiling the largest program the hardware takes (16
// states, 3 counters, 8 events, a 50-way Elsif chain), and the statements
// the text editor offers at a line of a 300-line program.

#include "model/ModelRegistry.h"
#include "setup/CEventPattern.h"
#include "setup/sequencer/CSeqSyntaxCheckAndCompile.h"
#include "setup/sequencer/CSequencer.h"
#include "setup/sequencer/ISequencerOwner.h"
#include "support/BusModels.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Supplies the events that the compiler and the sequencer look up by name. It has to outlive both
// users, since GetEventPatterns hands out a pointer to its own member.
class Owner : public ISequencerOwner {
public:
    Owner()
    {
        qbtest::RegisterBusModels();
        for (const char* name : {"Anything", "A", "B", "C", "D", "E", "F", "G", "H"}) {
            owned_.push_back(std::make_unique<CEventPattern>());
            owned_.back()->SetName(name);
            // The raw pointer stays valid while owned_ grows, because only the unique_ptr moves
            // and not the pattern it holds.
            events_.push_back(owned_.back().get());
        }
    }
    int GetBusType() const override { return 0; }
    int GetSamplingMode() const override { return 0; }
    const std::vector<CEventPattern*>* GetEventPatterns() const override { return &events_; }

private:
    std::vector<std::unique_ptr<CEventPattern>> owned_;
    std::vector<CEventPattern*> events_;
};

// These names must also be in Owner's list, or the programs would refer to events that do not
// exist.
const char* const kEvents[] = {"A", "B", "C", "D", "E", "F", "G", "H"};

// Root and 15 nested states; the first three conditions use the counters,
// the innermost state has the 50-way Elsif chain over all eight events.
std::string MaximalProgram()
{
    std::string text = "Sampling in TRANSFER mode\r\nStore ((A+B)*!C)\r\n";
    std::string close;
    for (int state = 1; state <= 16; ++state) {
        const std::string indent(static_cast<std::size_t>(3 * (state - 1)), ' ');
        if (state > 1)
            text += indent + "Store (" + std::string(kEvents[state % 8]) + "+D)\r\n";
        // The two events are three places apart in the list, so a guard does not negate its own
        // event: state 1 gives B*!E, state 16 gives A*!D.
        const std::string guard = std::string(kEvents[state % 8]) + "*!" + kEvents[(state + 3) % 8];
        // States 1 to 3 account for the three counters that the benchmark checks for: two counts
        // and one delay.
        if (state == 1)
            text += indent + "Count 10 occurrences of (" + guard + ") then\r\n";
        else if (state == 2)
            text += indent + "Delay 100 us then if (" + guard + ") then\r\n";
        else if (state == 3)
            text += indent + "Count 4 occurrences of (" + guard + ") then\r\n";
        else
            text += indent + "If (" + guard + ") then\r\n";
        if (state == 16) {
            text += indent + "   Trigger at 50% of trace\r\n" + indent + "   Goto 1\r\n";
            // The remainders keep events and targets in range. Branch 0 reads ((A+B)*!F) with Goto
            // 1, branch 49 reads ((B+C)*!G) with Goto 2.
            for (int e = 0; e < 50; ++e)
                text += indent + "Elsif ((" + kEvents[e % 8] + "+" + kEvents[(e + 1) % 8] + ")*!" + kEvents[(e + 5) % 8] +
                        ") then\r\n" + indent + "   Goto " + std::to_string(1 + e % 16) + "\r\n";
        }
        // Each Endif is put in front of the earlier ones, so the innermost state, indented by 45
        // spaces, closes first and the root last.
        close = indent + "Endif\r\n" + close;
    }
    return text + close;
}

void BM_CompileMaximalProgram(benchmark::State& state)
{
    Owner owner;
    const std::string text = MaximalProgram();
    const CModelDefinition* pci = model::GetModelDefinition(0);
    CSeqSyntaxCheckAndCompile compiler;
    int trigger = 0, sampling = 0;
    // Checked once before timing, so that a program that fails or falls short of the limits is not
    // measured. The counts are read only if Compile succeeds.
    if (!compiler.Compile(trigger, sampling, pci, owner.GetEventPatterns(), text) || compiler.GetStateCount() != 16 ||
        compiler.GetCounterCount() != 3 || compiler.GetUsedEventCount() != 8) {
        state.SkipWithError("the program does not compile to 16 states, 3 counters, 8 events");
        return;
    }
    for (auto _ : state) {
        // The result needs no check here, as the same text has just compiled. BuildImage follows
        // each Compile, so the time covers both steps.
        compiler.Compile(trigger, sampling, pci, owner.GetEventPatterns(), text);
        int flag = 0;
        benchmark::DoNotOptimize(compiler.BuildImage(flag));
    }
    // Gives the throughput in bytes of program text per second.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_CompileMaximalProgram)->Unit(benchmark::kMicrosecond);

// A root If with 149 Elsif branches, each with a Goto: 303 lines.
void BM_InsertableStatements300Lines(benchmark::State& state)
{
    Owner owner;
    CSequencer sequencer(&owner, 0, 0, "Sequencer", false);
    // Four opening lines, 149 pairs and the closing Endif make 4 + 298 + 1 = 303, the count tested
    // below.
    std::vector<std::string> lines = {"Sampling in TRANSFER mode", "Store (ALL)", "If (A) then", "Goto 1"};
    for (int i = 0; i < 149; ++i) {
        lines.push_back(std::string("Elsif (") + kEvents[i % 8] + ") then");
        lines.push_back("Goto 1");
    }
    lines.push_back("Endif");
    if (!sequencer.SetProgramText(lines) || sequencer.GetTextModel()->GetLineCount() != 303) {
        state.SkipWithError("the 303-line program was not read");
        return;
    }
    std::vector<int> kinds;
    for (auto _ : state) {
        sequencer.GetInsertableStatements(kinds, 151);
        benchmark::DoNotOptimize(kinds.data());
    }
    state.counters["offered"] = static_cast<double>(kinds.size());
}
BENCHMARK(BM_InsertableStatements300Lines)->Unit(benchmark::kMillisecond);

} // namespace

// Expands to main(), which runs the benchmarks registered above, so an executable can hold only
// one such line.
BENCHMARK_MAIN();
