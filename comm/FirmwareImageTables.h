#pragma once
// The firmware images that the program ships, by board: which file of the
// firmware folder goes to which destination in the instrument's flash, and
// how many analyzer, exerciser and protocol checker images a board takes.

#include "comm/HwInfo.h"

#include <array>
#include <cstdint>
#include <string>

// Destinations of an image in the instrument.
enum FirmwareDest_E : int {
    FIRMWARE_DEST_MAIN = 0,
    FIRMWARE_DEST_BOOTLOADER = 1,
    FIRMWARE_DEST_EXERCISER_FIRST = 2,   // 2 to 7
    FIRMWARE_DEST_ANALYZER_FIRST = 8,    // 8 to 11
    FIRMWARE_DEST_CHECKER_FIRST = 12,    // 12 to 16
    FIRMWARE_DEST_COUNT = 18,
};

// File names relative to the firmware folder, by destination; "" where the
// board has no image.
using FirmwareImageTable = std::array<const char*, FIRMWARE_DEST_COUNT>;

struct FirmwareImageCounts {
    int analyzer = 0;
    int exerciser = 0;
    int checker = 0;
};

struct FirmwareImageSet {
    const FirmwareImageTable* table = nullptr;   // null: no table for this product type
    FirmwareImageCounts counts;
};

const FirmwareImageTable& PciImageTable();
const FirmwareImageTable& VmeImageTable();
// The XMC table; destination 12 depends on the analyzer flash type and the product type.
const FirmwareImageTable& XmcImageTable(std::int32_t productType, std::int32_t analyzerFlashType);

// The table and counts of product types 0 to 7 (null table for others):
// types 0, 1, 5 PCI (2, 4, 0); 2 PCI (1, 4, 0); 3, 4 VME (2, 1 unless
// capability bit 2, 4; no checker images with SW2 switch 1 on a type 3);
// 6, 7 XMC (1, 0, 1).
FirmwareImageSet FirmwareImagesFor(const HwInfo_T& record);

// The pending exerciser firmware variant: 0 from the record, 1 standard, 2 low frequency.
// Path of a destination's image: the firmware folder, for exerciser images
// of product types 0, 1, 2 and 5 the frequency sub-folder, then the table
// name; "" when the table has no image there.
std::string FirmwareImagePath(const std::string& firmwareFolder, const FirmwareImageTable& table, int destination,
                              const HwInfo_T& record, int exerciserVariant);
