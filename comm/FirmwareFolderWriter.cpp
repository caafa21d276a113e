/*
 * Generates a complete set of firmware files from the image tables and writes them below a folder.
 * Entries flattens the tables into unique pairs of path and destination, and both the file list
 * and the writer walk that one list, so they agree in content and order. FirmwareFolderImage picks
 * the image format from the destination and the generation from the path. FactoryFlashImages
 * leaves the disk alone and builds just the images that one board record calls for.
 */
#include "comm/FirmwareFolderWriter.h"

#include "comm/FirmwareImageWriter.h"

#include "comm/FirmwareImageReaders.h"
#include "comm/FirmwareImageTables.h"

#include "platform/Files.h"

#include <algorithm>

namespace qbfw {
namespace {

std::vector<std::pair<std::string, int>> Entries()
{
    std::vector<std::pair<std::string, int>> out;   // relative path, destination; generation in the name
    // Tables share files, such as the PXA25X main image of PCI and VME, so a path is kept once,
    // with the destination it had first.
    auto add = [&](const std::string& path, int destination) {
        if (path.empty())
            return;
        for (const auto& e : out)
            if (e.first == path)
                return;
        out.emplace_back(path, destination);
    };
    const FirmwareImageTable* tables[] = {&PciImageTable(), &VmeImageTable(), &XmcImageTable(kProductXmc, 0),
                                          &XmcImageTable(kProductSae, 0), &XmcImageTable(kProductXmc, 2)};
    for (const FirmwareImageTable* table : tables) {
        for (int d = 0; d < FIRMWARE_DEST_COUNT; ++d) {
            const char* name = (*table)[d];
            if (!name || !*name)
                continue;
            // PCI exerciser names carry no folder and are needed in both frequency folders, so
            // HalvarexPCI_c_ft.bin yields two entries. The test compares table addresses, which
            // works because PciImageTable returns the same object each time.
            if (table == &PciImageTable() && d >= 2 && d <= 7) {
                add(std::string("PXA25X/XC2V1500/Standard/") + name, d);
                add(std::string("PXA25X/XC2V1500/Low Frequency/") + name, d);
            } else {
                add(name, d);
            }
        }
    }
    return out;
}

std::string Stem(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The extension stays. The length is bounded because the bitstream parser rejects a text that
    // does not fit its field together with a zero.
    return name.substr(0, std::min<std::size_t>(name.size(), 31));
}

}  // namespace

std::vector<std::string> FirmwareFolderFiles()
{
    std::vector<std::string> out;
    for (const auto& e : Entries())
        out.push_back(e.first);
    return out;
}

std::vector<std::uint8_t> FirmwareFolderImage(const std::string& relative, int destination,
                                              const FirmwareFolderVersions& v)
{
    // This is a prefix test, so the path must be relative to the firmware folder; with a folder in
    // front, a PXA27X file would be taken for PXA25X.
    const bool pxa25x = relative.rfind("PXA27X", 0) != 0;
    if (destination == FIRMWARE_DEST_MAIN) {
        const std::uint16_t* version = pxa25x ? v.main25x : v.main27x;
        return BuildCeImage(CeImageLoadAddress(kCeImageMain, pxa25x), version[0], version[1]);
    }
    if (destination == FIRMWARE_DEST_BOOTLOADER)
        return BuildCeImage(CeImageLoadAddress(kCeImageBootloader, pxa25x), v.bootloader[0], v.bootloader[1]);
    if (destination >= FIRMWARE_DEST_CHECKER_FIRST)
        return BuildPldImage(v.pld, v.imageBytes);
    return BuildBitstream(Stem(relative), pxa25x ? "2v3000" : "2vp70", "2026/01/15", "12:00:00", v.imageBytes);
}

bool WriteFirmwareFolder(const std::string& folder, const FirmwareFolderVersions& v, std::string* failed)
{
    for (const auto& [relative, destination] : Entries()) {
        const std::string path = plat::JoinPath(folder, relative);
        // The first failure ends the run and leaves the files written so far in place.
        if (!WriteImage(path, FirmwareFolderImage(relative, destination, v))) {
            if (failed)
                *failed = path;
            return false;
        }
    }
    return true;
}

std::vector<std::pair<int, std::vector<std::uint8_t>>> FactoryFlashImages(const HwInfo_T& record,
                                                                          const FirmwareFolderVersions& v)
{
    std::vector<std::pair<int, std::vector<std::uint8_t>>> out;
    const FirmwareImageSet set = FirmwareImagesFor(record);
    if (!set.table)
        return out;
    std::vector<int> destinations = {FIRMWARE_DEST_MAIN, FIRMWARE_DEST_BOOTLOADER};
    // The caps here and below keep the destinations within 8 to 11 and 2 to 7.
    for (int i = 0; i < set.counts.analyzer && i < 4; ++i)
        destinations.push_back(FIRMWARE_DEST_ANALYZER_FIRST + i);
    for (int i = 0; i < set.counts.exerciser && i < 6; ++i)
        destinations.push_back(FIRMWARE_DEST_EXERCISER_FIRST + i);
    for (int d : destinations) {
        // The upload's own path below the folder (frequency folder included).
        const std::string relative = FirmwareImagePath(std::string(), *set.table, d, record, 0);
        if (!relative.empty())
            out.emplace_back(d, FirmwareFolderImage(relative, d, v));
    }
    return out;
}

}  // namespace qbfw
