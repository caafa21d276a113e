#pragma once
// The configuration scan files the simulated PCI and PCI-X exercisers answer
// their scan from, written as the bus devices pane saves a scan: a host
// bridge, a PCI-to-PCI bridge with a function behind it, a function with a
// 64-bit BAR pair and a VPD capability (its VPD data included) and the
// exerciser card itself (behind its PCI interface bridge); and on VME three
// slots of a crate (the exerciser board in slot 1) with their configuration
// ROM values. The PCI functions carry vendor and device identifiers of the
// public PCI ID list, so that the panes show their names.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace simdata {

// "PCI/PciConfig.bsd" (bus kind 0), "PCIX/PciXConfig.bsd" (bus kind 1) or
// "VME/VmeConfig.bsd" (bus kind 2).
std::string ScanFileName(std::uint32_t busKind);
// The VME scan data (slot count, then 780 bytes per slot) the VME file holds.
std::vector<std::uint8_t> VmeScanData();
// The file's bytes for a bus kind.
std::vector<std::uint8_t> ScanFileImage(std::uint32_t busKind);
// The VPD key of the generated VPD capability and its data.
std::uint32_t ScanFileVpdKey(std::uint32_t busKind);
std::vector<std::uint8_t> ScanFileVpdData();
bool WriteScanFiles(const std::string& folder, std::string* error);

// The configuration doubleword at reg (0 to 0xFC) of the scan files'
// function; nothing where there is no such function.
std::optional<std::uint32_t> ScanFileConfigDword(std::uint32_t bus, std::uint32_t device, std::uint32_t function,
                                                 std::uint32_t reg);

} // namespace simdata
