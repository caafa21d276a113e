#pragma once
// What the main frame derives from a board information record and from the
// replies that follow it: the record taken from a reply, the bus panes of
// the status bar, the rate text of a clock period and the temperature rule
// of the sensor readings.

#include "appbase/RateText.h"
#include "comm/HwInfo.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace app {

// The board record of a HOST_CMD_BOARD_INFO payload; nullopt for a payload
// shorter than the record (a longer one gives its first 1182 bytes).
std::optional<HwInfo_T> ReadBoardRecord(const std::uint8_t* payload, std::size_t length);

// A plug-in's record: the firmware simulator or the host exerciser.
inline bool IsPluginRecord(const HwInfo_T& r) { return (r.capabilityFlags & (kHwCapSimulator | kHwCapHostExerciser)) != 0; }
inline bool IsHostExerciserRecord(const HwInfo_T& r) { return (r.capabilityFlags & kHwCapHostExerciser) != 0; }

struct BusPaneTexts {
    std::string busType;            // pane 5
    std::string speed;              // pane 6
    std::string width;              // pane 7 on PCI and PCI-X boards
    std::string mnemonicsSection;   // "" for none
    bool hostExerciser = false;
};
BusPaneTexts MakeBusPaneTexts(const HwInfo_T& record);

// The settings section of a bus's default address mnemonics ("AdrMnemonicsDlg\\PCI",
// ...\\PCIX, ...\\VME, ...\\PCIe for bus types 0, 1, 2 and 4); "" for a bus without one.
std::string AddrMnemonicsSection(std::int32_t busType);
// Tools > Address Mnemonics: a PCI board that is not the host exerciser,
// PCI-X, VME and PCI Express boards.
bool IsAddrMnemonicsCommandEnabled(const HwInfo_T& record);

// The analyzer FPGA temperature of a sensor reading on a PCI Express board.
enum class TemperatureAction { None, Warn, RequestBoardInfo };
inline constexpr int kTemperatureWarning = 80;
inline constexpr int kTemperatureStop = 85;
TemperatureAction RateTemperature(int celsius, bool warningGiven, bool stopRequested);

} // namespace app
