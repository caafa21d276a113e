#pragma once
// Writes a whole firmware folder: every file of the PCI, VME and XMC image
// tables (bootloaders, main images, analyzer and exerciser bitstreams in
// both frequency folders, PLD images, the three Spartan images), each
// valid for its image reader.

#include "comm/HwInfo.h"

#include <cstdint>
#include <string>
#include <utility>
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
// The bytes of one file of the folder: relative its path, destination the
// flash destination it goes to.
std::vector<std::uint8_t> FirmwareFolderImage(const std::string& relative, int destination,
                                              const FirmwareFolderVersions& versions);
// What a board of this record holds in its flash when it leaves the
// factory: for each flash destination of its image set (main, bootloader,
// analyzer and exerciser images; exerciser images of the frequency folder
// the record names) the folder's file for it.
std::vector<std::pair<int, std::vector<std::uint8_t>>> FactoryFlashImages(const HwInfo_T& record,
                                                                          const FirmwareFolderVersions& versions);
// false (and *failed the path) when a file cannot be written.
bool WriteFirmwareFolder(const std::string& folder, const FirmwareFolderVersions& versions,
                         std::string* failed = nullptr);

}  // namespace qbfw
