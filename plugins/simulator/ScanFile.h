#pragma once
// The configuration scan file the simulated PCI and PCI-X exercisers answer
// their scan from: a scan file (".bsd") the program's bus devices pane
// saved. Read as: 38-byte header text, two words, the scan data (length
// and bytes: the reply to a configuration scan), the extended records
// (count and 4864 bytes each), then VPD records (length and bytes, each
// {key, length L, L bytes}) up to a length of 0. Every length is checked
// against the bytes held.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sim {

constexpr std::uint32_t kScanExtRecordSize = 4864;

struct ScanFileContents {
    std::vector<std::uint8_t> scanData;
    // Each record as stored: {key, L, L bytes}.
    std::vector<std::vector<std::uint8_t>> vpdRecords;

    // The stored VPD record of a key, or nothing.
    const std::vector<std::uint8_t>* Vpd(std::uint32_t key) const;
};

// Nothing when the bytes are not such a file (the text says why).
std::optional<ScanFileContents> ParseScanFile(const std::uint8_t* data, std::size_t size, std::string* error);
// The scan file of a bus type below the data folder: "PCI/PciConfig.bsd"
// (1), "PCIX/PciXConfig.bsd" (2) or "VME/VmeConfig.bsd" (3); "" for
// another bus type.
std::string ScanFilePath(const std::string& folder, int busType);
std::optional<ScanFileContents> ReadScanFile(const std::string& path, std::string* error);
// The reply to a configuration scan from the scan file of a bus type: its
// scan data, or the 4-byte 0 when the file is missing, bad or longer than
// limit bytes (the text says why).
std::vector<std::uint8_t> ScanReply(const std::string& folder, int busType, std::size_t limit, std::string* error);

} // namespace sim
