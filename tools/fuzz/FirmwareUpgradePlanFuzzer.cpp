// The image checks of a firmware upgrade on a file from outside: the first
// byte picks the destination (and the board), the rest is the image file in
// a firmware folder of its own. The plan accepts it only when the reader of
// its kind does, and then lists exactly that destination with its path.

#include "FuzzSupport.h"

#include "comm/FirmwareImageReaders.h"
#include "comm/FirmwareUpgradePlan.h"

#include "platform/Files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qbfuzz::FuzzInput in(data, size);
    static const int kDestinations[] = {0, 1, 8, 2, 12};
    const std::uint8_t pick = in.U8();
    const int destination = kDestinations[pick % 5];
    HwInfo_T record = MakeInitialHwInfo();
    record.productType = destination == 12 ? kProductVme : (pick & 0x80) ? kProductXmc : kProductPci;
    record.capabilityFlags = 0;
    record.switchBankA = 0;
    record.analyzerFlashType = 0;
    if (record.productType == kProductXmc && destination == 2) record.productType = kProductPci;
    const std::vector<std::uint8_t> file = in.Rest();

    static const std::string folder =
        (std::filesystem::temp_directory_path() / ("qb_fuzz_plan_" + std::to_string(::getpid()))).string();
    const FirmwareImageSet set = FirmwareUpgradeImagesFor(record);
    const std::string path = FirmwareImagePath(folder, *set.table, destination, record, 1);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    }
    const FirmwareUpgradePlan plan = PlanFirmwareUpgrade({destination}, record, 1, folder);
    if (plan.ok) {
        if (plan.destinations != std::vector<int>{destination} || plan.PathOf(destination) != path) std::abort();
        if (destination == 12) {
            std::uint32_t version = 0;
            if (ReadPldImageVersion(path, version) != 1 || file.size() < kPldHeaderSize) std::abort();
        }
    } else if (plan.error.find(path) == std::string::npos) {
        std::abort();
    }
    std::filesystem::remove(path);
    return 0;
}
