#pragma once
// The frames of the link status tables, quoted from their description: the
// top line, the heading lines and the bottom line of each table, and its
// empty border row. The dialog's report and the problem report's section
// use the same frames.

#include <cstdint>
#include <string>
#include <vector>

namespace qbtest::linkframes {

struct Frame {
    std::vector<std::string> lines;   // top line, headings, bottom line
    std::string border;               // the empty row that opens the rows
    const std::string& Bottom() const { return lines.back(); }
};

inline const Frame kGeneral = {
    {"___________________________________________________________________________________________________",
     "|           |       |                             |        Downstream     |         Upstream      |",
     "|           |       |                             |_______________________|_______________________|",
     "|  Address  |  R/W  |  Description                |   Value    |  Binary  |   Value    |  Binary  |",
     "|___________|_______|_____________________________|____________|__________|____________|__________|"},
    "|           |       |                             |            |          |            |          |"};

inline const Frame kTraining = {
    {"_______________________________________________________________________________________________________________________________________",
     "|           |       |                             |              Downstream                 |              Upstream                   |",
     "|           |       |                             |_________________________________________|_________________________________________|",
     "|  Address  |  R/W  |  Description                |   Value    | Data | N_FTS | Lane | Link |   Value    | Data | N_FTS | Lane | Link |",
     "|           |       |                             |            | rate |       |      |      |            | rate |       |      |      |",
     "|___________|_______|_____________________________|____________|______|_______|______|______|____________|______|_______|______|______|"},
    "|           |       |                             |            |      |       |      |      |            |      |       |      |      |"};

inline const Frame kLinkControl = {
    {"_______________________________________________________________________________________________________________________",
     "|           |       |                             |           Downstream            |           Upstream              |",
     "|           |       |                             |_________________________________|_________________________________|",
     "|  Address  |  R/W  |  Description                |   Value    | Reserved |  Link   |   Value    | Reserved |  Link   |",
     "|           |       |                             |            |          | control |            |          | control |",
     "|___________|_______|_____________________________|____________|__________|_________|____________|__________|_________|"},
    "|           |       |                             |            |          |         |            |          |         |"};

inline const Frame kTwoValues = {
    {"_____________________________________________________________________________",
     "|           |       |                             | Downstream |  Upstream  |",
     "|           |       |                             |____________|____________|",
     "|  Address  |  R/W  |  Description                |   Value    |   Value    |",
     "|___________|_______|_____________________________|____________|____________|"},
    "|           |       |                             |            |            |"};

// The rows of the general table in offset order: description, access,
// whether the row shows the lane bits. The dialog lists "Loopback for lanes
// 0-7" only when every register is shown; the problem report always does.
struct GeneralRow {
    std::uint32_t offset;
    const char* name;
    const char* access;
    bool withBits;
};
inline constexpr std::uint32_t kLoopbackOffset = 0x028;
inline const std::vector<GeneralRow> kGeneralRows = {
    {0x000, "Active lane override", "R/W", true}, {0x004, "Active lane value", "R/W", true},
    {0x008, "Lane reversal", "R/W", false},       {0x010, "Polarity override", "R/W", true},
    {0x014, "Polarity value", "R/W", true},       {0x018, "Scrambling override", "R/W", true},
    {0x01C, "Scrambling value", "R/W", true},     {0x020, "Scrambling version", "R/W", false},
    {kLoopbackOffset, "Loopback for lanes 0-7", "R/W", true},
    {0x030, "Power down", "R  ", false},          {0x034, "Channel bonding done", "R  ", false},
    {0x038, "Active lanes", "R  ", true},         {0x03C, "Active polarity", "R  ", true},
    {0x048, "Auto detected link", "R  ", true},   {0x04C, "Auto detected lane", "R  ", true},
    {0x050, "Auto detected polarity", "R  ", true}, {0x05C, "Autodetection status", "R  ", false},
    {0x060, "Lane synced", "R  ", true},          {0x064, "RX loss of sync", "R  ", false},
};

// A table's frame as the report lists it: its lines, then the border row.
inline std::vector<std::string> Opening(const Frame& f)
{
    std::vector<std::string> out = f.lines;
    out.push_back(f.border);
    return out;
}

} // namespace qbtest::linkframes
