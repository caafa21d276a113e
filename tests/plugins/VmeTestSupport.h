#pragma once
// The VME exerciser's bridge as the tests see it: a register model of a
// DMA channel that records every master transfer with the word in the
// staging area at that moment, so the bridge register writes (4-byte
// configuration and memory writes) read back as {offset, value}.

#include "plugins/framework/DmaReg.h"
#include "plugins/framework/ExerciserHW.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace vmetest {

struct MasterTransfer {
    sim::DmaTransfer t;
    std::uint32_t word = 0; // the staging word as the transfer started
};

struct BridgeWrite {
    std::uint32_t offset;
    std::uint32_t value;
    bool operator==(const BridgeWrite&) const = default;
};

class RecordingVmeReg : public sim::CDmaRegPCI {
public:
    RecordingVmeReg(sim::CExerciserHW* hw, int channel) : CDmaRegPCI(hw, channel, true), hw_(hw) {}
    void Program(const sim::DmaTransfer& t) override
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            transfers_.push_back({t, t.length >= 4 ? hw_->ReadWord(t.localAddress) : 0});
        }
        CDmaRegPCI::Program(t);
    }
    std::vector<MasterTransfer> Transfers()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return transfers_;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        transfers_.clear();
    }
    // The bridge register writes: configuration writes (11) at 0x20000 +
    // offset and memory writes (3) at 0xA0000000 + offset, 4 bytes each.
    std::vector<BridgeWrite> Writes()
    {
        std::vector<BridgeWrite> out;
        for (const auto& m : Transfers()) {
            if (m.t.length != 4)
                continue;
            if (m.t.command == 11)
                out.push_back({static_cast<std::uint32_t>(m.t.busAddress - 0x20000), m.word});
            else if (m.t.command == 3)
                out.push_back({static_cast<std::uint32_t>(m.t.busAddress - 0xA0000000u), m.word});
        }
        return out;
    }
    // The last value written to a register (0 when none was).
    std::uint32_t Last(std::uint32_t offset)
    {
        std::uint32_t v = 0;
        for (const auto& w : Writes())
            if (w.offset == offset)
                v = w.value;
        return v;
    }

private:
    sim::CExerciserHW* hw_;
    std::mutex mutex_;
    std::vector<MasterTransfer> transfers_;
};

} // namespace vmetest
