#pragma once
// A VME transfer engine of the VME exerciser: runs transfers between VME
// addresses and the exerciser's local memory through the PCI-to-VME
// bridge. Kind 0 serves the command thread (DMA channel 0), kinds 1 and 2
// the module's DMA channels 1 and 2. A transfer of 4- or 8-byte cycles is
// a list of bridge descriptors (never across a 2 KB boundary unless whole
// blocks fit up to it); 1- and 2-byte cycles are single cycles through the
// bridge's window. The simulated bridge moves no data and reports no
// completion: a list counts as run once its descriptors are started.

#include "plugins/simulator/VmeReg.h"

#include "platform/Event.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace sim {

class CDma;
class CExerciserHW;
class CVmeBridge;

// The host's VME DMA start request (payload of 516, 11 words).
struct VmeDmaRequest {
    std::uint64_t source = 0;
    std::uint64_t destination = 0;
    std::uint32_t modifier = 0;
    std::uint32_t size = 0;
    std::uint32_t dataSize = 4;
    std::uint32_t direction = 0; // 0 VME to VME, 1 VME to local memory, 2 local memory to VME
    std::uint32_t repeats = 1;   // 0 endless
    std::uint32_t blockLength = 0;
    std::uint32_t trigger = 0;

    static constexpr std::uint32_t kBytes = 44;
    static VmeDmaRequest FromWords(const std::uint32_t (&w)[11]);
};

// The engine states (as the DMA channels').
enum VmeEngineState : std::int32_t {
    kVmeRunning = 0,
    kVmeWaitingForTrigger = 1,
    kVmeDone = 2,
    kVmeStopped = 3,
    kVmeError = 4,
};

// The interrupt status record: seven level flags and the vector (29 bytes).
using VmeInterruptStatus = std::array<std::uint8_t, 29>;

class CVmeXferEngine {
public:
    static constexpr std::uint32_t kBoundary = 0x800;
    static constexpr std::uint32_t kMaxCycles = 0x1FFFFF;
    static constexpr std::uint32_t kWindowSize = 0x800000;

    CVmeXferEngine(int kind, CExerciserHW* hardware, CDma* dma, CVmeBridge* bridge);
    ~CVmeXferEngine();
    CVmeXferEngine(const CVmeXferEngine&) = delete;
    CVmeXferEngine& operator=(const CVmeXferEngine&) = delete;

    bool Create();

    // Single cycles through the window, kind 6 (read) or 7 (write); 14 on a failure.
    std::uint32_t SingleTransfer(std::uint64_t vme, std::uint32_t local, std::uint32_t length,
                                 std::uint32_t modifier, bool read, std::uint32_t dataSize);
    // A transfer of the command thread: single cycles below 4 bytes, else
    // a descriptor list, run at once outside list mode. 0, 10 (bad data
    // size), 14 or the error an interrupt reported.
    std::uint32_t Transfer(std::uint64_t vme, std::uint32_t local, std::uint32_t length, std::uint32_t blockLength,
                           std::uint32_t modifier, bool read, std::uint32_t dataSize, std::uint32_t slaveSelect);
    // Runs the list as it stands (list mode: the collected transfers).
    std::uint32_t RunList();
    // DMA of the module's channels.
    std::uint32_t PrepareDma(const VmeDmaRequest& request, std::uint32_t transferMode);
    bool StartFirst();
    // On a DMA interrupt: 12 while the list goes on, else the end result.
    std::uint32_t Advance();
    void Stop();
    std::uint32_t ReadClearInterruptStatus();
    VmeInterruptStatus InterruptStatus();

    // The bridge's set-up at the command thread's start (engine 0); the
    // bridge flag (1 when bit 8 of register 0x70 is clear) in *flag.
    bool InitBridge(std::uint32_t* flag);
    // Option words of 514 (w0-w3) and 564 (two words), interrupt (515),
    // target windows (512: enable, base low, high, size, four space flags).
    bool ApplyOptions(const std::uint32_t (&w)[4]);
    bool ApplyExtendedOptions(const std::uint32_t (&w)[2]);
    bool ApplyInterrupt(std::uint32_t mode, const std::uint32_t (&levels)[7], std::uint8_t vector);
    bool ApplyTargetWindows(const std::uint32_t (&w)[8]);
    bool SystemReset();

    CVmeReg& Bridge() { return *bridge_; }
    CDma* Dma() const { return dma_; }
    int Kind() const { return kind_; }
    const std::vector<VmeDescriptor>& List() const { return list_; }
    std::uint32_t ListPosition() const { return listPosition_; }
    void SetListMode(bool on);
    bool ListMode() const { return listMode_; }
    void ClearList() { list_.clear(); listPosition_ = 0; }
    std::int32_t GetState() const { return state_.load(); }
    void SetState(std::int32_t s) { state_.store(s); }
    std::uint32_t GetError() const { return error_.load(); }
    void SetError(std::uint32_t e) { error_.store(e); }
    plat::Event& GetEvent() { return *event_; }
    std::uint32_t TransferMode() const { return transferMode_.load(); }
    void SetTransferMode(std::uint32_t mode) { transferMode_.store(mode); }
    std::uint32_t Slot() const { return slot_; }

    // The descriptor words of one element (exposed for the list's users).
    VmeDescriptor MakeDescriptor(std::uint64_t vme, std::uint32_t local, std::uint32_t bytes, bool read) const;

private:
    // Appends the elements of the current members' transfer.
    void BuildList();
    std::uint32_t ElementSize(std::uint64_t vme, std::uint32_t stagingLimit) const;

    std::unique_ptr<CVmeReg> bridge_;
    std::unique_ptr<plat::Event> event_;
    CExerciserHW* hw_;
    CDma* dma_;
    CVmeBridge* bridgeFile_;
    int kind_;
    std::uint64_t vmeAddress_ = 0;
    std::uint64_t secondAddress_ = 0;
    std::uint32_t localAddress_ = 0;
    std::uint32_t remaining_ = 0;
    std::uint32_t blockLength_ = 1;
    std::uint32_t modifier_ = 0;
    std::uint32_t dataSize_ = 4;
    std::uint32_t direction_ = 1;
    bool startOnTrigger_ = false;
    // Set by the command thread's options, read by the module's DMA start.
    std::atomic<std::uint32_t> transferMode_{0};
    std::uint32_t slaveSelect_ = 0;
    std::int32_t repeat_ = 0;
    bool endless_ = false;
    std::atomic<std::int32_t> state_{kVmeDone};
    std::vector<VmeDescriptor> list_;
    std::uint32_t listPosition_ = 0;
    bool listMode_ = false;
    std::atomic<std::uint32_t> error_{0};
    std::uint32_t slot_ = 0;
};

} // namespace sim
