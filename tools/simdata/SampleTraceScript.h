#pragma once
// Recorded analyzer traces for the simulated 25x board, built as a script of
// bus cycles. Every sample is written through the bit lists of the bus
// model's field definitions, and every sample carries what it is (start,
// data phase, wait, idle, split begin), from which the script derives the
// index lists that the board must compute from the signals alone.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CModelDefinition;

namespace simdata {

constexpr std::uint32_t kSampleWidth = 32;   // bytes of one sample (256 bits)
constexpr std::uint32_t kMinSamples = 64;
// The recorded traces hold the analyzer setup's default trace size (32 K
// samples), so a run of the default setup plays each record once.
constexpr std::uint32_t kDefaultSamples = 32 * 1024;

using Sample = std::array<std::uint8_t, kSampleWidth>;

// Bus modes as the board numbers them, and the three trigger positions.
enum BusMode : int { kPci = 0, kPcix = 1, kVme = 2 };
enum TriggerClass : int { kTriggerStart = 0, kTriggerMiddle = 50, kTriggerEnd = 100 };

struct IndexEntry {
    std::uint32_t first = 0;
    std::uint32_t length = 0;
    bool operator==(const IndexEntry&) const = default;
};

// What a sample is, as the cycle that wrote it knows.
struct SampleTags {
    bool start = false;
    bool dataPhase = false;
    bool wait = false;
    bool idle = false;
    bool splitCompletionStart = false;   // a start with the split completion command
    bool splitResponse = false;          // the target's split response phase
    bool gap = false;                    // time stamp overflow
};

struct TraceScript {
    int busMode = kPci;
    int samplingMode = 0;   // PCI, PCI-X 0 transfer, 1 standard, 2 clock; VME 0 state, 1 timing
    int triggerClass = kTriggerMiddle;
    std::uint32_t timeBase = 0;
    std::uint32_t trigger = 0;
    std::int32_t gapBeforeTrigger = -1;
    std::int32_t gapAfterTrigger = -1;
    std::vector<Sample> samples;
    std::vector<std::uint64_t> times;   // running time of each sample
    std::vector<std::uint64_t> deltas;  // the time each sample's tag adds (0 for an overflow mark)
    std::vector<SampleTags> tags;

    // The index lists of the trace, from the tags.
    std::vector<IndexEntry> transactions;
    std::vector<IndexEntry> waits;
    std::vector<IndexEntry> idles;
    std::vector<IndexEntry> splitResponses;
    std::vector<IndexEntry> splitCompletions;
};

// The sample clock period of the recorded traces in picoseconds: the
// simulated 25x carrier's bus clock of 15000 ps (66.7 MHz) on PCI and PCI-X,
// 10000 ps on VME.
std::uint32_t SampleClockPeriod(int busMode);

// Sampling modes of a bus (3 for PCI and PCI-X, 2 for VME).
int SamplingModeCount(int busMode);
// "PCI/pci_transfer_50.trc" and so on: the name below the simulator folder.
std::string TraceFileName(int busMode, int samplingMode, int triggerClass);

// Builds the trace; samples is raised to kMinSamples. Deterministic. The
// recorded traces have time tags that advance clock by clock; with
// overflowMarks four samples near the trigger carry the counter's overflow
// tag instead (two before the trigger, two from it on), as a trace with
// pauses longer than the counter's range has.
TraceScript BuildTraceScript(int busMode, int samplingMode, int triggerClass, std::uint32_t samples,
                             bool overflowMarks = false);

// Derives the index lists of a script from its tags, bus mode and sampling
// mode (the board's idle rule starts at sample 1 on VME).
void DeriveIndexLists(TraceScript& script);

// Writes a field's value into a sample through a model's field definition
// of that name (the trace tables, any sampling mode, bits below 256).
// false when the model has no such definition.
bool WriteField(const CModelDefinition& model, int samplingMode, const char* name, std::uint64_t value,
                Sample& sample);

} // namespace simdata
