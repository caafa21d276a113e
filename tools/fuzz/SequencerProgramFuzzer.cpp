// Sequencer program texts: the first byte picks the bus, the rest is the
// text. It is compiled, read into a sequencer and converted to a diagram and
// back. Whatever compiles must keep the limits and give a consistent image.

#include "FuzzSupport.h"
#include "SequencerFuzzOwner.h"

#include "model/CModelDefinition.h"
#include "setup/sequencer/CSeqSyntaxCheckAndCompile.h"
#include "setup/sequencer/CSequencer.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Unlike assert, this still stops the run when NDEBUG is defined; the abort is what the fuzzer
// reports as a crash.
void Require(bool condition)
{
    if (!condition)
        std::abort();
}

// Call only after Compile has returned true, since it walks the compiled states. Limits come from
// the bus's model, so the same text may pass on one bus and not on another.
void CheckCompiled(const CSeqSyntaxCheckAndCompile& c, const CModelDefinition& model)
{
    const int states = c.GetStateCount();
    Require(states >= 1 && states <= model.GetSequencerLimit());
    Require(c.GetCounterCount() <= model.GetSequencerItemLimit());
    Require(c.GetUsedEventCount() <= model.GetMaxEvents());
    int branches = 0;
    for (int i = 0; i < states; ++i) {
        const CSeqState* s = c.GetCompiledState(i);
        for (int b = 0; b < s->GetBranchCount(); ++b) {
            const int target = s->GetBranch(b)->GetTarget();
            // Targets are zero-based state indexes: with 3 states, 2 is the last one accepted.
            Require(target >= 0 && target < states);
        }
        branches += s->GetBranchCount();
    }
    int flag = 0;
    // The image size follows from the totals alone: 2 states with 3 branches between them give 88
    // + 120 = 208 bytes.
    Require(c.BuildImage(flag).size() == std::size_t(44 * states + 40 * branches));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qbfuzz::FuzzInput in(data, size);
    // Must be read before RestText takes the remainder; a first byte of 6 picks index 2, bus 3.
    const int bus = qbfuzz::kBusTypes[in.U8() % 4];
    const std::string text = in.RestText();
    // Built before the model lookup because its constructor registers the bus models.
    qbfuzz::SequencerOwner owner(bus);
    const CModelDefinition* model = model::GetModelDefinition(bus);

    CSeqSyntaxCheckAndCompile compiler;
    // Trigger starts outside the range checked below, so a successful compile that leaves it unset
    // aborts.
    int trigger = -1, sampling = -2;
    if (compiler.Compile(trigger, sampling, model, owner.GetEventPatterns(), text)) {
        CheckCompiled(compiler, *model);
        Require(trigger >= 0 && trigger <= 100);
        std::vector<std::uint32_t> words;
        compiler.GetCounterWords(words, 1 + in.U32());
    }

    std::vector<std::string> lines;
    // With <=, empty text still gives one empty line, and text ending in a line break gives a
    // final empty one.
    for (std::size_t from = 0; from <= text.size();) {
        std::size_t end = text.find("\r\n", from);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(from, end - from));
        from = end + 2;
    }
    CSequencer sequencer(&owner, bus, 0, "Fuzz", false);
    if (sequencer.SetProgramText(lines)) {
        std::size_t bytes = 0;
        std::vector<std::uint8_t> image;
        int flag = 0;
        Require(sequencer.Compile(bytes, image, flag) > 0);
        // Text that compiles may still be refused as a diagram; only a converted one goes back to
        // text.
        if (sequencer.TextToDiagram(0, 0)) {
            sequencer.DiagramToText(false);
            std::vector<int> kinds;
            sequencer.GetInsertableStatements(kinds, 2);
        }
    }
    return 0;
}
