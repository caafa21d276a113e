#pragma once
// The plan of a firmware upgrade: which images of a selection the
// connected board takes, in the order they are sent (bootloader, main
// firmware, analyzer, exerciser, protocol checker images), where their files
// are, and whether every file exists and passes its image reader. Also the
// texts of the progress dialog's status lines, and the device messages of
// one image's upload.

#include "comm/FirmwareImageTables.h"
#include "comm/HwInfo.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

inline constexpr std::uint32_t kFirmwareBlockBytes = 10240;
inline constexpr const char* kFirmwareUpgradeErrorCaption = "Firmware Upgrade Error";

struct FirmwareUpgradePlan {
    bool ok = false;
    std::string error;                 // the message to show when not ok ("" for none)
    const FirmwareImageTable* table = nullptr;
    FirmwareImageCounts counts;
    std::vector<int> destinations;     // in sending order
    std::vector<std::string> paths;    // by position in destinations
    int lastAnalyzer = -1, lastExerciser = -1, lastChecker = -1;

    bool Has(int destination) const;
    std::string PathOf(int destination) const;
};

// The counts and table of a product type as the upgrade uses them: 0, 1, 5
// PCI (2, 4, 0); 2 PCI (1, 4, 0); 3, 4 VME (2, 1 unless capability bit 2, 4);
// 6, 7 XMC (1, 0, 1); others none.
FirmwareImageSet FirmwareUpgradeImagesFor(const HwInfo_T& record);

// The list of a selection (only the keys count) for the board, and the
// checks of its files: missing, or refused by the reader of its kind (the
// Windows CE version for 0 and 1, the bitstream header for 2 to 11, the PLD
// header for 12 to 16). Checking stops at the first failing image.
FirmwareUpgradePlan PlanFirmwareUpgrade(const std::set<int>& selection, const HwInfo_T& record, int exerciserVariant,
                                        const std::string& firmwareFolder);

// The status line texts of the groups present, in order, without the final line.
std::vector<std::string> FirmwareGroupLines(const FirmwareUpgradePlan& plan, std::int32_t productType);
// The group line index of a destination (0-based among the lines present), -1 for none.
int FirmwareGroupLineOf(const FirmwareUpgradePlan& plan, int destination);
// The text of the current line while the image of this destination is sent
// (with "(k of n)" where its group takes more than one image); "" keeps the line's text.
std::string FirmwareImageLineText(int destination, const FirmwareImageCounts& counts, std::int32_t productType);
// Whether this destination's image completes its status line.
bool CompletesFirmwareLine(const FirmwareUpgradePlan& plan, int destination);

// The device messages of one image: START (destination, size, block
// count), BLOCK (destination, index, at most 10240 data bytes), END (no
// payload). PLD images (12 to 16) lose their 24-byte header.
std::vector<std::uint8_t> FirmwareStartPayload(std::uint32_t destination, std::uint32_t size);
std::vector<std::uint8_t> FirmwareBlockPayload(std::uint32_t destination, std::uint32_t index, const std::uint8_t* data,
                                               std::size_t size);
inline std::uint32_t FirmwareBlockCount(std::uint32_t size) { return (size + kFirmwareBlockBytes - 1) / kFirmwareBlockBytes; }
