#pragma once
// The simulator's data files: the 24 recorded analyzer traces (".trc"), the
// protocol checker samples (".pcs") and the statistics chart samples
// (".sch") of the simulated 25x board, as images and written below the
// program's Simulator folder.

#include "tools/simdata/SampleTraceScript.h"

#include <cstdint>
#include <string>
#include <vector>

namespace simdata {

constexpr std::uint32_t kTraceHeaderSize = 242;
constexpr std::uint32_t kDefaultChartSamples = 16;
// A chart sample of the 25x board is 100 ms of bus traffic, the shortest
// sample period the statistics options offer: the board adds up as many of
// them as one sample of the setup's period takes (ten for the default 1 s,
// 300 for 30 s), so every sample is traffic of its own period. A file holds
// this many (a count that no period's step divides, so the sums move).
constexpr std::uint32_t kChartSampleMs = 100;
constexpr std::uint32_t kParallelChartSamples = 631;

// The program registers its four bus models at start; a tool that runs
// without the program registers them here, leaving a registered one alone.
void EnsureBusModels();

// The ".trc" image of a trace as the program saves a downloaded one (its
// trace file header and tail writers), revision 0.5: the header with the
// instrument's record, the records (sample and running time), no header
// data list and no filters, and the tail: empty column lists (the program
// shows its default columns), a new setup of the bus, the sampling mode
// and sequencer 0 as run values, no mnemonics, bookmarks or hardware texts.
std::vector<std::uint8_t> TraceFileImage(const TraceScript& script);

// Protocol checker samples of a bus: the text and, per row, the rule
// numbers the board takes from it (0 to 383; lines without numbers make no row).
struct CheckerScript {
    std::string text;
    std::vector<std::vector<int>> rows;
};
CheckerScript BuildCheckerScript(int busMode);
std::string CheckerFileName(int busMode);   // "PCI/PCI.pcs", ...
std::uint32_t CheckerRuleBytes(int busMode);   // 6, 9, 8

// Statistics chart samples: N counters per sample, M samples, and the
// sub-setup (sampling mode) of the statistics setup they were taken with.
struct ChartScript {
    std::uint32_t counters = 0;
    std::vector<std::vector<std::uint64_t>> samples;
    std::int32_t subSetup = 0;
};
std::uint32_t ChartCounterCount(int busMode);   // the simulator's: the bus model's
// Chart kinds: PCI and PCI-X 3 (transfer, standard, clock), VME 2 (state, timing).
int ChartKindCount(int busMode);
std::string ChartFileName(int busMode, int kind);   // "PCI/PciXfer.sch", ...
std::uint32_t ChartDataOffset(int busMode);          // 702 or 794
// Samples of kChartSampleMs each; sub-setup = kind.
ChartScript BuildChartScript(int busMode, int kind, std::uint32_t samples);
// A statistics chart file of version 1.2 from the program's chart file
// writer: 7 view records (PCI, PCI-X) or 8 (VME), which puts the sample
// count at data offset - 4 and the samples at the data offset; a new
// statistics setup of the bus after the samples.
std::uint32_t ChartViewCount(int busMode);
std::vector<std::uint8_t> ChartFileImage(int busMode, const ChartScript& chart);
// Zeros up to lengthAt, the counted start text, counter count, sample
// count, samples and the counted end text: for readers that search the
// start text.
std::vector<std::uint8_t> ChartImageAt(std::size_t lengthAt, const ChartScript& chart);

// The statistics chart samples of the 27x board, "PCIe/PCIe.sch": 84
// counters per sample, sample j the PCI Express model's counters over
// window j of the trace's packets (the packets split into equal runs, the
// last window taking the rest): ResetStatistics (both directions, the
// trace's link width and symbol period), ProcessSample of every packet of
// the window with its recorded packet file record and the serial trace's
// Kind word, then FinishStatisticsStep.
struct PcieTrace;
constexpr std::uint32_t kPcieChartCounters = 84;
constexpr std::uint32_t kPcieSymbolPeriod = 4000;     // picoseconds
constexpr std::uint32_t kPcieChartViews = 3;
std::string PcieChartFileName();                      // "PCIe/PCIe.sch"
// First packet of window j of samples windows over count packets.
std::uint32_t PcieChartWindowStart(std::uint32_t count, std::uint32_t samples, std::uint32_t j);
ChartScript BuildPcieChartScript(const PcieTrace& trace, std::uint32_t samples);
// A statistics chart file of version 1.3 (with its start and end texts)
// from the program's chart file writer: 3 view records, a new PCI Express
// statistics setup.
std::vector<std::uint8_t> PcieChartFileImage(const ChartScript& chart);

struct Options {
    std::uint32_t traceSamples = kDefaultSamples;
    std::uint32_t chartSamples = kDefaultChartSamples;           // of the PCI Express chart
    std::uint32_t parallelChartSamples = kParallelChartSamples;  // of the 25x board's charts
    std::uint32_t pciePackets = 4000;
    // The PCI Express traces as raw trace memory files (x8 with odd-word
    // starts) instead of recorded packet traces.
    bool pcieRaw = false;
};

// The PCI Express traces of the 27x board (PcieTraffic.h), its protocol
// checker samples and its statistics chart samples, below folder.
bool WritePcieFiles(const std::string& folder, const Options& options, std::string* error);

// Writes every file below folder (each to a temporary name, then renamed).
bool WriteSimulatorFiles(const std::string& folder, const Options& options, std::string* error);

} // namespace simdata
