/*
 * Lets the exerciser's routines name their data by local address while the driver wrapper works on
 * process pointers. Each transfer first passes LocalPointer, which checks the range and points
 * into the hardware model's memory, and Result then turns the wrapper's yes or no into a result
 * code. LockWindow has to succeed before data below kStagingBase can be reached, since windowSize_
 * is 0 until then. The staging area needs only the model's memory.
 */
#include "plugins/pontalis/HostWinDriverInterface.h"

#include "plugins/framework/ConfigAddress.h"
#include "plugins/framework/ExerciserHW.h"

#include <cstring>

namespace pontalis {

std::uint8_t* CHostWinDriverInterface::LocalPointer(std::uint32_t localAddress, std::uint32_t byteCount) const
{
    if (!hw_ || !hw_->HasMemory())
        return nullptr;
    if (localAddress < kStagingBase) {
        // Subtracting instead of adding keeps the test from wrapping. With a window of 10000h,
        // address FFF0h has 10h bytes left, so a count of 20h is refused.
        if (localAddress > windowSize_ || byteCount > windowSize_ - localAddress)
            return nullptr;
    } else if (!sim::CExerciserHW::InRange(localAddress, byteCount)) {
        return nullptr;
    }
    return hw_->Memory() + localAddress;
}

std::uint32_t CHostWinDriverInterface::TransferLocal(std::uint32_t address, std::uint32_t, std::uint32_t localAddress,
                                                     std::uint32_t byteCount, std::uint32_t, std::uint32_t busCommand,
                                                     std::uint32_t dataSize)
{
    std::uint8_t* p = LocalPointer(localAddress, byteCount);
    return p ? Result(Transfer(busCommand, address, byteCount, dataSize, p)) : kResultFailed;
}

std::uint32_t CHostWinDriverInterface::AddTransferLocal(std::uint32_t address, std::uint32_t,
                                                        std::uint32_t localAddress, std::uint32_t byteCount,
                                                        std::uint32_t, std::uint32_t busCommand,
                                                        std::uint32_t dataSize)
{
    std::uint8_t* p = LocalPointer(localAddress, byteCount);
    if (!p) {
        // Unlike TransferLocal, a bad local address here also unregisters the cards before the
        // failure is returned.
        UnregisterCards();
        return kResultFailed;
    }
    return Result(AddTransfer(busCommand, address, byteCount, dataSize, p));
}

std::uint32_t CHostWinDriverInterface::ConfigTransferLocal(std::uint32_t busCommand, std::uint32_t bus,
                                                           std::uint32_t slot, std::uint32_t function,
                                                           std::uint32_t reg, std::uint32_t byteCount,
                                                           std::uint32_t dataSize, std::uint32_t localAddress)
{
    std::uint8_t* p = LocalPointer(localAddress, byteCount);
    return p ? Result(ConfigTransfer(busCommand, bus, slot, function, reg, byteCount, dataSize, p)) : kResultFailed;
}

std::uint32_t CHostWinDriverInterface::RunTransfersResult() { return Result(RunTransfers()); }

bool CHostWinDriverInterface::IsReadCommand(std::uint32_t busCommand) { return sim::IsReadCommand(busCommand); }

// The results are cleared first, so a refused call leaves no pointer behind. The requested size
// stays as it was on failure and becomes the rounded size on success.
bool CHostWinDriverInterface::LockWindow(WdSystemMemory_T& window)
{
    window.busAddress = 0;
    window.processAddress = nullptr;
    window.handle = 0;
    if (window.size == 0 || window.size > kStagingBase || !hw_ || !hw_->HasMemory() || !IsOpen())
        return false;
    // 1001h becomes 2000h. The size was limited to kStagingBase before, so the addition cannot
    // overflow and the rounded window cannot reach into the staging area.
    const std::uint32_t size = (window.size + 4095u) & ~4095u;
    // The same limit as a buffer of the program's own (tests set it).
    WdSystemMemory_T probe;
    // The probe is freed at once. It only asks whether a buffer of this size would be granted; the
    // window itself lies in the model's memory.
    probe.size = size;
    if (!AllocateSystemMemory(probe))
        return false;
    FreeSystemMemory(probe);
    // Data left by an earlier window must not show up in the new one.
    std::memset(hw_->Memory(), 0, size);
    window.processAddress = hw_->Memory();
    window.size = size;
    window.handle = 1;
    windowSize_ = size;
    return true;
}

// No memory is released, since the window is part of the model's memory. With windowSize_ at 0,
// LocalPointer refuses data below kStagingBase from here on.
void CHostWinDriverInterface::UnlockWindow(WdSystemMemory_T& window)
{
    window = WdSystemMemory_T{};
    windowSize_ = 0;
}

} // namespace pontalis
