// The link settings record as the link page shows it, back again, and the
// settings section it is kept in per board.
#include "app/HwOptionsLink.h"

#include <gtest/gtest.h>

namespace {

using app::DecodeLinkSettings;
using app::EncodeLinkSettings;

TEST(HwOptionsLink, DecodeTable) {
    struct Case { std::uint32_t options, width; int scrambling, widthIndex, clock, up, down; int autoScr, autoWidth,
                  autoPol, autoRev; };
    const Case cases[] = {
        {0x000, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {0x002, 2, 1, 1, 0, 0, 0, 0, 0, 0, 0},
        {0x006, 4, 2, 2, 0, 0, 0, 0, 0, 0, 0},        // bit 2 wins over bit 1
        {0x1A1, 8, -1, 3, 1, 1, 1, 1, 0, 0, 0},       // automatic scrambling: no button
        {0x1C8, 8, 0, -1, 0, -1, -1, 0, 1, 0, 1},     // automatic width and reversal: no buttons
        {0x010, 12, 0, 4, 0, 0, 0, 0, 0, 1, 0},
        {0x000, 32, 0, 6, 0, 0, 0, 0, 0, 0, 0},
        {0x000, 3, 0, -1, 0, 0, 0, 0, 0, 0, 0},       // not a lane count code
    };
    for (const Case& c : cases) {
        const setup::LinkOptions o = DecodeLinkSettings({c.options, c.width, 0x81, 0x03});
        SCOPED_TRACE(testing::Message() << std::hex << c.options << "/" << c.width);
        EXPECT_EQ(o.scrambling, c.scrambling);
        EXPECT_EQ(o.width, c.widthIndex);
        EXPECT_EQ(o.referenceClock, c.clock);
        EXPECT_EQ(o.upstreamOrder, c.up);
        EXPECT_EQ(o.downstreamOrder, c.down);
        EXPECT_EQ(o.autoScrambling, c.autoScr);
        EXPECT_EQ(o.autoWidth, c.autoWidth);
        EXPECT_EQ(o.autoPolarity, c.autoPol);
        EXPECT_EQ(o.autoReversal, c.autoRev);
        EXPECT_TRUE(o.upstreamPolarity[0] && o.upstreamPolarity[7] && !o.upstreamPolarity[1]);
        EXPECT_TRUE(o.downstreamPolarity[0] && o.downstreamPolarity[1] && !o.downstreamPolarity[2]);
    }
}

TEST(HwOptionsLink, EncodeIsTheInverse) {
    for (const hwoptions::LinkSettings s : {hwoptions::LinkSettings{0x1A1, 8, 0x81, 0x03}, {0x004, 4, 0, 0xFF},
                                            {0x048, 1, 0, 0}, {0x010, 16, 0x0F, 0}, {0x022, 2, 0, 0}}) {
        const setup::LinkOptions o = DecodeLinkSettings(s);
        EXPECT_EQ(EncodeLinkSettings(o, o), s) << std::hex << s.options << "/" << s.linkWidth;
    }
    // Bits 5, 7 and 8 only for index exactly 1; a width without a choice is code 1.
    setup::LinkOptions o;
    o.referenceClock = 2;
    o.upstreamOrder = 2;
    o.downstreamOrder = -1;
    o.scrambling = 0;
    const setup::LinkOptions none;
    EXPECT_EQ(EncodeLinkSettings(o, none), (hwoptions::LinkSettings{0, 1, 0, 0}));
    o.width = 7;
    EXPECT_EQ(EncodeLinkSettings(o, none).linkWidth, 1u);
    // x12 shown without a button and left alone keeps its code.
    const setup::LinkOptions x12 = DecodeLinkSettings({0, 12, 0, 0});
    setup::LinkOptions untouched = x12;
    untouched.width = -1;
    EXPECT_EQ(EncodeLinkSettings(untouched, x12).linkWidth, 12u);
    EXPECT_EQ(app::LinkSettingsSection(70123), "LinkSettings_70123");
}

} // namespace
