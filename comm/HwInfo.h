#pragma once
// The board information record: the payload of the board information reply
// (HOST_CMD_BOARD_INFO, 7). 1182 bytes, little-endian, no padding. The
// program keeps it unchanged as its board record and the plug-ins build it,
// so both sides share this one definition; the offsets are fixed below.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

static_assert(std::endian::native == std::endian::little,
              "HwInfo_T is a little-endian wire record read in place");

#pragma pack(push, 1)

// One FPGA image in the board's flash (96 bytes).
struct HwImageEntry_T {
    std::uint32_t present;        // non-zero when the image exists
    char designFile[32];          // design file name
    char buildDate[24];
    char buildTime[16];
    char deviceType[20];          // FPGA device type text
};

struct HwInfo_T {
    std::uint32_t kind;                  // record revision: 112
    std::int32_t productType;            // 0 PCI, 1 cPCI, 2 PMC, 3 VME, 5 PCI 0-Slot, 6 XMC, 7 SAE
    std::uint32_t capabilityFlags;       // see kHwCap* below
    std::uint32_t serialNumber;          // main board (SAM)
    std::uint32_t secondSerialNumber;    // carrier, or the exerciser board on VME
    std::int32_t mainEcoLetter;          // 0 = "A"; low byte significant
    std::uint32_t mainEcoNumber;
    std::int32_t secondEcoLetter;
    std::uint32_t secondEcoNumber;
    std::int32_t thirdEcoLetter;         // VME carrier
    std::uint32_t thirdEcoNumber;
    std::uint8_t switchBankA;            // bits 0-3 SW2, bits 4-7 SW3
    std::uint8_t switchBankB;            // bits 0-3 SW1
    std::uint8_t reserved46[2];
    std::int32_t busType;                // 0 PCI, 1 PCI-X, 2 VME, 4 PCI Express, 5 none
    std::uint32_t clockPeriodPs;         // 0: no clock
    std::uint32_t linkWidth;             // PCI Express lanes, 0 while the link is down
    std::int32_t adapterType;            // -1 none
    std::int32_t cpuType;
    std::int32_t firmwareFlashType;
    std::int32_t analyzerFlashType;
    std::int32_t exerciserFlashType;
    char firmwareDate[24];
    char firmwareTime[16];
    std::uint16_t firmwareVersionMajor;
    std::uint16_t firmwareVersionMinor;
    std::uint16_t bootloaderVersionMajor;
    std::uint16_t bootloaderVersionMinor;
    std::uint8_t reserved128[4];
    std::int32_t mainFpgaState;          // 0 absent, 1 loaded, 2..5 load errors / loading
    std::int32_t carrierFpgaState;
    std::int32_t carrierImageIdentity;   // 3 PCI, 4 PCI-X, 6 VME exerciser, ...
    std::int32_t mainImageIdentity;      // 1 PCI/PCI-X analyzer, 2 VME analyzer, ...
    HwImageEntry_T images[10];           // 0-5 carrier FPGA, 6-9 main FPGA
    std::uint32_t pldTimeTags[5];
    std::uint8_t mainNvRegister;
    std::uint8_t carrierNvRegister;
    std::uint8_t thirdNvRegister;
    std::uint8_t reserved1131;
    std::int32_t etc;                    // error counter
    std::uint16_t ec;                    // error counter
    std::uint8_t reserved1138[40];
    std::uint32_t ramStatus;             // 0 when the trace memory calibrated
};

#pragma pack(pop)

constexpr std::uint32_t kHwInfoKind = 112;
constexpr std::size_t kHwInfoSize = 1182;
constexpr std::size_t kHwImageEntrySize = 96;

constexpr std::uint32_t kHwCapBus64 = 1u << 1;
constexpr std::uint32_t kHwCapNoExerciser = 1u << 2;
constexpr std::uint32_t kHwCapSystemController = 1u << 3;
constexpr std::uint32_t kHwCapLowFrequencyImage = 1u << 4;
constexpr std::uint32_t kHwCapHostExerciser = 0x20000000u;
constexpr std::uint32_t kHwCapSimulator = 0x80000000u;

static_assert(sizeof(HwImageEntry_T) == kHwImageEntrySize);
static_assert(offsetof(HwImageEntry_T, designFile) == 4);
static_assert(offsetof(HwImageEntry_T, buildDate) == 36);
static_assert(offsetof(HwImageEntry_T, buildTime) == 60);
static_assert(offsetof(HwImageEntry_T, deviceType) == 76);

