#pragma once
// Tooltip tables of one DWORD of PCI configuration space, and the payload
// tables of the PCI Express payload field.

#include <cstdint>
#include <string>

namespace pcie {

// Table of the register DWORD d at byte offset `offset` (0x00 to 0x3C) with
// byte enables be; empty for offsets without a table or when no enabled
// byte has one. folder holds "pcivendors.ini" and "pcidevices.ini"; the
// names from them are cut and escaped as PciNames.h says.
std::string ConfigRegisterTable(std::uint32_t offset, std::uint32_t d, std::uint32_t be, const std::string& folder);

// The slot power limit table of a set slot power limit message's DWORD.
std::string SlotPowerTable(std::uint32_t d);

} // namespace pcie
