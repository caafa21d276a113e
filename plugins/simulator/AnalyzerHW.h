#pragma once
// The simulated analyzer hardware of the 25x board: the few values that
// decide the simulation (depth, trigger, sampling mode, time base, bus
// mode, run state, control and register words) and the recorded sample
// trace that a run loads. Used on the analyzer thread only.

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

    std::uint32_t depth = 0;
    std::uint32_t memoryBase = 0;
    std::uint32_t triggerSample = 0;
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
    // Closes the open trace and loads the chosen one. The run state is 3
    // after a successful load and 0 after a failed one (no depth, no file,
    // an unreadable header, a sample width other than 32, or records that
    // the file does not hold).
    bool LoadSampleTrace(const std::string& folder);
};

} // namespace sim
