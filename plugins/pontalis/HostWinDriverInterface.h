#pragma once
// The bus access of the host exerciser's routines: the driver wrapper
// bound to the exerciser's hardware model, so that data is addressed by
// local address (below 800000h the target window, from 800000h up the
// model's staging area) and every access gives an exerciser result:
// 0 done, 1 failed, 10 refused because bus writes are switched off.

#include "plugins/pontalis/QbWinDriver.h"

#include <cstdint>

namespace sim {
class CExerciserHW;
}

namespace pontalis {

constexpr std::uint32_t kStagingBase = 0x800000;
constexpr std::uint32_t kResultDone = 0;
constexpr std::uint32_t kResultFailed = 1;
constexpr std::uint32_t kResultWritesOff = 10;

inline constexpr const char* kTextWritesOff =
    "ERROR: Bus writes are switched off in the host exerciser settings (Tools > Host PC > Host Exerciser Settings)!";

class CHostWinDriverInterface : public CQbWinDriver {
public:
    explicit CHostWinDriverInterface(sim::CExerciserHW* hardware) : hw_(hardware) {}

    bool FindPciExpressCapability(std::uint32_t* offsetOut, std::uint32_t bus, std::uint32_t slot,
                                  std::uint32_t function) override
    {
        return CQbWinDriver::FindPciExpressCapability(offsetOut, bus, slot, function);
    }

    std::uint32_t TransferLocal(std::uint32_t address, std::uint32_t addressHigh, std::uint32_t localAddress,
                                std::uint32_t byteCount, std::uint32_t burst, std::uint32_t busCommand,
                                std::uint32_t dataSize);
    std::uint32_t AddTransferLocal(std::uint32_t address, std::uint32_t addressHigh, std::uint32_t localAddress,
                                   std::uint32_t byteCount, std::uint32_t burst, std::uint32_t busCommand,
                                   std::uint32_t dataSize);
    std::uint32_t ConfigTransferLocal(std::uint32_t busCommand, std::uint32_t bus, std::uint32_t slot,
                                      std::uint32_t function, std::uint32_t reg, std::uint32_t byteCount,
                                      std::uint32_t dataSize, std::uint32_t localAddress);
    std::uint32_t RunTransfersResult();
    static bool IsReadCommand(std::uint32_t busCommand);

    // The target window: the first size bytes of the model's local memory
    // stand in for the locked host buffer (nothing on the bus can master
    // into process memory, so its bus address is 0). Sizes are rounded up
    // to pages; false for 0, more than the local memory or the cap.
    bool LockWindow(WdSystemMemory_T& window);
    void UnlockWindow(WdSystemMemory_T& window);
    std::uint32_t WindowSize() const { return windowSize_; }

    // The process address of byteCount bytes at a local address; null when
    // they are not all in the window or the staging area.
    std::uint8_t* LocalPointer(std::uint32_t localAddress, std::uint32_t byteCount) const;

private:
    std::uint32_t Result(bool ok) const { return ok ? kResultDone : WriteRefused() ? kResultWritesOff : kResultFailed; }

    sim::CExerciserHW* hw_;
    std::uint32_t windowSize_ = 0;
};

} // namespace pontalis
