#pragma once
// Writes a whole firmware folder: every file of the PCI, VME and XMC image
// tables (bootloaders, main images, analyzer and exerciser bitstreams in
// both frequency folders, PLD images, the three Spartan images), each
// valid for its image reader.

#include <cstdint>
#include <string>
#include <vector>

namespace qbfw {

struct FirmwareFolderVersions {
    std::uint16_t main25x[2] = {1, 0};
    std::uint16_t main27x[2] = {1, 0};
    std::uint16_t bootloader[2] = {1, 0};
    std::uint32_t pld = 1;
    std::size_t imageBytes = 64;   // payload of bitstream and PLD images
};

// The relative paths written (with '/'), in a fixed order.
std::vector<std::string> FirmwareFolderFiles();
// false (and *failed the path) when a file cannot be written.
bool WriteFirmwareFolder(const std::string& folder, const FirmwareFolderVersions& versions,
                         std::string* failed = nullptr);

}  // namespace qbfw
