#pragma once
// The display options of the packet editors, as the settings keep them: the
// event font and the field tooltips of the customize page "Analyzer Setup",
// and the packet colours of the customize Packet page (the model's name
// lists, per entry counted across them a text and a background colour, each
// read as "<group>_<name>_T" and "_B", a group's own entry named after the
// group).

#include <QFont>

#include <cstdint>
#include <string>
#include <vector>

class CModelDefinition;

namespace setupui {

inline constexpr const char* kPacketOptionsSection = "CustomizePacketPage";

struct PacketDisplayOptions {
    QFont eventFont;
    bool fieldTooltips = true;
    std::vector<std::vector<std::string>> colourLists;
    std::vector<std::uint32_t> textColours;
    std::vector<std::uint32_t> backColours;
};

// Read through the frame's settings; the font is base while "EventFont" is
// empty; without a model there are no colour lists.
PacketDisplayOptions ReadPacketDisplayOptions(CModelDefinition* model, const QFont& base);

} // namespace setupui
