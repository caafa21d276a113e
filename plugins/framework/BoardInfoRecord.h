#pragma once
// Builds the board information record (HOST_CMD_BOARD_INFO) and the
// network settings record (HOST_CMD_HW_OPTIONS) as the simulated board
// answers them.

#include "comm/HwInfo.h"

#include <cstdint>

namespace sim {

class CBoardPlatform;
class CFpgaImageRecord;
class CSensorBus;

struct BoardInfoSources {
    CBoardPlatform* platform = nullptr;
    CFpgaImageRecord* fpga = nullptr;
    CSensorBus* sensors = nullptr;
    std::int32_t boardVariant = 0;
    std::int32_t carrierKind = 0;      // 0 when no carrier control runs
    std::int32_t analyzerVariant = 0;  // 0 without analyzer data
};

void BuildBoardInfo(HwInfo_T* record, const BoardInfoSources& sources);

constexpr std::uint32_t kNetworkSettingsSize = 76;
// Fills the 76-byte answer to HOST_CMD_HW_OPTIONS; false when the parameter
// block cannot be read (no answer).
bool BuildNetworkSettings(std::uint8_t* record, const CBoardPlatform& platform);
// The first network adapter's part of the network settings (offsets 36 to
// 71: hardware address, DHCP server, address, netmask, gateway); left as
// it is when the adapter list cannot be read.
void FillAdapterSettings(std::uint8_t* record);
// Applies a HOST_CMD_SET_HW_OPTIONS record to the parameter block.
bool StoreNetworkSettings(const std::uint8_t* record, CBoardPlatform& platform);

// The address mode word and the option bits of the network settings.
std::uint32_t OptionsFromMode(std::uint32_t mode);
std::uint32_t ModeFromOptions(std::uint32_t options, bool fixedAddress);

} // namespace sim
