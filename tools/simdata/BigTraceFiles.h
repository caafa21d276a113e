#pragma once
// Trace files of any size for measuring the program: a parallel-bus trace
// (".trc") and a PCI Express trace (".str") as the program saves them,
// streamed to disk in bounded memory (a few tens of MB whatever the size).
//
// The parallel trace repeats the recorded traffic of the simulated 25x
// board (configuration cycles, memory reads and writes, bursts, waits,
// retries) in runs of kParallelRun samples, the time tags going on from
// run to run; the trigger is the middle sample. The serial trace is the
// simulated 27x board's traffic on a x4 link (TLPs with their Acks,
// split transactions, flow control, ordered sets) in runs of
// kSerialRun packets, each on after the last, as the board uploads it:
// the records with the end time, the Kind the program classifies, idle
// times, the link and split relations, blocks of at most kSerialBlock
// packets with the layer and lane-view line counts, and the counters.
//
// Both write to a temporary name beside the destination and rename it
// over the destination when complete.

#include <cstdint>
#include <functional>
#include <string>

namespace simdata {

constexpr std::uint32_t kParallelRun = 65536;
constexpr std::uint32_t kSerialRun = 65536;
constexpr std::uint32_t kSerialBlock = 4096;
// The formats' limits: a parallel trace numbers its samples in 32 bits (the
// last one is not 0xFFFFFFFF); a serial trace also places its records
// below 4 GiB (32-bit offsets), which the writer checks as it goes.
constexpr std::uint64_t kMaxParallelSamples = 0xFFFFFFFEull;
constexpr std::uint64_t kMaxSerialPackets = 0xFFFFFFFEull;

// Called now and then with the samples or packets written so far.
using BigTraceProgress = std::function<void(std::uint64_t done)>;

// busMode kPci, kPcix or kVme; samplingMode below SamplingModeCount.
bool WriteBigParallelTrace(const std::string& path, int busMode, int samplingMode, std::uint32_t samples,
                           std::string* error, const BigTraceProgress& progress = {});
// flowControlShare: percent of the traffic's steps that are only a flow
// control update (PcieTrafficOptions); -1: the recorded traces' mix (about
// 38 bytes a record) up to kFullMixPackets, kLightLoadShare (about 27) up
// to kLightLoadPackets, beyond that flow control updates only (about 20),
// so that the records fit the format's 4 GiB of data.
constexpr int kLightLoadShare = 75;
constexpr std::uint32_t kFullMixPackets = 100'000'000;
constexpr std::uint32_t kLightLoadPackets = 150'000'000;
bool WriteBigSerialTrace(const std::string& path, std::uint32_t packets, std::string* error,
                         const BigTraceProgress& progress = {}, int flowControlShare = -1);

} // namespace simdata
