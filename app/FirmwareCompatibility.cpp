#include "app/FirmwareCompatibility.h"

#include "comm/FirmwareImageReaders.h"

#include "platform/Files.h"
#include "platform/Text.h"

#include <cstring>

namespace app {

namespace {

bool FileExistsAt(const std::string& path) { return !path.empty() && plat::FileExists(path); }

// Text fields of the record need not be terminated within their width.
bool SameField(const char* a, const char* b, std::size_t width) {
    return std::strncmp(a, b, width) == 0;
}

std::string ListText(const char* one, const char* many, const std::vector<std::string>& paths) {
    std::string list;
    for (const std::string& p : paths) list += p + "\n";
    return plat::Format(paths.size() > 1 ? many : one, list.c_str());
}

} // namespace

std::string FirmwareCheckPath(const FirmwareCheckContext& context, const HwInfo_T& record, int destination) {
    if (!context.table) return {};
    return FirmwareImagePath(context.firmwareFolder, *context.table, destination, record, context.exerciserVariant);
}

bool IsNewerFirmware(const FirmwareCheckContext& context, const HwInfo_T& record) {
    if (record.kind > kHwInfoKind) return true;
    if (record.kind != kHwInfoKind) return false;
    const std::string path = FirmwareCheckPath(context, record, FIRMWARE_DEST_MAIN);
    std::uint16_t version[2] = {0, 0};
    if (!FileExistsAt(path) || !ReadCeImageVersion(path, kCeImageMain, IsPxa25xGeneration(record.productType), version))
        return false;
    if (record.firmwareVersionMajor != version[0]) return record.firmwareVersionMajor > version[0];
    return record.firmwareVersionMinor > version[1];
}

std::vector<int> FirmwareCheckDestinations(const FirmwareImageCounts& counts) {
    std::vector<int> list = {FIRMWARE_DEST_BOOTLOADER, FIRMWARE_DEST_MAIN};
    for (int i = 0; i < counts.analyzer; ++i) list.push_back(FIRMWARE_DEST_ANALYZER_FIRST + i);
    for (int i = 0; i < counts.exerciser; ++i) list.push_back(FIRMWARE_DEST_EXERCISER_FIRST + i);
    for (int i = 0; i < counts.checker; ++i) list.push_back(FIRMWARE_DEST_CHECKER_FIRST + i);
    return list;
}

int CheckFirmwareImages(const FirmwareCheckContext& context, const HwInfo_T& record, const std::vector<int>& destinations,
                        std::vector<FirmwareCheckResult>& results) {
    int all = 1;
    const bool pxa25x = IsPxa25xGeneration(record.productType);
    for (int d : destinations) {
        FirmwareCheckResult r;
        r.destination = d;
        const std::string path = FirmwareCheckPath(context, record, d);
        r.exists = FileExistsAt(path) ? 1 : 0;
        if (d == FIRMWARE_DEST_MAIN || d == FIRMWARE_DEST_BOOTLOADER) {
            const bool main = d == FIRMWARE_DEST_MAIN;
            r.present = 1;
            std::uint16_t version[2] = {0, 0};
            if (r.exists && ReadCeImageVersion(path, main ? kCeImageMain : kCeImageBootloader, pxa25x, version)) {
                r.readable = 1;
                const std::uint16_t major = main ? record.firmwareVersionMajor : record.bootloaderVersionMajor;
                const std::uint16_t minor = main ? record.firmwareVersionMinor : record.bootloaderVersionMinor;
                r.equal = version[0] == major && version[1] == minor ? 1 : 0;
            }
        } else if (d >= FIRMWARE_DEST_EXERCISER_FIRST && d < FIRMWARE_DEST_EXERCISER_FIRST + 10) {   // the ten image entries
            const HwImageEntry_T& entry = record.images[d - FIRMWARE_DEST_EXERCISER_FIRST];
            r.present = entry.present != 0 ? 1 : 0;
            HwImageEntry_T file{};
            if (r.exists && ReadBitstreamInfo(path, file)) {
                r.readable = 1;
                r.equal = SameField(file.buildDate, entry.buildDate, sizeof entry.buildDate) &&
                                  SameField(file.buildTime, entry.buildTime, sizeof entry.buildTime)
                              ? 1
                              : 0;
            }
        } else if (d >= FIRMWARE_DEST_CHECKER_FIRST && d < FIRMWARE_DEST_CHECKER_FIRST + 5) {
            const std::uint32_t tag = record.pldTimeTags[d - FIRMWARE_DEST_CHECKER_FIRST];
            r.present = tag != 0 ? 1 : 0;
            std::uint32_t version = 0;
            if (r.exists && ReadPldImageVersion(path, version)) {
                r.readable = 1;
                r.equal = version == tag ? 1 : 0;
            }
        } else {
            all = 0;   // no image belongs to this destination
        }
        if (!r.exists || !r.readable || !r.present || !r.equal) all = 0;
        results.push_back(r);
    }
    return all;
}

FirmwareCheckResult OlderFirmwareResult(const FirmwareCheckContext& context, const HwInfo_T& record) {
    FirmwareCheckResult r;
    r.destination = FIRMWARE_DEST_MAIN;
    const std::string path = FirmwareCheckPath(context, record, FIRMWARE_DEST_MAIN);
    r.exists = FileExistsAt(path) ? 1 : 0;
    std::uint16_t version[2] = {0, 0};
    r.readable = r.exists && ReadCeImageVersion(path, kCeImageMain, IsPxa25xGeneration(record.productType), version) ? 1 : 0;
    return r;
}

FirmwareUpgradeOffer MakeFirmwareUpgradeOffer(const FirmwareCheckContext& context, const HwInfo_T& record,
                                              const std::vector<FirmwareCheckResult>& results) {
    FirmwareUpgradeOffer offer;
    std::vector<std::string> missing, invalid;
    for (const FirmwareCheckResult& r : results) {
        const std::string path = FirmwareCheckPath(context, record, r.destination);
        if (!r.exists) missing.push_back(path);
        else if (!r.readable) invalid.push_back(path);
        else if (!r.present || !r.equal) offer.upgradeSet.push_back(r.destination);
    }
    if (!missing.empty() || !invalid.empty()) {
        std::string text = "An error occurred while verifying the firmware version on the device!\n\n";
        if (!missing.empty())
            text += ListText("The following firmware image file is missing:\n\n%s\n",
                             "The following firmware image files are missing:\n\n%s\n", missing);
        if (!invalid.empty())
            text += ListText("The following firmware image file is invalid:\n\n%s\n",
                             "The following firmware image files are invalid:\n\n%s\n", invalid);
        offer.brokenInstallationText = text + "The installation of Quorbit is invalid.\nPlease reinstall Quorbit.";
        offer.upgradeSet.clear();
        return offer;
    }
    if (offer.upgradeSet.empty()) return offer;
    offer.upgradeText = "The firmware on the device is not compatible with this version of Quorbit.\n\n";
    if (record.kind < kHwInfoKind)
        offer.upgradeText += "Firmware compatibility could only be partially resolved. You may have to\n"
                             "run an additional upgrade after this one.\n\n";
    offer.upgradeText += "Select Ok to upgrade with valid firmware or Cancel to disconnect device";
    return offer;
}

} // namespace app
