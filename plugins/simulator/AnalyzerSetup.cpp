#include "plugins/simulator/AnalyzerSetup.h"

#include "plugins/simulator/AnalyzerHW.h"
#include "plugins/simulator/common/OutputCodes.h"

#include "plugins/framework/BoardState.h"
#include "plugins/framework/Trace.h"

#include "comm/DeviceCommands.h"

namespace sim {

using qb::comm::ReadLe32;

bool CSetup::IsVmeBoard() { return CBoardState::Instance().BusMode() == 2; }

void CSetup::WriteOutputCode(std::uint32_t code)
{
    hardware_->control[1] = (hardware_->control[1] & ~(7u << 24)) | ((code & 7u) << 24);
}

void CSetup::SetTriggerOutput(std::uint32_t mode, std::uint32_t enable)
{
    outputModeOverride_ = mode;
    WriteOutputCode(OutputCodeOfMode(mode, defaultOutputCode_));
    if (enable == 0)
        hardware_->control[1] |= 1u << 27;
    else
        hardware_->control[1] &= ~(1u << 27);
}

void CSetup::ReadTriggerOutput(std::uint32_t* mode, std::uint32_t* enable) const
{
    const std::uint32_t code = (hardware_->control[1] >> 24) & 7u;
    *mode = ModeOfOutputCode(code);
    *enable = (hardware_->control[1] & (1u << 27)) ? 0 : 1;
}

std::uint32_t CSetup::Apply(const std::uint8_t* image, std::uint32_t length)
{
    if (!image || length < kHeaderBytes) {
        Trace("CSetup: setup image of %u bytes is shorter than its header\n", length);
        return 1;
    }
    // 1. Header words; depth and bus mode.
    for (int i = 0; i < 10; ++i)
        header_[i] = ReadLe32(image + 4 * i);
    hardware_->depth = header_[2];
    hardware_->busMode = CBoardState::Instance().BusMode();

    // 2. The sequencer program, after the pattern blocks and extra words.
    hasStopState_ = false;
    const std::uint64_t offset =
        kHeaderBytes + static_cast<std::uint64_t>(header_[7]) * PatternBlockBytes() + 4ull * header_[8];
    const bool parsed = ParseSequencerStates(image, length, offset, header_[9], &states_);
    if (!parsed) {
        Trace("CSetup: sequencer program refused (%u states)\n", header_[9]);
        states_.clear();
        return 1;
    }
    for (std::size_t i = 0; i < states_.size(); ++i) {
        // Kinds 0-7, 8-15, 16 and 17 program sequencer memory that the
        // simulated hardware does not keep; kinds above 19 are skipped.
        if (states_[i].kind == kStopStateKind) {
            stopStateIndex_ = static_cast<std::uint16_t>(i);
            hasStopState_ = true;
        }
    }
    // The states stay: the board's sequencer memory shows them (the debug monitor reads it).

    // 3. Sampling mode, options and the trigger output code.
    hardware_->samplingMode = header_[0];
    if (!IsVmeBoard() && header_[0] > 2)
        return 1;
    defaultOutputCode_ = DefaultOutputCode(header_[4]);
    if (outputModeOverride_ == 0)
        WriteOutputCode(defaultOutputCode_);
    hardware_->control[0] = (hardware_->control[0] & ~0xFF3Fu) | (header_[1] & 0x3Fu) | ((header_[6] & 0xFFu) << 8);

    // 4. Trigger position.
    hardware_->registers[12] = header_[3] + 1;
    hardware_->registers[13] = 0;
    hardware_->registers[15] = 0;
    hardware_->registers[16] = 0;

    // 5 and 6: pattern blocks, extra words and the start pulses go to
    // registers that the simulated hardware does not keep.
    hardware_->registers[17] = 0;
    return 0;
}

} // namespace sim
