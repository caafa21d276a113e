#pragma once
// The command thread of the simulated VME exerciser: VME master commands
// (display, modify, write, fill, test, compare, cycle sequence, exercise),
// interrupt acknowledge, target windows, interrupts, options, save, load
// and command lists, each VME access a transfer of engine 0 through the
// PCI-to-VME bridge. The simulated VME bus answers a read with what the
// staging area holds, so a read-back compares equal to what was written.

#include "plugins/framework/Dma.h"
#include "plugins/framework/ExerciserCmdThread.h"

#include "plugins/simulator/VmeXferEngine.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace sim {

class CVmeBridge;

// The settings the status record carries.
struct VmeSettings {
    std::uint8_t options[16] = {};         // block A: the last options (514)
    std::uint8_t extendedOptions[8] = {};  // block B: the last extended options (564)
    std::uint8_t targetWindows[32] = {};   // block C: the last target window request (512)
    VmeInterruptStatus interrupts{};       // the VME interrupt status
};

class CVmeExerciserCmdThread : public CExerciserCmdThread {
public:
    // A single transfer of a command list (1- and 2-byte cycles), 10 words.
    struct QueuedTransfer {
        std::uint32_t vmeLow, vmeHigh, local, length, modifier, read, dataSize, blockLength, slaveSelect, unused;
    };
    static constexpr std::uint32_t kListEntryBytes = 52;

    CVmeExerciserCmdThread(HostMessage* slot, CExerciserHW* hardware, plat::Event* taken, int variant,
                           CMsgThread* module, CVmeBridge* bridge);
    ~CVmeExerciserCmdThread() override;

    const char* GetName() const override { return "VME ExerciserCmdThread"; }
    bool Create() override;
    // The bridge's set-up, the kept options applied, the interrupt status read.
    bool InitHardware() override;
    const char* StageLoadData(const HostMessage* m) override;
    bool CommandListBusy() const override { return listRunning_.load(); }
    void OnInterrupt(int bits) override;

    std::uint32_t BridgeFlag() const { return bridgeFlag_; }
    CDma* Dma0() const { return dma0_.get(); }
    CVmeXferEngine* Engine0() const { return engine0_.get(); }
    VmeSettings Settings() const;
    std::uint32_t TransferMode() const;
    std::size_t QueuedCount() const { return queued_.size(); }

protected:
    void RunCommand(const HostMessage& command) override;

private:
    std::uint32_t StagingAddress(std::uint64_t vme, std::uint32_t dataSize) const;
    // The next piece of a range from a staging place: up to the end of the staging area.
    std::uint32_t Piece(std::uint64_t left, std::uint32_t staging) const;
    std::uint32_t Vme(std::uint64_t address, std::uint32_t local, std::uint32_t length, std::uint32_t blockLength,
                      std::uint32_t modifier, bool read, std::uint32_t dataSize, std::uint32_t slaveSelect = 0);

    // The staging place and room of a piece of the data size.
    PiecePlace Place(std::uint32_t dataSize) const;
    // The pattern of a command: the seed is 0 for kinds 0 and 1 and the start address for kind 2.
    void SetPattern(std::uint32_t kind, std::uint64_t start, std::uint64_t seed, std::uint32_t dataSize);

    // The page dialogue of m, d, pm and pd: the page of length bytes read at
    // each address (lanes: at the address's byte lanes in the staging area),
    // shown after its head, moved by the keys; a modify writes new values.
    void Page(std::uint64_t address, std::uint64_t mask, std::uint32_t size, std::uint32_t length, bool modify,
              bool lanes, const PieceTransfer& transfer);

    void ConfigScan(std::uint16_t code);
    void Test();
    void Modify();
    void Display();
    void Fill();
    void Write();
    void Compare();
    void CycleSequence();
    void Exercise();
    void InterruptAcknowledge();
    // A settings command of N words: applied to the bridge, kept for the
    // status record, replied (a bridge access that fails gives 14).
    template <std::size_t N>
    void KeepSetting(std::uint8_t (&kept)[4 * N], bool (CVmeXferEngine::*apply)(const std::uint32_t (&)[N]));
    void TargetWindows();
    void Options();
    void Interrupt();
    void ExtendedOptions();
    void SystemReset();
    void Save();
    void Load();
    void CommandList();
    void PciSide(bool modify);

    CVmeBridge* bridge_;
    std::unique_ptr<CDma> dma0_;
    std::unique_ptr<CVmeXferEngine> engine0_;
    std::vector<QueuedTransfer> queued_;
    std::atomic<bool> listRunning_{false};
    std::uint32_t bridgeFlag_ = 1;
    std::uint32_t fillSeed_ = 0;
    mutable std::mutex settingsLock_;
    VmeSettings settings_;
};

} // namespace sim
