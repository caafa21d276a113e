#pragma once
// The host exerciser's command thread: every command a real access of this
// machine's bus through the driver wrapper. Data on its way to or from the
// bus is staged in the hardware model's memory from 800000h, at the bus
// address's place in its 8-byte lane; local memory (below 800000h) is the
// target window once the host asked for one. Bus writes and the link
// retrain are refused (10, with a text) unless the settings allow them;
// the switch is read at the start of every command.

#include "plugins/framework/ExerciserCmdThread.h"

#include "plugins/pontalis/HostWinDriverInterface.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace pontalis {

inline constexpr std::uint32_t kReadBackBase = 0xC00000;
inline constexpr const char* kTextNoLocalMemory = "ERROR: Local memory is not allocated!";
inline constexpr const char* kTextNoLinkControl = "ERROR: PCI Express link control register not found!";
inline constexpr const char* kTextLinkControlFailed = "ERROR: Failed writing to PCI Express link control register!";

class CPontalisCmdThread : public sim::CExerciserCmdThread {
public:
    CPontalisCmdThread(sim::HostMessage* slot, sim::CExerciserHW* hardware, plat::Event* taken, int variant,
                       sim::CMsgThread* module);
    ~CPontalisCmdThread() override;

    const char* GetName() const override { return "Host ExerciserCmdThread"; }
    bool InitHardware() override;
    void AbortCommandList() override { listAbort_.store(true); }
    const char* StageLoadData(const sim::HostMessage* m) override;

    CHostWinDriverInterface* Driver() const { return driver_.get(); }
    // The target window settings block (44 bytes) for the status record.
    void CopyWindowBlock(std::uint8_t out[44]) const;
    WdSystemMemory_T Window() const;

protected:
    void RunCommand(const sim::HostMessage& command) override;
    bool LocalMemoryPresent() const override;

private:
    // Staging place of a bus address for a data size (base 800000h or C00000h).
    static std::uint32_t Staging(std::uint64_t address, std::uint32_t size, std::uint32_t base = 0x800000);
    // Local memory source of pattern kind 5 for a bus address.
    std::uint32_t LocalSource(std::uint64_t value, std::uint64_t address, std::uint32_t size) const;
    std::uint32_t Bus(std::uint64_t address, std::uint32_t local, std::uint32_t length, std::uint32_t command,
                      std::uint32_t size);
    // Ends the command after a failed access: 10 with the text when writes
    // are switched off, else 1.
    void EndAccess(std::uint32_t result);
    // The data size word at index i is 1, 2, 4 or 8; else the command ends (10).
    bool DataSize(std::uint32_t i, std::uint32_t* size);
    bool WindowMissing(std::uint32_t kind);
    bool Ended() const { return Stopping() || AbortRequested(); }

    void ConfigScan(std::uint16_t code);
    void ReadExtendedConfigSpace();
    void TargetWindow();
    void SaveRead();
    void LoadWrite();
    void RetrainLink();

    void DisplayMemory();
    void ModifyMemory();
    void WriteMemory();
    void ConfigDisplay();
    void ConfigModify();
    void ConfigWrite();

    void FillMemory();
    void TestMemory();
    void CompareMemory();
    void CycleSequence();
    void ExerciseMemory();
    void RunCommandList();

    std::unique_ptr<CHostWinDriverInterface> driver_;
    mutable std::mutex windowLock_;
    WdSystemMemory_T window_;
    std::uint32_t fillSeed_ = 0;
    std::atomic<bool> listAbort_{false};
};

} // namespace pontalis
