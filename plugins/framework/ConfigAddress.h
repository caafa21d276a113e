#pragma once
// PCI configuration addresses for the board's bus mode, and the bus command
// classes the exerciser's DMA channels need. Bus modes: 0 PCI, 1 PCI-X,
// 2 VME (encoded as PCI), anything else has no configuration cycles.

#include <cstdint>

namespace sim {

constexpr std::uint32_t kNoDevice = 0xFFFF;
constexpr std::uint32_t kBusCmdConfigRead = 10;
constexpr std::uint32_t kBusCmdConfigWrite = 11;

// Type 1 when bus is not 0; Type 0 selects the device by its IDSEL bit
// (from bit 11 on PCI, from bit 16 on PCI-X). 0 for a mode without cycles.
std::uint32_t EncodeConfigAddress(std::uint32_t busMode, std::uint32_t reg, std::uint32_t function,
                                  std::uint32_t device, std::uint32_t bus);
// The device a configuration address selects (kNoDevice when no IDSEL bit is set on PCI).
std::uint32_t DecodeConfigDevice(std::uint32_t busMode, std::uint32_t address);
// The bus number of a Type 1 configuration read, else 0.
std::uint32_t ConfigReadBusNumber(std::uint32_t busCommand, std::uint32_t address);
// Bus commands 0, 2, 6, 8, 10, 12 and 14 read.
bool IsReadCommand(std::uint32_t busCommand);

// The same for the board's current bus mode.
std::uint32_t EncodeConfigAddress(std::uint32_t reg, std::uint32_t function, std::uint32_t device,
                                  std::uint32_t bus);
std::uint32_t DecodeConfigDevice(std::uint32_t address);

} // namespace sim
