#include "plugins/simulator/common/FactoryFlash.h"

#include "plugins/framework/SimulatedFlash.h"
#include "comm/FirmwareFolderWriter.h"

#include <utility>

namespace sim {

void LoadFactoryFlash(std::int32_t productType, std::uint32_t capabilityFlags, std::uint16_t versionMajor,
                      std::uint16_t versionMinor)
{
    HwInfo_T record{};
    record.productType = productType;
    record.capabilityFlags = capabilityFlags;
    qbfw::FirmwareFolderVersions versions;
    versions.main25x[0] = versions.main27x[0] = versionMajor;
    versions.main25x[1] = versions.main27x[1] = versionMinor;
    for (auto& [destination, image] : qbfw::FactoryFlashImages(record, versions))
        CSimulatedFlash::Instance().Seed(static_cast<std::uint32_t>(destination), std::move(image));
}

} // namespace sim
