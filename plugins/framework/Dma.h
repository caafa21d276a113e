#pragma once
// One DMA channel of the exerciser. Channel 0 carries the command thread's
// bus accesses (synchronous transfers, configuration cycles, command lists);
// channels 1 and 2 carry the host's DMA starts and report completion from
// the exerciser's interrupt bits. Data passes the channel's staging area in
// the hardware model's memory.

#include "plugins/framework/DmaReg.h"
#include "platform/Event.h"

#include <cstdint>
#include <memory>

namespace sim {

class CExerciserHW;

// What answers the configuration cycles of a channel: a 4-byte cycle at a
// configuration address of the bus mode; a read fills data. The result is
// the cycle's (0, or 1 when no function claims it). A memory read of 4
// bytes that a function claims fills data and gives true; what no function
// claims leaves the channel's local memory as it is.
class IConfigTarget {
public:
    virtual ~IConfigTarget() = default;
    virtual std::uint32_t ConfigCycle(std::uint32_t busMode, std::uint32_t address, bool write, std::uint8_t* data,
                                      std::uint32_t byteEnables) = 0;
    virtual bool MemoryRead(std::uint64_t, std::uint8_t*) { return false; }
};

enum DmaState : std::int32_t {
    kDmaRunning = 0,
    kDmaWaitingForTrigger = 1,
    kDmaDone = 2,
    kDmaAborted = 3,
    kDmaFailed = 4,
};

// The host's DMA start request (payload of 516, 15 words).
struct DmaStartRequest {
    std::uint32_t channel = 0;
    std::uint64_t source = 0;
    std::uint64_t destination = 0;
    std::uint32_t size = 0;
    std::uint32_t dataSize = 4;
    std::uint32_t direction = 0; // 0 bus to bus, 1 bus to local memory, 2 local memory to bus
    std::uint32_t repeats = 1;   // 0 endless
    std::uint32_t burst = 0;
    std::uint32_t readCommand = 0;
    std::uint32_t writeCommand = 0;
    std::uint32_t sourceIncrement = 1;
    std::uint32_t destinationIncrement = 1;
    std::uint32_t trigger = 0;

    static DmaStartRequest FromWords(const std::uint32_t (&w)[15]);
};

class CDma {
public:
    CDma(int channel, CExerciserHW* hardware);
    ~CDma();
    CDma(const CDma&) = delete;
    CDma& operator=(const CDma&) = delete;

    // The register model for the bus mode (0 PCI, 1 PCI-X, 2 VME; another
    // mode gets none and cannot transfer). A given model is used as it is.
    bool Init(std::uint32_t busMode);
    bool Init(std::unique_ptr<CDmaReg> registers, std::uint32_t busMode = 0);
    std::uint32_t BusMode() const { return busMode_; }

    std::uint32_t StagingBase() const { return regs_ ? regs_->StagingBase() : 0; }
    std::uint32_t StagingSize() const { return regs_ ? regs_->StagingSize() : 0; }
    CDmaReg* Registers() { return regs_.get(); }
    int Channel() const { return channel_; }

    void SetConfiguredDevice(std::uint32_t device) { configuredDevice_ = device; }
    std::uint32_t GetConfiguredDevice() const { return configuredDevice_; }
    void SetListMode(bool on);
    bool GetListMode() const { return listMode_; }
    void SetRepeats(std::int32_t repeats) { repeatsLeft_ = repeats; }
    std::int32_t GetRepeats() const { return repeatsLeft_; }
    DmaState GetState() const { return state_; }
    void SetState(DmaState state) { state_ = state; }
    void SetCompletionFlag(bool set) { completion_ = set; }
    bool GetCompletionFlag() const { return completion_; }
    void SetStartFlag(bool set) { startFlag_ = set; }
    bool GetStartFlag() const { return startFlag_; }
    plat::Event& CompletionEvent() { return completionEvent_; }
    // Configuration reads and writes that complete reach this target
    // (not owned); without one they move no data.
    void SetConfigTarget(IConfigTarget* target) { configTarget_ = target; }

    // A synchronous transfer (channel 0); self 0 means work it out.
    std::uint32_t Transfer(std::uint64_t busAddress, std::uint32_t localAddress, std::uint32_t length,
                           std::uint32_t burst, std::uint32_t command, std::uint32_t dataSize,
                           std::uint32_t self = 0);
    // Channels 1 and 2: programs the host's start request; 0 when it is in the chain.
    std::uint32_t StartChannel(const DmaStartRequest& request);
    void Run();
    void Abort();
    // Completion handling of channels 1 and 2 (12: more to do, restart).
    std::uint32_t Decode();
    std::uint32_t Continue();
    std::uint32_t Wait();
    std::uint32_t Single(std::uint64_t busAddress, std::uint32_t localAddress, std::uint32_t command,
                         std::uint32_t byteEnables);
    // 4-byte configuration cycles through the staging area.
    std::uint32_t ConfigRead(std::uint32_t reg, std::uint32_t function, std::uint32_t device, std::uint32_t bus,
                             std::uint32_t* value);
    std::uint32_t ConfigWrite(std::uint32_t reg, std::uint32_t function, std::uint32_t device, std::uint32_t bus,
                              std::uint32_t value);

private:
    std::uint32_t WorkOutSelf(std::uint64_t busAddress, std::uint32_t command) const;
    std::uint32_t ConfigCycles(std::uint64_t busAddress, std::uint32_t localAddress, std::uint32_t length,
                               std::uint32_t command, std::uint32_t byteEnables);

    CExerciserHW* hw_;
    std::uint32_t busMode_ = 0;
    std::unique_ptr<CDmaReg> regs_;
    plat::Event completionEvent_{true, false};
    int channel_;
    bool completion_ = false;
    DmaTransfer transfer_;
    bool endless_ = false;
    std::int32_t repeatsLeft_ = 0;
    DmaState state_ = kDmaDone;
    std::uint32_t configuredDevice_ = 0xFFFF;
    bool listMode_ = false;
    bool startFlag_ = true;
    IConfigTarget* configTarget_ = nullptr;
};

} // namespace sim
