/*
 * Filters a selection by what the board offers, checks the image files, and words the upgrade's
 * progress. PlanFirmwareUpgrade comes first; the line functions then work from its plan or counts,
 * while the two payload builders need their arguments alone. The destination number picks the
 * reader, the group and the place within the group. PlanFirmwareUpgrade, FirmwareGroupLines and
 * FirmwareGroupLineOf have to keep the same group order, or progress lands on the wrong line.
 */
#include "comm/FirmwareUpgradePlan.h"

#include "comm/DeviceCommands.h"
#include "comm/FirmwareImageReaders.h"

#include "platform/Files.h"

#include <algorithm>

namespace {
bool IsAnalyzer(int d) { return d >= 8 && d <= 11; }
bool IsExerciser(int d) { return d >= 2 && d <= 7; }
bool IsChecker(int d) { return d >= 12 && d <= 16; }

// The readers serve as validity tests: 1 means the file parsed, and the version or entry they fill
// in is dropped. A destination that is neither CE nor checker falls through to the bitstream
// reader.
bool PassesReader(int destination, const std::string& path, const HwInfo_T& record)
{
    if (destination == FIRMWARE_DEST_MAIN || destination == FIRMWARE_DEST_BOOTLOADER) {
        std::uint16_t version[2] = {};
        return ReadCeImageVersion(path, destination == FIRMWARE_DEST_MAIN ? kCeImageMain : kCeImageBootloader,
                                  record.productType < 6, version) == 1;
    }
    if (IsChecker(destination)) {
        std::uint32_t version = 0;
        return ReadPldImageVersion(path, version) == 1;
    }
    HwImageEntry_T entry{};
    return ReadBitstreamInfo(path, entry) == 1;
}
}  // namespace

bool FirmwareUpgradePlan::Has(int destination) const
{
    return std::find(destinations.begin(), destinations.end(), destination) != destinations.end();
}

// paths gains one entry per image that passed its checks, so it matches destinations in full once
// the plan is ok.
std::string FirmwareUpgradePlan::PathOf(int destination) const
{
    const auto it = std::find(destinations.begin(), destinations.end(), destination);
    return it == destinations.end() ? std::string() : paths[static_cast<std::size_t>(it - destinations.begin())];
}

FirmwareImageSet FirmwareUpgradeImagesFor(const HwInfo_T& record)
{
    FirmwareImageSet set = FirmwareImagesFor(record);
    if (set.table && (record.productType == kProductVme || record.productType == 4))
        set.counts.checker = 4;   // the upgrade offers every protocol checker image of a VME board
    return set;
}

FirmwareUpgradePlan PlanFirmwareUpgrade(const std::set<int>& selection, const HwInfo_T& record, int exerciserVariant,
                                        const std::string& firmwareFolder)
{
    FirmwareUpgradePlan plan;
    const FirmwareImageSet set = FirmwareUpgradeImagesFor(record);
    if (!set.table) {
        plan.error = "Undefined bus type.\nCheck your connection and analyzer board";
        return plan;
    }
    plan.table = set.table;
    plan.counts = set.counts;
    // Reports whether the destination was taken, so the loops can note the highest one in each
    // group. Selected images the board does not offer are never asked for and drop out without an
    // error.
    auto take = [&](int d) {
        if (selection.count(d))
            plan.destinations.push_back(d);
        return selection.count(d) != 0;
    };
    take(FIRMWARE_DEST_BOOTLOADER);
    take(FIRMWARE_DEST_MAIN);
    for (int i = 0; i < 4 && i < set.counts.analyzer; ++i)
        if (take(8 + i))
            plan.lastAnalyzer = 8 + i;
    // The 6 keeps the numbers within the exerciser range, the count within the board's images.
    // With a count of 4 and destinations 3 and 7 selected, 3 is taken, 7 is not reached, and
    // lastExerciser is 3.
    for (int i = 0; i < 6 && i < set.counts.exerciser; ++i)
        if (take(2 + i))
            plan.lastExerciser = 2 + i;
    for (int i = 0; i < 5 && i < set.counts.checker; ++i)
        if (take(12 + i))
            plan.lastChecker = 12 + i;
    if (plan.destinations.empty()) {
        plan.error = "No image selected, has to be at least one!";
        return plan;
    }
    for (int d : plan.destinations) {
        const std::string path = FirmwareImagePath(firmwareFolder, *set.table, d, record, exerciserVariant);
        // On a failed check destinations is already filled but ok stays false, so callers have to
        // test ok first.
        if (path.empty() || !plat::FileExists(path)) {
            plan.error = "Firmware image: " + path + "\ndoes not exist\n";
            return plan;
        }
        if (!PassesReader(d, path, record)) {
            plan.error = "Firmware image: " + path + "\nis not a valid image\n";
            return plan;
        }
        plan.paths.push_back(path);
    }
    plan.ok = true;
    return plan;
}

