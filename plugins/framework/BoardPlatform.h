#pragma once
// The simulated board platform: flash with the serial record, the parameter
// block and the version records. Reads give the simulated defaults; what a
// host writes is accepted and forgotten.

#include "comm/HwInfo.h"

#include <array>
#include <cstdint>

namespace sim {

constexpr char kTag[4] = {'H', 'S', 'A', 'M'};
constexpr std::size_t kParameterBlockSize = 1024;
using ParameterBlock = std::array<std::uint8_t, kParameterBlockSize>;

// Parameter block offsets.
constexpr std::size_t kParamName = 4;           // 16 bytes
constexpr std::size_t kParamAddressMode = 20;   // u32 LE
constexpr std::size_t kParamFixedIp = 24;       // 8 bytes each
constexpr std::size_t kParamFixedNetmask = 32;
constexpr std::size_t kParamFixedGateway = 40;
constexpr std::size_t kParamApipaAddress = 72;
constexpr std::size_t kParamApipaValid = 76;
constexpr std::size_t kParamTcpPort = 100;      // u32 big-endian
constexpr std::size_t kParamEndTag = 1020;

constexpr std::uint16_t kDefaultTcpPort = 24001;

#pragma pack(push, 1)
struct SerialRecord {
    char tag[4];
    std::uint32_t serial;
    std::uint32_t valueLow;
    std::uint32_t valueHigh;
    char endTag[4];
};
#pragma pack(pop)
static_assert(sizeof(SerialRecord) == 20);

bool HasTags(const SerialRecord& r);

class CBoardPlatform {
public:
    static constexpr int kVersionRecords = 10;
    static constexpr std::uint32_t kFlashErrorCode = 8192;

    // Derives the simulated serial number (MAC serial flag and first adapter).
    bool Initialise();

    std::uint32_t SimulatedSerial() const { return serial_; }

    bool ReadVersionRecords(HwImageEntry_T* destination) const;   // ten records
    void ReadHardwareIds(std::uint32_t* destination) const;       // three words
    // The firmware version the board reports (4.17 unless its plug-in sets its own).
    static void SetFirmwareVersion(std::uint16_t major, std::uint16_t minor);
    void ReadVersions(std::uint16_t* firmware, std::uint16_t* second) const;
    bool ReadSerialRecord(SerialRecord* destination, int copy) const;
    bool WriteSerialRecord(const SerialRecord& record, int copy);
    bool ReadParameterBlock(std::uint8_t* destination) const;     // 1024 bytes
    bool WriteParameterBlock(const std::uint8_t* source);

    bool EraseFlash(std::uint32_t size);
    bool WriteFlash(const void* source, std::uint32_t bytes);
    bool FlushFlash() { return true; }

    // 1 when the MAC serial is off; else from the first adapter, 2 when unavailable.
    static std::uint32_t SerialFromAdapter(bool useMacSerial);

private:
    std::uint32_t serial_ = 1;
};

} // namespace sim
