#pragma once
// The simulated analyzer hardware of the 25x board: the few values that
// decide the simulation (depth, trigger, sampling mode, time base, bus
// mode, run state, control and register words) and the recorded sample
// trace that a run loads. The board's trace has the depth the setup asks:
// the recorded traffic is played from the point that puts the file's
// trigger sample at the setup's trigger position, and goes on from the
// file's start when the trace is deeper than the file. Used on the
// analyzer thread only.

#include "plugins/simulator/Kvt715Trace.h"
#include "plugins/simulator/ModuleContainer.h"

#include <cstdint>
#include <memory>
#include <string>

namespace sim {

class CAnalyzerHW : public CModuleData {
public:
    static constexpr std::uint32_t kSampleWidth = 32;

    // Run states as the analyzer reports them.
    enum RunState : std::uint32_t {
        kTraceEmpty = 0, kSampling = 1, kTriggered = 2, kCompleted = 3, kHalted = 4, kSetupError = 5,
    };

    std::uint32_t depth = 0;   // the setup's; a run keeps it
    std::uint32_t memoryBase = 0;
    std::uint32_t triggerSample = 0;   // of the board's trace
    std::uint32_t recordedTrigger = 0;   // the trigger sample of the loaded file
    std::uint32_t sampleWidth = 0;
    std::uint32_t samplingMode = 0;
    std::uint32_t timeBase = 0;
    std::uint32_t busMode = 0;
    std::uint32_t runState = kTraceEmpty;
    std::uint32_t control[2] = {0, 0};
    std::uint32_t registers[20] = {};
    std::uint32_t extraWord = 0;
    std::unique_ptr<CKvt715Trace> reader;

    // Register window by byte offset (modulo 80).
    void WriteRegister(std::uint32_t offset, std::uint32_t value) { registers[(offset % 80) / 4] = value; }
    std::uint32_t ReadRegister(std::uint32_t offset) const { return registers[(offset % 80) / 4]; }

    // Trigger position in percent of the depth, as the board computes it
    // (unsigned 32-bit arithmetic, compared as signed).
    std::int32_t TriggerPercent() const;
    // The recorded trace for bus mode, sampling mode and trigger position,
    // below folder; empty when the modes are outside the table or the
    // folder does not end with a separator.
    std::string SampleTracePath(const std::string& folder) const;
    // The trigger sample the setup's trigger position gives in a trace of
    // the current depth: depth - register word 12 (0 when the word is at
    // or beyond the depth, the last sample when it is 0).
    std::uint32_t SetupTriggerSample() const;
    // Closes the open trace and loads the chosen one. The run state is 3
    // after a successful load and 0 after a failed one (no depth, no file,
    // an unreadable header, a sample width other than 32, or records that
    // the file does not hold). The depth stays the setup's; the trigger
    // sample becomes the setup's.
    bool LoadSampleTrace(const std::string& folder);

    // The file record that sample p of the board's trace plays (p below the
    // depth), and sample p itself (null without a loaded trace).
    std::uint32_t RecordOf(std::uint32_t p) const;
    const std::uint8_t* Sample(std::uint32_t p) const;
    // Copies samples first .. first + count - 1 (below the depth) into out,
    // W bytes each, a run of records at a time; false when one cannot be read.
    bool CopySamples(std::uint32_t first, std::uint32_t count, std::uint8_t* out) const;
};

} // namespace sim