static_assert(sizeof(HwInfo_T) == kHwInfoSize);
static_assert(offsetof(HwInfo_T, kind) == 0);
static_assert(offsetof(HwInfo_T, productType) == 4);
static_assert(offsetof(HwInfo_T, capabilityFlags) == 8);
static_assert(offsetof(HwInfo_T, serialNumber) == 12);
static_assert(offsetof(HwInfo_T, secondSerialNumber) == 16);
static_assert(offsetof(HwInfo_T, mainEcoLetter) == 20);
static_assert(offsetof(HwInfo_T, mainEcoNumber) == 24);
static_assert(offsetof(HwInfo_T, secondEcoLetter) == 28);
static_assert(offsetof(HwInfo_T, secondEcoNumber) == 32);
static_assert(offsetof(HwInfo_T, thirdEcoLetter) == 36);
static_assert(offsetof(HwInfo_T, thirdEcoNumber) == 40);
static_assert(offsetof(HwInfo_T, switchBankA) == 44);
static_assert(offsetof(HwInfo_T, switchBankB) == 45);
static_assert(offsetof(HwInfo_T, busType) == 48);
static_assert(offsetof(HwInfo_T, clockPeriodPs) == 52);
static_assert(offsetof(HwInfo_T, linkWidth) == 56);
static_assert(offsetof(HwInfo_T, adapterType) == 60);
static_assert(offsetof(HwInfo_T, cpuType) == 64);
static_assert(offsetof(HwInfo_T, firmwareFlashType) == 68);
static_assert(offsetof(HwInfo_T, analyzerFlashType) == 72);
static_assert(offsetof(HwInfo_T, exerciserFlashType) == 76);
static_assert(offsetof(HwInfo_T, firmwareDate) == 80);
static_assert(offsetof(HwInfo_T, firmwareTime) == 104);
static_assert(offsetof(HwInfo_T, firmwareVersionMajor) == 120);
static_assert(offsetof(HwInfo_T, firmwareVersionMinor) == 122);
static_assert(offsetof(HwInfo_T, bootloaderVersionMajor) == 124);
static_assert(offsetof(HwInfo_T, bootloaderVersionMinor) == 126);
static_assert(offsetof(HwInfo_T, mainFpgaState) == 132);
static_assert(offsetof(HwInfo_T, carrierFpgaState) == 136);
static_assert(offsetof(HwInfo_T, carrierImageIdentity) == 140);
static_assert(offsetof(HwInfo_T, mainImageIdentity) == 144);
static_assert(offsetof(HwInfo_T, images) == 148);
static_assert(offsetof(HwInfo_T, pldTimeTags) == 1108);
static_assert(offsetof(HwInfo_T, mainNvRegister) == 1128);
static_assert(offsetof(HwInfo_T, carrierNvRegister) == 1129);
static_assert(offsetof(HwInfo_T, thirdNvRegister) == 1130);
static_assert(offsetof(HwInfo_T, etc) == 1132);
static_assert(offsetof(HwInfo_T, ec) == 1136);
static_assert(offsetof(HwInfo_T, reserved1138) == 1138);
static_assert(offsetof(HwInfo_T, ramStatus) == 1178);

// Product types of the record.
constexpr std::int32_t kProductPci = 0;
constexpr std::int32_t kProductCompactPci = 1;
constexpr std::int32_t kProductPmc = 2;
constexpr std::int32_t kProductVme = 3;
constexpr std::int32_t kProductPciZeroSlot = 5;
constexpr std::int32_t kProductXmc = 6;
constexpr std::int32_t kProductSae = 7;

// The kind of a record that no board has filled in yet.
constexpr std::uint32_t kHwInfoNoKind = 0xFFFFFFFFu;

// Boards of product type 6 and above are the PCI Express generation (PXA27x
// processor); the others the PXA25x generation.
constexpr bool IsPxa25xGeneration(std::int32_t productType) { return productType < kProductXmc; }

// A record that describes a plug-in board: the simulator or the host exerciser.
inline bool IsPluginRecord(const HwInfo_T& record)
{
    return (record.capabilityFlags & (kHwCapSimulator | kHwCapHostExerciser)) != 0;
}

// The main frame's record before any board answered: kind 0xFFFFFFFF,
// capability flags 4 (no usable exerciser), serial 0, bus type 5, zeros elsewhere.
inline HwInfo_T MakeInitialHwInfo()
{
    HwInfo_T record;
    std::memset(&record, 0, sizeof record);
    record.kind = kHwInfoNoKind;
    record.capabilityFlags = kHwCapNoExerciser;
    record.busType = 5;
    return record;
}

// The record a plug-in fills in when it is loaded: zeros, kind 0xFFFFFFFF.
inline HwInfo_T MakePluginHwInfo()
{
    HwInfo_T record;
    std::memset(&record, 0, sizeof record);
    record.kind = kHwInfoNoKind;
    return record;
}

// A board information payload as a record, byte for byte. A payload shorter
// than the record is refused (out unchanged); bytes beyond it are ignored.
inline bool ReadHwInfo(const void* payload, std::size_t length, HwInfo_T& out)
{
    if (!payload || length < kHwInfoSize)
        return false;
    std::memcpy(&out, payload, kHwInfoSize);
    return true;
}
