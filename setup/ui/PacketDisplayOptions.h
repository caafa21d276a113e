#pragma once
// The display options of the packet editors as the frame gives them: the
// event font and the field tooltips of the customize page "Analyzer Setup",
// and the packet colours of the customize Packet page (the PCI Express
// model's groups, per row counted across them a text and a background
// colour).

#include <QFont>

#include <cstdint>
#include <string>
#include <vector>

class CModelDefinition;

namespace setupui {

struct PacketDisplayOptions {
    QFont eventFont;
    bool fieldTooltips = true;
    std::vector<std::vector<std::string>> colourLists;
    std::vector<std::uint32_t> textColours;
    std::vector<std::uint32_t> backColours;
};

// Asked of the frame; without a model there are no colour lists.
PacketDisplayOptions ReadPacketDisplayOptions(CModelDefinition* model);

} // namespace setupui
