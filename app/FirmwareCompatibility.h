#pragma once
// The comparison of an instrument's firmware with the images the program
// ships: which destinations a board is checked on, the result of each, and
// the warning or upgrade offer that follows from the results. The main
// frame shows the boxes and runs the upgrade.

#include "comm/FirmwareImageTables.h"
#include "comm/HwInfo.h"

#include <string>
#include <vector>

namespace app {

struct FirmwareCheckResult {
    int destination = 0;
    int exists = 0;     // the image file exists
    int readable = 0;   // its identifying data could be read
    int present = 0;    // the image is present on the board
    int equal = 0;      // the board's data equal the file's
};

struct FirmwareCheckContext {
    std::string firmwareFolder;
    const FirmwareImageTable* table = nullptr;
    int exerciserVariant = 0;   // the pending exerciser firmware variant
};

// The image path of a destination ("" without a table or an image there).
std::string FirmwareCheckPath(const FirmwareCheckContext& context, const HwInfo_T& record, int destination);

// The board runs newer firmware than the program ships: a newer record
// kind, or a readable shipped main image older than the board's version.
bool IsNewerFirmware(const FirmwareCheckContext& context, const HwInfo_T& record);

// Bootloader, main firmware, the analyzer, exerciser and checker images.
std::vector<int> FirmwareCheckDestinations(const FirmwareImageCounts& counts);

// Checks each destination in order, appending one result for each; 1 when
// every image exists, is readable, present and equal.
int CheckFirmwareImages(const FirmwareCheckContext& context, const HwInfo_T& record, const std::vector<int>& destinations,
                        std::vector<FirmwareCheckResult>& results);

// The one result of a record older than this program knows: the shipped main image.
FirmwareCheckResult OlderFirmwareResult(const FirmwareCheckContext& context, const HwInfo_T& record);

struct FirmwareUpgradeOffer {
    std::string brokenInstallationText;   // missing or invalid files: nothing is upgraded
    std::string upgradeText;              // the OK/Cancel question; empty when nothing is to upgrade
    std::vector<int> upgradeSet;          // destinations to upgrade, in result order
};
FirmwareUpgradeOffer MakeFirmwareUpgradeOffer(const FirmwareCheckContext& context, const HwInfo_T& record,
                                              const std::vector<FirmwareCheckResult>& results);

} // namespace app
