#pragma once
// Address mnemonic lookups of the PCI Express header fields.

#include "model/FieldTypes.h"

#include <cstdint>
#include <string>

namespace pcie {

// Space kinds of address mnemonics.
enum AddrSpace : std::uint32_t { kSpaceMemory = 0, kSpaceIo = 1, kSpaceConfig = 2, kSpaceDeviceId = 3 };

// The first mnemonic of the space whose range holds address, or null.
const CAddrMnemonic* FindAddrMnemonic(const CAddrMnemonicArray* mnemonics, std::uint32_t space,
                                      std::uint64_t address);
// "name : offset" with the mnemonic's offset digits, or the bare name for a
// one-address range.
std::string AddrMnemonicText(const CAddrMnemonic& m, std::uint64_t address);

// True when mask is one run of set bits from its lowest set bit up to bit
// top (31 or 63).
bool IsTopRunMask(std::uint64_t mask, int top);

} // namespace pcie
