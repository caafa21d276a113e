#include "plugins/simulator/board27x/XmcSetup.h"

#include "plugins/simulator/board27x/XmcFpga.h"
#include "plugins/simulator/board27x/XmcGlobalRegisters.h"
#include "plugins/simulator/common/OutputCodes.h"

#include "plugins/framework/Trace.h"

#include "comm/DeviceCommands.h"

#include <algorithm>
#include <cstring>

namespace sim {
namespace {

using qb::comm::ReadLe32;

std::uint32_t XmcLaneMaskOf(std::uint32_t width)
{
    switch (width) {
    case 1: return 1;
    case 2: return 3;
    case 4: return 15;
    case 8: return 255;
    case 12: return 0xFFF;
    case 16: return 0xFFFF;
    case 32: return 0xFFFFFFFF;
    default: return 0;
    }
}

std::uint32_t XmcWidthOfLaneMask(std::uint32_t mask)
{
    switch (mask) {
    case 3: return 2;
    case 15: return 4;
    case 255: return 8;
    case 0xFFF: return 12;
    case 0xFFFF: return 16;
    case 0xFFFFFFFF: return 32;
    default: return 1;
    }
}

// The low three bits of the kind's selector (f0, f1, f2 of an entry).
std::uint32_t XmcKindSelector(std::uint32_t kind)
{
    if (kind >= 8 && kind <= 15)
        return (1u << (kind - 8)) & 7u;
    if (kind <= 7)
        return (1u << kind) & 7u;
    return 0;
}

// Event combination d of an event set: bit d of its 256 bits.
bool XmcEventsMatch(const std::array<std::uint8_t, 32>& events, std::uint32_t d)
{
    return (events[(d / 8) % 32] >> (d % 8)) & 1u;
}

} // namespace

std::uint32_t CXmcSetup::LinkIndex() const { return fpga_->Id() == 0 ? 0u : 1u; }

void CXmcSetup::WriteRecordingCode(std::uint32_t code)
{
    fpga_->control[1] = (fpga_->control[1] & ~(7u << 8)) | ((code & 7u) << 8);
}

void CXmcSetup::SetRecordingMode(std::uint32_t mode, std::uint32_t flag)
{
    outputModeOverride_ = mode;
    WriteRecordingCode(OutputCodeOfMode(mode, defaultOutputCode_));
    if (flag == 0)
        fpga_->control[1] |= 1u << 11;
    else
        fpga_->control[1] &= ~(1u << 11);
}

void CXmcSetup::GetRecordingMode(std::uint32_t* mode, std::uint32_t* flag) const
{
    const std::uint32_t code = (fpga_->control[1] >> 8) & 7u;
    *mode = ModeOfOutputCode(code);
    *flag = (fpga_->control[1] & (1u << 11)) ? 0 : 1;
}

void CXmcSetup::GetLinkSettings(XmcLinkSettings_T* record) const
{
    const auto& r = fpga_->linkControl;   // r[k / 4] is the word at byte k
    std::uint32_t flags = 0;
    if (CXmcGlobalRegisters::Instance().Register(1) & 0x100)
        flags |= 1u << 5;
    if (r[0] == 0)
        flags |= 1u << 3;
    record->width = XmcWidthOfLaneMask(r[1]);
    if (r[4] == 0)
        flags |= 1u << 4;
    (LinkIndex() == 1 ? record->valueLink1 : record->valueLink0) = r[5];
    if (r[2] != 1) {
        if (r[2] != 2)
            flags |= 1u << 6;
        else
            flags |= LinkIndex() == 1 ? 1u << 7 : 1u << 8;
    }
    if (r[6] != 0)
        flags |= 1u << 2;
    if (r[8] != 1)
        flags |= r[8] == 2 ? 1u << 1 : 1u << 0;
    record->flags |= flags;
}

void CXmcSetup::SetLinkSettings(const XmcLinkSettings_T& s)
{
    auto& r = fpga_->linkControl;
    CXmcGlobalRegisters::Instance().Modify(1, CXmcGlobalRegisters::kLinkOptionBits,
                                           (s.flags & (1u << 5)) ? 0x100 : 0);
    if (s.flags & (1u << 3)) {
        r[0] = 0;
        r[1] = 0;
    } else {
        r[1] = XmcLaneMaskOf(s.width);
        r[0] = 255;
    }
    const std::uint32_t value = LinkIndex() == 1 ? s.valueLink1 : s.valueLink0;
    if (s.flags & (1u << 4)) {
        r[4] = 0;
        r[5] = value;
    } else {
        r[5] = value;
        r[4] = 255;
    }
    const std::uint32_t option2 = LinkIndex() == 1 ? (1u << 7) : (1u << 8);
    r[2] = (s.flags & (1u << 6)) ? 0 : (s.flags & option2) ? 2 : 1;
    if (s.flags & (1u << 2)) {
        r[7] = 0;
        r[6] = 255;
    } else {
        r[6] = 0;
        r[7] = 0;
    }
    r[8] = (s.flags & 1u) ? 0 : (s.flags & 2u) ? 2 : 1;
}

void CXmcSetup::WriteEntry(std::uint32_t index, std::uint32_t stateKind, std::uint32_t s, std::uint32_t target,
                           std::uint32_t flag, std::uint32_t eventValue, std::uint32_t combination)
{
    const std::uint32_t targetKind = target < states_.size() ? states_[target].kind : 0;
    const std::uint32_t b = (targetKind <= 15 && (stateKind == 19 || target != s)) ? 1u : 0u;
    const std::uint32_t f = XmcKindSelector(stateKind);
    const std::uint32_t f0 = f & 1u, f1 = (f >> 1) & 1u, f2 = (f >> 2) & 1u;
    const std::uint32_t sum = f0 + 2 * b + 4 * (flag & 1u) + 8 * f1 + 16 * target + 256 * f2 +
                              512 * (eventValue & 0x7Fu) + 1024 * (combination & 0x3Fu);
    fpga_->sequencer[index] |= static_cast<std::uint16_t>(sum);
}

bool CXmcSetup::CompileSequencer(const std::uint8_t* image, std::uint32_t length, std::uint64_t offset)
{
    hasStopState_ = false;
    const std::uint32_t count = header_[9];
    if (count == 0 || count > kMaxStates || !ParseSequencerStates(image, length, offset, count, &states_)) {
        states_.clear();
        return false;
    }
    std::fill(fpga_->sequencer.begin(), fpga_->sequencer.end(), 0);
    filtered_ = false;
    for (std::size_t s = 0; s < states_.size(); ++s) {
        if (s != 0 && states_[s].word != 0)
            continue;
        for (std::uint8_t byte : states_[s].events)
            if (byte != 0xFF)
                filtered_ = true;
    }
    const std::uint32_t p = header_[7];
    const bool combinations = p >= 1 && p <= 4;
    const std::uint32_t e = combinations ? (1u << p) : 1u;
    for (std::uint32_t s = 0; s < states_.size(); ++s) {
        const SeqState& state = states_[s];
        const std::uint32_t first = s * 2048;
        if (state.kind == kStopStateKind) {
            for (std::uint32_t i = 0; i < 2048; ++i)
                WriteEntry(first + i, state.kind, s, s, 0, 0, 0);
            hasStopState_ = true;
            stopStateIndex_ = static_cast<std::uint16_t>(s);
            continue;
        }
        if (state.kind > 19)
            continue;
        if (state.transitions.empty()) {
            states_.clear();
            return false;   // a state without its first transition
        }
        if (state.kind == 19) {
            const std::uint32_t next = s + 1;
            if (next >= states_.size()) {
                states_.clear();
                return false;
            }
            for (std::uint32_t i = 0; i < 2048; ++i)
                WriteEntry(first + i, state.kind, s, next, 0, 0, combinations ? (i % e) : 0);
            continue;
        }
        // Kinds 0-17: one sub-block of 256 entries by kind, each event
        // combination pointing at the first transition whose event set holds it.
        const std::uint32_t subBlock = first + 256 * (state.kind & 7u);
        for (std::uint32_t i = 0; i < 256; ++i) {
            const std::uint32_t d = combinations ? (i % e) : 0;
            const SeqTransition* chosen = &state.transitions[combinations ? 0 : i % state.transitions.size()];
            if (combinations)
                for (const SeqTransition& t : state.transitions)
                    if (XmcEventsMatch(t.events, d)) {
                        chosen = &t;
                        break;
                    }
            WriteEntry(subBlock + i, state.kind, s, chosen->target, chosen->word & 1u, chosen->events[0], d);
        }
    }
    states_.clear();
    return true;
}

std::uint32_t CXmcSetup::Apply(const std::uint8_t* image, std::uint32_t length)
{
    if (!image || length < kHeaderBytes) {
        Trace("CXmcSetup: setup image of %u bytes is shorter than its header\n", length);
        return 1;
    }
    // 1. Header words.
    for (int i = 0; i < 10; ++i)
        header_[i] = ReadLe32(image + 4 * i);
    const std::uint32_t p = header_[7], w = header_[8];
    const std::uint64_t patternsAt = kHeaderBytes;
    const std::uint64_t extraAt = patternsAt + static_cast<std::uint64_t>(p) * kPatternBytes;
    const std::uint64_t statesAt = extraAt + 4ull * w;
    if (statesAt > length) {
        Trace("CXmcSetup: %u patterns and %u extra words do not fit the image\n", p, w);
        return 1;
    }
    // 2. Post-trigger amount.
    const std::uint64_t a = std::min<std::uint64_t>(header_[2], 2ull * fpga_->GetTraceSize());
    const std::uint64_t amount = header_[2] ? a * header_[3] / header_[2] : 0;
    // 3. The sequencer (FPGA id 0).
    if (fpga_->Id() == 0 && !CompileSequencer(image, length, statesAt)) {
        Trace("CXmcSetup: sequencer program refused (%u states)\n", header_[9]);
        return 1;
    }
    // 4. Options.
    fpga_->captureOption = header_[0];
    defaultOutputCode_ = DefaultOutputCode(header_[4]);
    if (outputModeOverride_ == 0)
        WriteRecordingCode(defaultOutputCode_);
    fpga_->control[1] = (fpga_->control[1] & ~(0x3Fu << 12)) | ((header_[6] & 0x3Fu) << 12);
    fpga_->trigger[4] = (fpga_->trigger[4] & ~2u) | (((header_[1] >> 6) & 1u) << 1);
    // 5. Trigger register.
    std::uint64_t v = amount / 2;
    v = v > 8351 ? v / 32 : 260;
    const std::uint64_t limit = fpga_->GetTraceSize() / 32;
    if (limit >= 1 && v >= limit - 1)
        v -= 1;
    fpga_->trigger[0] = static_cast<std::uint32_t>(v);
    fpga_->trigger[2] = 0;
    // 6. Event patterns.
    const std::uint8_t* patterns = image + patternsAt;
    for (std::uint32_t i = 0; i < p && i < CXmcFpga::kPatternUnits; ++i) {
        const std::uint8_t* record = patterns + i * kPatternBytes;
        const std::uint32_t enable1 = ReadLe32(record), enable0 = ReadLe32(record + 4);
        if (p > 4) {
            fpga_->WritePattern(i, fpga_->Id() == 1 ? enable1 : enable0, record);
        } else if (fpga_->Id() == 1) {
            fpga_->WritePattern(i, enable1, record);
            fpga_->WritePatternEnable(p + i, 0);
        } else {
            fpga_->WritePatternEnable(i, 0);
            fpga_->WritePattern(p + i, enable0, record);
        }
    }
    // 7. Extra words: pairs from byte 8 of the sequencer block.
    for (std::uint32_t i = 0; i < w; ++i) {
        const std::uint32_t value = ReadLe32(image + extraAt + 4ull * i);
        const std::uint32_t at = 2 * (i + 1);
        if (at + 1 >= fpga_->sequencerBlock.size())
            break;
        fpga_->sequencerBlock[at] = value == 2 ? 0 : 2 - value;
        fpga_->sequencerBlock[at + 1] = value == 2 ? 1 : 0;
    }
    // 8. The load pulse.
    fpga_->sequencerBlock[0] &= ~1u;
    fpga_->sequencerBlock[0] |= 1u;
    fpga_->sequencerBlock[0] &= ~1u;
    return 0;
}

} // namespace sim
