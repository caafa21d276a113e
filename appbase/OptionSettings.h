#pragma once
// The settings of the options dialog's view pages as the windows read them
// through the frame. The values a struct starts with are the page's
// defaults: what it holds with nothing stored.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace appbase {

// One font of the option pages: face, point size, weight (400 normal, 700
// bold), italic and whether it is fixed pitch.
struct FontInfo {
    std::string face = "Courier";
    int pointSize = 10;
    bool fixedPitch = true;
    int weight = 400;
    bool italic = false;
    bool operator==(const FontInfo&) const = default;
};

// The pages' two default fonts, both 10 point.
inline FontInfo CourierFont() { return FontInfo{}; }
inline FontInfo TimesFont() { return FontInfo{"Times New Roman", 10, false, 400, false}; }

// The Analyzer Setup page ("CustomizeSetupPage").
struct SetupOptions {
    FontInfo eventFont = CourierFont();        // the event editor grids
    FontInfo seqTextFont = CourierFont();      // the text sequencer editor
    FontInfo seqDiagramFont = TimesFont();     // the state-diagram sequencer editor
    int eventGrid = 1;                         // watermark grid in the event grids
    int fieldSwapping = 1;                     // field columns may be dragged
    int fieldTooltips = 1;                     // tooltips on the field headers
    bool operator==(const SetupOptions&) const = default;
};

// The PCI Express Packet View Colors page ("CustomizePacketPage"): the
// model's groups (element 0 the group name, then its rows) and per row,
// counted across the groups, a text and a background colour (top bit set:
// the system's default colour).
struct PacketOptions {
    std::vector<std::vector<std::string>> tree;
    std::vector<std::uint32_t> textColours;
    std::vector<std::uint32_t> backColours;
    bool operator==(const PacketOptions&) const = default;
};

// The Statistics Setup page ("CustomizeStatisticsSetupPage").
struct StatisticsSetupOptions {
    FontInfo font = CourierFont();
    int grid = 1;
    int fieldSwapping = 1;
    int fieldTooltips = 1;
    bool operator==(const StatisticsSetupOptions&) const = default;
};

// The Statistic Chart page ("CustomizeChartPage"): 16 data group colours,
// then the faces left, bottom, back wall and grid (0x00BBGGRR).
struct ChartOptions {
    FontInfo font = TimesFont();
    std::array<std::uint32_t, 20> colors = {0xD751BC, 0x7D80F0, 0xB58348, 0x201FB5, 0x33CC33, 0x89E0F0, 0xB369FF,
                                            0xD1E03F, 0xDDC4B0, 0x6D6EC4, 0xE7CD83, 0x007CEA, 0x7CA5C6, 0xB4DEF5,
                                            0xEC9563, 0xD1CE98, 0xB4B4B4, 0x808080, 0xE6E6E6, 0x646464};
    bool operator==(const ChartOptions&) const = default;
};

// The Protocol Checker page ("CustomizeBatPage").
struct BatOptions {
    FontInfo font = TimesFont();
    int showDetails = 1;       // detailed descriptions shown
    int tooltipDetails = 0;    // ... as a tooltip
    bool operator==(const BatOptions&) const = default;
};

// The Exerciser page ("CustomizeExerciserPage"): the font also serves the
// bus devices pane and the exerciser's dialogs.
struct ExerciserOptions {
    FontInfo font = CourierFont();
    std::uint32_t commands = 0x000000;
    std::uint32_t output = 0xA80000;
    std::uint32_t error = 0x0000FF;
    bool operator==(const ExerciserOptions&) const = default;
};

} // namespace appbase
