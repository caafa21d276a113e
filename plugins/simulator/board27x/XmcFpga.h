#pragma once
// One emulated analyzer FPGA of the XMC board (one per PCI Express link
// direction): plain register memory, zero-filled at creation. Register
// offsets are relative to the FPGA's base (0x10000000 for id 0, 0x12000000
// for id 1). Each block is written by one module thread; the interrupt-enable
// word and the control block, which several modules change a bit at a time,
// are atomic.

#include "plugins/simulator/xmc/XmcTraceSize.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace sim {

// The trace sizes (CXmcTraceSize) are set when a trace is loaded, while no
// index build runs.
class CXmcFpga : public CXmcTraceSize {
public:
    static constexpr std::uint32_t kBase0 = 0x10000000;
    static constexpr std::uint32_t kBase1 = 0x12000000;
    static constexpr std::uint32_t kSequencerEntries = 65536;
    static constexpr std::uint32_t kPatternUnits = 8;
    static constexpr std::uint32_t kPatternWords = 15;   // 60 bytes per block
    static constexpr std::uint32_t kIpmiRingBytes = 0x4000;
    static constexpr std::uint32_t kLinkControlWords = 256;   // 1024 bytes

    // Interrupt-enable bits: 1-4 analyzer, 5 protocol checker, 6 statistics, 7 IPMI.
    enum : std::uint32_t { kIrqTrigger = 1u << 1, kIrqSampling = 1u << 2, kIrqLink = (1u << 3) | (1u << 4) };

    explicit CXmcFpga(int id);

    int Id() const { return id_; }
    std::uint32_t Base() const { return id_ == 0 ? kBase0 : kBase1; }

    // Blocks (words of 32 bits unless said).
    // 0x00100000: 0 reset, 1 mode register, 3 bit 0 link up. Atomic: the
    // analyzer's setup and the statistics module both change the mode register.
    std::array<std::atomic<std::uint32_t>, 4> control{};
    std::array<std::uint32_t, kLinkControlWords> linkControl{};   // 0x00400000
    std::array<std::array<std::uint32_t, kPatternWords>, kPatternUnits> patternFirst{};    // 0x00600000 + i * 0x100000
    std::array<std::array<std::uint32_t, kPatternWords>, kPatternUnits> patternSecond{};   // 0x00620000 + i * 0x100000
    std::array<std::uint32_t, 17> sequencerBlock{};  // 0x00F00000: 0 bit 0 load pulse, 1 bits 7-10 state, pairs from byte 8
    std::array<std::uint32_t, 12> trigger{};         // 0x00F80000: 0 amount, 2, 4 bit 0 arm, bit 1 post-trigger mode
    std::array<std::uint32_t, 8> page{};             // 0x01400000: word 0 page select
    std::vector<std::uint16_t> sequencer;            // 0x00E00000, FPGA id 0 only
    // The IPMI controller fills the ring and then moves the write position;
    // the analyzer thread reads the position, then the bytes before it.
    std::vector<std::uint8_t> ipmiRing;              // 0x01500000, FPGA id 0 only
    std::array<std::atomic<std::uint32_t>, 8> ipmiControl{};   // 0x01520000: 1 write position / 2, 5 status

    // The interrupt-enable word (interrupt block word 1).
    std::uint32_t InterruptEnable() const { return interruptEnable_.load(); }
    void SetInterruptBits(std::uint32_t bits) { interruptEnable_.fetch_or(bits); }
    void ClearInterruptBits(std::uint32_t bits) { interruptEnable_.fetch_and(~bits); }

    std::uint32_t captureOption = 0;   // setup word 0
    // The analyzer run state: 0 empty, 1 sampling, 2 triggered, 3 completed, 4 halted.
    std::uint32_t RunState() const { return runState_.load(); }
    void SetRunState(std::uint32_t state) { runState_.store(state); }

    void ResetPulse();
    void ArmPulse();
    void SelectPage(std::uint32_t p) { page[0] = p & 3u; }
    std::uint32_t SequencerState() const { return (sequencerBlock[1] >> 7) & 0xFu; }

    // A 120-byte pattern record into unit i: enable word, record bytes 8-63
    // into the second block from byte 4, bytes 64-119 into the first block
    // from byte 4.
    void WritePattern(std::uint32_t unit, std::uint32_t enable, const std::uint8_t* record);
    void WritePatternEnable(std::uint32_t unit, std::uint32_t enable);

private:
    int id_;
    std::atomic<std::uint32_t> interruptEnable_{0};
    std::atomic<std::uint32_t> runState_{0};
};

} // namespace sim
