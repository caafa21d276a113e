#pragma once
// The stored colours of the options dialog's PCI Express Packet View Colors
// page ("CustomizePacketPage"): per row of the model's groups, counted across
// the groups, "<group>_<row>_T" (text) and "<group>_<row>_B" (background);
// a group's own row is named after the group.

#include "appbase/OptionSettings.h"

#include <string>
#include <string_view>

namespace plat { class SettingsStore; }

namespace options {

inline constexpr const char* kPacketSection = "CustomizePacketPage";

// The value name of a row's text (kind 'T') or background ('B') colour.
std::string PacketColourName(std::string_view group, std::string_view row, char kind);
// The number of rows of a tree: every element of every group.
std::size_t PacketRowCount(const std::vector<std::vector<std::string>>& tree);

// The colours in use from the store, each row's default where nothing is
// stored; the defaults give one colour per row (missing ones count as the
// system's default colour 0x80000000).
void ReadPacketColours(const plat::SettingsStore& store, std::string_view key, const appbase::PacketOptions& defaults,
                       appbase::PacketOptions& options);
bool WritePacketColours(plat::SettingsStore& store, std::string_view key, const appbase::PacketOptions& options);

inline constexpr std::uint32_t kSystemColour = 0x80000000u;
// Whether a colour stands for the system's default colour (top bit set).
inline bool IsSystemColour(std::uint32_t colour) { return (colour & 0x80000000u) != 0; }

} // namespace options
