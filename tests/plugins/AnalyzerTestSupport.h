#pragma once
// Helpers of the simulated analyzer tests: data folders written by the
// generator, setup images, and a host link client that collects replies.

#include "tools/plughost/HostLinkClient.h"
#include "tools/simdata/SimDataFiles.h"

#include <cstdint>
#include <string>
#include <vector>

namespace simtest {

constexpr int kReplyWait = 20000;

// A new data folder, ending with '/'.
std::string MakeDataFolder();
// Writes one generated trace below folder and returns its script.
simdata::TraceScript WriteTrace(const std::string& folder, int bus, int mode, int trigger, std::uint32_t samples);
// The trace a board of depth `depth` returns from a recorded one when the
// setup puts the trigger at sample `trigger`: sample p plays record
// (p - trigger + recorded trigger) modulo the record count. Samples, tags,
// times (from the records' own deltas), gap marks and the lists derived
// from the tags.
simdata::TraceScript PlayedTrace(const simdata::TraceScript& recorded, std::uint32_t depth, std::uint32_t trigger);
// The trigger sample of a setup: depth - (trigger word + 1), 0 when the
// word reaches the depth.
std::uint32_t SetupTrigger(std::uint32_t depth, std::uint32_t triggerWord);
void WriteText(const std::string& folder, const std::string& name, const std::string& text);
void WriteBytes(const std::string& folder, const std::string& name, const std::vector<std::uint8_t>& bytes);

struct SeqState {
    std::uint32_t kind = 0;
    std::vector<std::uint32_t> targets;
};

// A setup image: header words, P pattern blocks (80 or 92 bytes x 5 each),
// W extra words and the states.
std::vector<std::uint8_t> SetupImage(std::uint32_t samplingMode, std::uint32_t depth, std::uint32_t triggerWord,
                                     std::vector<SeqState> states = {SeqState{}}, std::uint32_t patterns = 0,
                                     std::uint32_t extraWords = 0, bool vme = false);

// Little-endian words of a byte vector.
std::uint32_t Le32(const std::vector<std::uint8_t>& bytes, std::size_t offset);
std::uint64_t Le64(const std::vector<std::uint8_t>& bytes, std::size_t offset);
std::vector<simdata::IndexEntry> Entries(const std::vector<std::uint8_t>& payload);

class AnalyzerClient : public plughost::HostLinkClient {
public:
    // The host link takes connections while the board still makes its
    // modules: asks the analyzer for its state until it answers.
    bool WaitReady();
    // Sends an echo and returns every message received before its answer.
    std::vector<plughost::ReceivedMessage> Sync();
    // Sends a request and waits for the reply of the same command.
    plughost::ReceivedMessage Request(std::uint16_t command, const std::vector<std::uint32_t>& words = {});
    plughost::ReceivedMessage RequestBytes(std::uint16_t command, const std::vector<std::uint8_t>& payload);
    // Messages of one command among those before the next echo answer.
    static std::vector<plughost::ReceivedMessage> Only(const std::vector<plughost::ReceivedMessage>& all,
                                                       std::uint16_t command);
};

} // namespace simtest
