#pragma once
// The desktop colours the cells fall back to (0xRRGGBB). The GUI fills the
// current record from its palette; the core starts with the classic ones.

#include <cstdint>

namespace grid {

using PCColor = std::uint32_t;

constexpr PCColor PCRgb(int r, int g, int b)
{
    return (static_cast<PCColor>(r & 0xFF) << 16) | (static_cast<PCColor>(g & 0xFF) << 8) | static_cast<PCColor>(b & 0xFF);
}

struct CSystemColors {
    PCColor windowText = PCRgb(0, 0, 0);
    PCColor window = PCRgb(255, 255, 255);
    PCColor buttonFace = PCRgb(240, 240, 240);
    PCColor buttonShadow = PCRgb(160, 160, 160);
    PCColor buttonHighlight = PCRgb(255, 255, 255);
    PCColor highlight = PCRgb(0, 120, 215);
    PCColor highlightText = PCRgb(255, 255, 255);

    static const CSystemColors& Current();
    static void SetCurrent(const CSystemColors& colors);
};

} // namespace grid
