#pragma once
// The PCI Express link settings record (HOST_CMD_CONTROL_42 reply,
// HOST_CMD_CONTROL_43 payload) as the analyzer setup's link page shows it,
// and back; with the settings section the frame keeps it in per board.

#include "comm/HwOptionsRules.h"
#include "setup/analyzer/SetupOptionRules.h"

#include <cstdint>
#include <string>

namespace app {

// Automatic scrambling or width selects no button; a width code other than
// 1, 2, 4, 8, 12, 16 or 32 selects none either (12 to 32 have no button).
setup::LinkOptions DecodeLinkSettings(const hwoptions::LinkSettings& settings);
// The inverse. A width index outside 0-6 gives the code 1, except that a
// width the page had no button for (shown, not chosen) is kept.
hwoptions::LinkSettings EncodeLinkSettings(const setup::LinkOptions& chosen, const setup::LinkOptions& shown);

// "LinkSettings_%d" of the board's serial number, and its four values.
std::string LinkSettingsSection(std::uint32_t serialNumber);
inline constexpr const char* kLinkSettingsValues[4] = {"Options", "LinkWidth", "UpstreamLanePolarity",
                                                       "DownstreamLanePolarity"};

} // namespace app
