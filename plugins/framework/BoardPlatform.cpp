#include "plugins/framework/BoardPlatform.h"

#include <atomic>

#include "plugins/framework/AdapterInfo.h"
#include "plugins/framework/PortOverrides.h"
#include "plugins/framework/StartParameters.h"


#include <cstring>

namespace sim {

bool HasTags(const SerialRecord& r)
{
    return std::memcmp(r.tag, kTag, 4) == 0 && std::memcmp(r.endTag, kTag, 4) == 0;
}

std::uint32_t CBoardPlatform::SerialFromAdapter(bool useMacSerial)
{
    if (!useMacSerial)
        return 1;
    const std::optional<AdapterInfo> adapter = Adapters().FirstAdapter();
    if (!adapter || adapter->addressLength < 6)
        return 2;
    const std::uint8_t* a = adapter->address;
    const std::uint32_t word = static_cast<std::uint32_t>(a[2]) | (static_cast<std::uint32_t>(a[3]) << 8) |
                               (static_cast<std::uint32_t>(a[4]) << 16) | (static_cast<std::uint32_t>(a[5]) << 24);
    return word + 1;
}

bool CBoardPlatform::Initialise()
{
    serial_ = SerialFromAdapter(StartUseMacSerial());
    return true;
}

bool CBoardPlatform::ReadVersionRecords(HwImageEntry_T* destination) const
{
    if (!destination)
        return true;
    for (int i = 0; i < kVersionRecords; ++i) {
        HwImageEntry_T& r = destination[i];
        std::memset(&r, 0, sizeof r);
        r.present = 1;
        std::strcpy(r.designFile, "Simulator");
        std::strcpy(r.buildDate, "Jan  7 2008");
        std::strcpy(r.buildTime, "13:30:41");
        std::strcpy(r.deviceType, "Simulator");
    }
    return true;
}

void CBoardPlatform::ReadHardwareIds(std::uint32_t* destination) const
{
    if (!destination)
        return;
    destination[0] = destination[1] = destination[2] = 4;
}

namespace {
std::atomic<std::uint32_t> g_firmwareVersion{(4u << 16) | 17u};
} // namespace

void CBoardPlatform::SetFirmwareVersion(std::uint16_t major, std::uint16_t minor)
{
    g_firmwareVersion.store((static_cast<std::uint32_t>(major) << 16) | minor);
}

void CBoardPlatform::ReadVersions(std::uint16_t* firmware, std::uint16_t* second) const
{
    if (firmware) {
        const std::uint32_t version = g_firmwareVersion.load();
        firmware[0] = static_cast<std::uint16_t>(version >> 16);
        firmware[1] = static_cast<std::uint16_t>(version);
    }
    if (second) {
        second[0] = 1;
        second[1] = 2;
    }
}

bool CBoardPlatform::ReadSerialRecord(SerialRecord* destination, int copy) const
{
    if (!destination)
        return false;
    std::memcpy(destination->tag, kTag, 4);
    destination->serial = serial_;
    destination->valueLow = 0;
    destination->valueHigh = 0;
    std::memcpy(destination->endTag, kTag, 4);
    return true;
}

bool CBoardPlatform::WriteSerialRecord(const SerialRecord&, int) { return true; }

bool CBoardPlatform::ReadParameterBlock(std::uint8_t* destination) const
{
    if (!destination)
        return true;
    std::memset(destination, 0, kParameterBlockSize);
    std::memcpy(destination, kTag, 4);
    std::strcpy(reinterpret_cast<char*>(destination + kParamName), "Simulator");
    destination[kParamAddressMode] = 3;
    destination[kParamTcpPort + 2] = static_cast<std::uint8_t>(kDefaultTcpPort >> 8);
    destination[kParamTcpPort + 3] = static_cast<std::uint8_t>(kDefaultTcpPort & 0xFF);
    std::memcpy(destination + kParamEndTag, kTag, 4);
    return true;
}

bool CBoardPlatform::WriteParameterBlock(const std::uint8_t*) { return true; }

bool CBoardPlatform::EraseFlash(std::uint32_t)
{
    SimulatedWait(500);
    return true;
}

bool CBoardPlatform::WriteFlash(const void*, std::uint32_t)
{
    SimulatedWait(40);
    return true;
}

} // namespace sim