std::vector<std::string> FirmwareGroupLines(const FirmwareUpgradePlan& plan, std::int32_t productType)
{
    std::vector<std::string> lines;
    const auto any = [&](bool (*in)(int)) { return std::any_of(plan.destinations.begin(), plan.destinations.end(), in); };
    if (plan.Has(FIRMWARE_DEST_BOOTLOADER))
        lines.push_back("Upgrading Bootloader ...");
    if (plan.Has(FIRMWARE_DEST_MAIN))
        lines.push_back("Upgrading Main Firmware ...");
    if (any(IsAnalyzer))
        lines.push_back("Upgrading Analyzer ...");
    if (any(IsExerciser))
        lines.push_back("Upgrading Exerciser ...");
    if (any(IsChecker))
        lines.push_back(productType < 6 ? "Upgrading Protocol Checker ..." : "Upgrading Spartan Flash ...");
    return lines;
}

int FirmwareGroupLineOf(const FirmwareUpgradePlan& plan, int destination)
{
    const auto group = [](int d) { return d == 1 ? 0 : d == 0 ? 1 : IsAnalyzer(d) ? 2 : IsExerciser(d) ? 3 : IsChecker(d) ? 4 : -1; };
    const int mine = group(destination);
    if (mine < 0)
        return -1;
    std::set<int> present;
    for (int d : plan.destinations)
        present.insert(group(d));
    if (!present.count(mine))
        return -1;
    return static_cast<int>(std::distance(present.begin(), present.find(mine)));
}

// k comes from the destination number and n from the board's counts, not from the selection: 9
// with two analyzer images reads "(2 of 2)" even when 8 is not sent.
std::string FirmwareImageLineText(int destination, const FirmwareImageCounts& counts, std::int32_t productType)
{
    const auto of = [](const char* group, int k, int n) {
        return std::string("Upgrading ") + group + " (" + std::to_string(k) + " of " + std::to_string(n) + ")";
    };
    if ((destination == 8 || destination == 9) && counts.analyzer >= 2)
        return of("Analyzer", destination - 7, counts.analyzer);
    if (IsExerciser(destination) && counts.exerciser >= 2)
        return of("Exerciser", destination - 1, counts.exerciser);
    if (IsChecker(destination) && counts.checker >= 2)
        return productType < 6 ? of("Protocol Checker", destination - 11, counts.checker) : "Upgrading Spartan Flash ...";
    return {};
}

// The last numbers start at -1, which matches no destination. With 8 and 9 planned, 8 gives false
// and 9 true.
bool CompletesFirmwareLine(const FirmwareUpgradePlan& plan, int destination)
{
    return destination == FIRMWARE_DEST_BOOTLOADER || destination == FIRMWARE_DEST_MAIN ||
           destination == plan.lastAnalyzer || destination == plan.lastExerciser || destination == plan.lastChecker;
}

std::vector<std::uint8_t> FirmwareStartPayload(std::uint32_t destination, std::uint32_t size)
{
    std::vector<std::uint8_t> p(12);
    qb::comm::WriteLe32(p.data(), destination);
    qb::comm::WriteLe32(p.data() + 4, size);
    // Rounded up, so a partial last block counts: 10241 bytes make 2 blocks, 0 bytes make none.
    qb::comm::WriteLe32(p.data() + 8, FirmwareBlockCount(size));
    return p;
}

std::vector<std::uint8_t> FirmwareBlockPayload(std::uint32_t destination, std::uint32_t index, const std::uint8_t* data,
                                               std::size_t size)
{
    // A full block makes 10248 bytes. With size 0 data is not read and may be null.
    std::vector<std::uint8_t> p(8 + size);
    qb::comm::WriteLe32(p.data(), destination);
    qb::comm::WriteLe32(p.data() + 4, index);
    if (size)
        std::copy(data, data + size, p.begin() + 8);
    return p;
}
