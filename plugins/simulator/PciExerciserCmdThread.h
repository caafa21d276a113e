#pragma once
// The command thread of the simulated PCI/PCI-X exerciser: bus-master
// commands, settings commands, single accesses and configuration cycles,
// every bus access a transfer on DMA channel 0 through its staging area.
// No bus answers in the simulator: a transfer completes at once and moves
// no data, so a read returns what the last write left in the staging area.

#include "plugins/framework/ExerciserCmdThread.h"

#include "plugins/simulator/ConfigSpace.h"
#include "plugins/simulator/SimConfigTargets.h"

#include "plugins/framework/Dma.h"

#include <array>
#include <cstdint>
#include <memory>

namespace sim {

class CPciExerciserCmdThread : public CExerciserCmdThread {
public:
    CPciExerciserCmdThread(HostMessage* slot, CExerciserHW* hardware, plat::Event* taken, int variant,
                           CMsgThread* module, std::uint32_t busMode, bool noDevice);
    ~CPciExerciserCmdThread() override;

    const char* GetName() const override { return "PCI ExerciserCmdThread"; }
    bool Create() override;
    bool InitHardware() override;
    void ReadTargetSettings() override;
    void ReadBarSettings() override;
    void SetExercisedLines(std::uint32_t mask) override { exercisedLines_.store(mask); }
    std::uint32_t GetExercisedLines() const override { return exercisedLines_.load(); }
    const char* StageLoadData(const HostMessage* m) override;
    bool CommandListBusy() const override { return dma0_ && dma0_->GetListMode(); }
    // Quit while a list runs: channel 0 stops, the list ends (551).
    void AbortCommandList() override;
    static constexpr std::uint32_t kListEntryBytes = 48;
    // A 32-byte settings record (28 bytes and a word) no command uses.
    void GetOptionRecord(std::uint8_t out[32]) const;

    CDma* Dma0() const { return dma0_.get(); }
    CConfigSpace* ConfigSpace() const { return config_.get(); }
    // The functions the configuration cycles reach.
    CSimConfigBus& ConfigBus() { return configBus_; }
    // The start timer ran out: the configuration state becomes 2.
    static void SetConfigState(std::uint32_t state);
    static std::uint32_t ConfigState();

    // The settings blocks for the status record.
    void CopyOptions(std::uint8_t out[32]) const;
    void CopyExtendedOptions(std::uint8_t out[46]) const;
    void CopyTargetWindows(std::uint8_t out[44]) const;
    void CopyBars(std::uint8_t out[120]) const;
    void CopyInterruptLines(std::uint8_t out[16]) const;
    // The interrupt line block from the line register and the exercised lines.
    void RefreshInterruptLines();

protected:
    void RunCommand(const HostMessage& command) override;

private:
    // Staging place of a bus address for a data size and command.
    std::uint32_t StagingAddress(std::uint64_t busAddress, std::uint32_t dataSize, std::uint32_t command) const;
    bool E2Unaligned(std::uint32_t command) const;
    // Bytes from a staging place to the end of the staging area, whole units of 8.
    std::uint32_t StagingRoom(std::uint32_t staging) const;
    // The staging place and room of a piece, at most burst bytes when it is not 0.
    PiecePlace Place(std::uint32_t dataSize, std::uint32_t command, std::uint32_t burst) const;
    std::uint32_t Bus(std::uint64_t address, std::uint32_t local, std::uint32_t length, std::uint32_t burst,
                      std::uint32_t command, std::uint32_t dataSize);

    void Display();
    void Modify();
    void Write();
    void Fill();
    void Compare();
    void Test();
    void Traffic();
    void Sweep();
    void InterruptAcknowledge();
    void SpecialCycle();
    void SaveBusMemory();
    void LoadBusMemory();
    void TargetWindow();
    void Options();
    void ExtendedOptions();
    void Bars();
    void InterruptLines();
    void SingleAccess(std::uint16_t code);
    void ConfigDisplay();
    void ConfigModify();
    void ConfigWrite();
    void BarProbe();
    void ConfigScan(std::uint16_t code);
    void ReadConfigSpace();
    void CommandList();
    void EndCommandList();

    std::uint32_t busMode_;
    bool noDevice_;
    std::unique_ptr<CDma> dma0_;
    std::unique_ptr<CConfigSpace> config_;
    CSimConfigBus configBus_;
    std::vector<std::uint8_t> configBusScan_;   // the scan data the bus was built from
    void RefreshConfigBus();
    std::atomic<std::uint32_t> exercisedLines_{0};
    std::uint32_t scanOptions_[3] = {1, 1, 1};
    // The chain filled up at entry fullIndex_ of the running list.
    bool listFull_ = false;
    std::uint32_t fullIndex_ = 0;
};

} // namespace sim
