#pragma once
// The analyzer setup image as the simulated 25x board reads it: header
// words, event pattern blocks, extra words and the sequencer program. Only
// depth, trigger position, sampling mode, the trigger output and the
// sequencer's stop state reach the simulated hardware.

#include "plugins/simulator/common/SequencerStates.h"

#include <cstdint>
#include <vector>

namespace sim {

class CAnalyzerHW;

class CSetup {
public:
    static constexpr std::uint32_t kHeaderBytes = 40;
    static constexpr std::uint32_t kStopStateKind = 18;

    explicit CSetup(CAnalyzerHW* hardware) : hardware_(hardware) {}
    virtual ~CSetup() = default;

    // 0 when the image was accepted, 1 when it was refused. An image
    // shorter than its header changes nothing; otherwise the header words
    // reach the hardware before any check (depth and bus mode).
    std::uint32_t Apply(const std::uint8_t* image, std::uint32_t length);

    void SetTriggerOutput(std::uint32_t mode, std::uint32_t enable);
    void ReadTriggerOutput(std::uint32_t* mode, std::uint32_t* enable) const;
    // Search patterns: the simulated hardware has no comparators.
    void ProgramSearchPatterns(std::uint32_t count, const std::uint8_t* blocks, std::uint32_t length) {}

    bool HasStopState() const { return hasStopState_; }
    std::uint16_t StopStateIndex() const { return stopStateIndex_; }
    void ClearStopState() { hasStopState_ = false; }
    std::uint32_t HeaderWord(int i) const { return i >= 0 && i < 10 ? header_[i] : 0; }
    // The sequencer program of the last accepted image.
    const std::vector<SeqState>& SequencerStates() const { return states_; }

    static bool IsVmeBoard();
    static std::uint32_t PatternBlockBytes() { return 5 * (IsVmeBoard() ? 92u : 80u); }

private:
    void WriteOutputCode(std::uint32_t code);

    CAnalyzerHW* hardware_;
    std::uint32_t header_[10] = {};
    std::vector<SeqState> states_;
    std::uint32_t outputModeOverride_ = 0;
    std::uint32_t defaultOutputCode_ = 2;
    bool hasStopState_ = false;
    std::uint16_t stopStateIndex_ = 0;
};

} // namespace sim
