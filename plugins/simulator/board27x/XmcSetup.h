#pragma once
// The analyzer setup of one emulated XMC analyzer FPGA: applies the setup
// image (capture options, post-trigger amount, event patterns, extra words
// and, on FPGA id 0, the trigger sequencer table), the recording mode and
// the link settings.

#include "plugins/simulator/common/SequencerStates.h"

#include <cstdint>
#include <vector>

namespace sim {

class CXmcFpga;

// The 16-byte payload of HOST_CMD_CONTROL_42 and _43.
struct XmcLinkSettings_T {
    std::uint32_t flags = 0;
    std::uint32_t width = 0;
    std::uint32_t valueLink1 = 0;
    std::uint32_t valueLink0 = 0;
};

class CXmcSetup {
public:
    static constexpr std::uint32_t kHeaderBytes = 40;
    static constexpr std::uint32_t kPatternBytes = 120;
    static constexpr std::uint32_t kMaxStates = 32;   // state blocks of the sequencer table
    static constexpr std::uint32_t kStopStateKind = 18;

    explicit CXmcSetup(CXmcFpga* fpga) : fpga_(fpga) {}
    virtual ~CXmcSetup() = default;

    // 0 accepted, 1 refused. An image shorter than its header, patterns or
    // extra words that do not fit, and more than 32 states are refused.
    std::uint32_t Apply(const std::uint8_t* image, std::uint32_t length);

    void SetRecordingMode(std::uint32_t mode, std::uint32_t flag);
    void GetRecordingMode(std::uint32_t* mode, std::uint32_t* flag) const;
    // Flags are OR-ed into the record, the width overwritten.
    void GetLinkSettings(XmcLinkSettings_T* record) const;
    void SetLinkSettings(const XmcLinkSettings_T& record);

    bool HasStopState() const { return hasStopState_; }
    std::uint16_t GetStopState() const { return stopStateIndex_; }
    void ClearStopState() { hasStopState_ = false; }
    bool IsFiltered() const { return filtered_; }
    std::uint32_t HeaderWord(int i) const { return i >= 0 && i < 10 ? header_[i] : 0; }

private:
    bool CompileSequencer(const std::uint8_t* image, std::uint32_t length, std::uint64_t offset);
    void WriteEntry(std::uint32_t index, std::uint32_t stateKind, std::uint32_t s, std::uint32_t target,
                    std::uint32_t flag, std::uint32_t eventValue, std::uint32_t combination);
    void WriteRecordingCode(std::uint32_t code);
    std::uint32_t LinkIndex() const;

    CXmcFpga* fpga_;
    std::uint32_t header_[10] = {};
    std::uint32_t outputModeOverride_ = 0;
    std::uint32_t defaultOutputCode_ = 2;
    bool hasStopState_ = false;
    std::uint16_t stopStateIndex_ = 0;
    bool filtered_ = false;
    std::vector<SeqState> states_;
};

} // namespace sim
