#pragma once
// Mnemonics from the reply of an exerciser configuration scan (device
// command 108): one for each function's configuration space and one for
// each enabled base address register. The reply is a 32-bit count of
// device records, each 304 bytes (288 for header type 1, 272 for type 2);
// records are read only as far as the reply holds them whole.

#include "model/CAddrMnemonic.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace amn {

// The request words of the scan.
inline constexpr std::uint32_t kScanRequest[3] = {0, 0, 1};

// The configuration address of a function (bus mode 1 and 4 select the
// device on bus 0 by address bit 16 + device, other modes by bit 11 +
// device; the bit's shift is taken modulo 32).
std::uint32_t ConfigAddress(std::uint32_t bus, std::uint32_t device, std::uint32_t function, int busMode);

// Bytes of a device record of a header type (its low 7 bits).
std::size_t ScanRecordSize(std::uint8_t headerType);

// The mnemonics of a reply, in reply order; none in VME mode. Vendor names
// come from "pcivendors.ini" in nameFolder (the vendor ID in "%04X" when
// not listed).
std::vector<CAddrMnemonic> ScanMnemonics(const std::uint8_t* payload, std::size_t size, int busMode,
                                         const std::string& nameFolder);

} // namespace amn
