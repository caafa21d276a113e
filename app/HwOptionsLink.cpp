/*
 * Converts between the board's packed link record (option bits, a width code and one polarity mask
 * per direction) and the separate indices the link page works with. Decoding gives -1 for a choice
 * that is left to automatic detection, and encoding then leaves the matching manual bits clear.
 * Encoding also takes the options as they were shown, because the page cannot express every width
 * the board can hold.
 */
#include "app/HwOptionsLink.h"

namespace app {
namespace {
// The position in this table is the page's width index, so index 3 is x8 and index 5 is x16. Both
// directions use it.
constexpr std::uint32_t kWidthCodes[7] = {1, 2, 4, 8, 12, 16, 32};
constexpr std::uint32_t kAutoScrambling = 1u << 0, kScrambling10a = 1u << 1, kNoScrambling = 1u << 2,
                        kAutoWidth = 1u << 3, kAutoPolarity = 1u << 4, kSystemClock = 1u << 5,
                        kAutoReversal = 1u << 6, kUpReversed = 1u << 7, kDownReversed = 1u << 8;
} // namespace

setup::LinkOptions DecodeLinkSettings(const hwoptions::LinkSettings& s)
{
    setup::LinkOptions o;
    const std::uint32_t b = s.options;
    o.autoScrambling = (b & kAutoScrambling) ? 1 : 0;
    // The bit for no scrambling is tested first, so it wins when both manual bits are set.
    o.scrambling = o.autoScrambling ? -1 : (b & kNoScrambling) ? 2 : (b & kScrambling10a) ? 1 : 0;
    o.autoWidth = (b & kAutoWidth) ? 1 : 0;
    o.width = -1;
    if (!o.autoWidth)
        for (int i = 0; i < 7; ++i)
            if (kWidthCodes[i] == s.linkWidth)
                o.width = i;
    o.autoPolarity = (b & kAutoPolarity) ? 1 : 0;
    o.referenceClock = (b & kSystemClock) ? 1 : 0;
    o.autoReversal = (b & kAutoReversal) ? 1 : 0;
    o.upstreamOrder = o.autoReversal ? -1 : (b & kUpReversed) ? 1 : 0;
    o.downstreamOrder = o.autoReversal ? -1 : (b & kDownReversed) ? 1 : 0;
    // Bit 0 is lane 0: a mask of 0x05 marks lanes 0 and 2.
    for (std::size_t lane = 0; lane < 8; ++lane) {
        o.upstreamPolarity[lane] = (s.upstreamPolarity >> lane) & 1u;
        o.downstreamPolarity[lane] = (s.downstreamPolarity >> lane) & 1u;
    }
    return o;
}

hwoptions::LinkSettings EncodeLinkSettings(const setup::LinkOptions& o, const setup::LinkOptions& shown)
{
    hwoptions::LinkSettings s;
    std::uint32_t b = 0;
    if (o.autoScrambling)
        b |= kAutoScrambling;
    if (o.scrambling == 2)
        b |= kNoScrambling;
    else if (o.scrambling == 1)
        b |= kScrambling10a;
    if (o.autoWidth)
        b |= kAutoWidth;
    if (o.autoPolarity)
        b |= kAutoPolarity;
    if (o.referenceClock == 1)
        b |= kSystemClock;
    if (o.autoReversal)
        b |= kAutoReversal;
    if (o.upstreamOrder == 1)
        b |= kUpReversed;
    if (o.downstreamOrder == 1)
        b |= kDownReversed;
    s.options = b;
    // For example, a board at x16 is shown as index 5; if no width is chosen, index 5 is taken
    // over and code 16 goes back.
    int width = o.width;
    // x12, x16 and x32 have no button: left alone, the board's width stays.
    if (width < 0 && !o.autoWidth && shown.width > 3 && !shown.autoWidth)
        width = shown.width;
    s.linkWidth = width >= 0 && width < 7 ? kWidthCodes[width] : 1u;
    for (std::size_t lane = 0; lane < 8; ++lane) {
        if (o.upstreamPolarity[lane])
            s.upstreamPolarity |= 1u << lane;
        if (o.downstreamPolarity[lane])
            s.downstreamPolarity |= 1u << lane;
    }
    return s;
}

std::string LinkSettingsSection(std::uint32_t serialNumber)
{
    // The number is printed as signed, so a serial number of 0xFFFFFFFF gives "LinkSettings_-1".
    return "LinkSettings_" + std::to_string(static_cast<int>(serialNumber));
}

} // namespace app
