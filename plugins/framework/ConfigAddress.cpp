/*
 * Turns register, function, device and bus numbers into configuration addresses, and addresses
 * back into device or bus numbers, by the rules of the bus mode. The functions keep no state of
 * their own; the overloads without a mode ask the board state for it at each call.
 */
#include "plugins/framework/ConfigAddress.h"

#include "plugins/framework/BoardState.h"

namespace sim {

namespace {

bool EncodesAsPci(std::uint32_t busMode) { return busMode == 0 || busMode == 2; }

// The single IDSEL bit from 'first' + device; none past bit 31.
std::uint32_t IdselBit(std::uint32_t first, std::uint32_t device)
{
    // Shifting by 32 or more is undefined, hence the test. The last device with a bit is 20 on PCI
    // (11 + 20 = 31) and 15 on PCI-X (16 + 15 = 31).
    const std::uint32_t bit = first + device;
    return bit < 32 ? (1u << bit) : 0u;
}

} // namespace

std::uint32_t EncodeConfigAddress(std::uint32_t busMode, std::uint32_t reg, std::uint32_t function,
                                  std::uint32_t device, std::uint32_t bus)
{
    if (!EncodesAsPci(busMode) && busMode != 1)
        return 0;
    // Register 4 of device 3, function 0, on bus 0 gives 0x4010 on PCI and 0x81810 on PCI-X, which
    // also keeps the device number in bits 11 to 15. On bus 1 both give 0x11811.
    const std::uint32_t low = ((reg & 0x3Fu) << 2) | ((function & 0x7u) << 8);
    if ((bus & 0xFFu) != 0)
        return low | ((device & 0x1Fu) << 11) | ((bus & 0xFFu) << 16) | 1u;
    if (EncodesAsPci(busMode))
        return low | IdselBit(11, device & 0x1Fu);
    return low | ((device & 0x1Fu) << 11) | IdselBit(16, device & 0x1Fu);
}

std::uint32_t DecodeConfigDevice(std::uint32_t busMode, std::uint32_t address)
{
    if (EncodesAsPci(busMode)) {
        // The lowest set bit decides: 0x4010 has bit 14 set, so the device is 3.
        for (std::uint32_t bit = 11; bit < 32; ++bit)
            if (address & (1u << bit))
                return bit - 11;
        return kNoDevice;
    }
    if (busMode == 1)
        return (address >> 11) & 0x1Fu;
    return 0;
}

std::uint32_t ConfigReadBusNumber(std::uint32_t busCommand, std::uint32_t address)
{
    if (busCommand == kBusCmdConfigRead && (address & 1u))
        return (address >> 16) & 0xFFu;
    return 0;
}

bool IsReadCommand(std::uint32_t busCommand)
{
    switch (busCommand) {
    case 0: case 2: case 6: case 8: case 10: case 12: case 14:
        return true;
    default:
        return false;
    }
}

std::uint32_t EncodeConfigAddress(std::uint32_t reg, std::uint32_t function, std::uint32_t device,
                                  std::uint32_t bus)
{
    return EncodeConfigAddress(CBoardState::Instance().BusMode(), reg, function, device, bus);
}

std::uint32_t DecodeConfigDevice(std::uint32_t address)
{
    return DecodeConfigDevice(CBoardState::Instance().BusMode(), address);
}

} // namespace sim
