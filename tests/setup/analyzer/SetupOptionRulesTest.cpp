// The options sheet's rules: trace size range, shown groups, the cycle
// filter after OK, the external inputs and the Link page's switches.

#include "setup/analyzer/SetupOptionRules.h"

#include <gtest/gtest.h>

namespace {

TEST(SetupOptionRulesTest, TraceSizeRangeAndShownGroups)
{
    // For 2048 the largest size is one less than the argument, 2047, and the smallest is 1. For
    // 262144 the argument itself is allowed and the smallest is 32.
    const auto parallel = setup::TraceSizeRangeFor(2048);
    EXPECT_EQ(parallel.minimum, 1u);
    EXPECT_EQ(parallel.maximum, 2047u);
    EXPECT_FALSE(parallel.largeRange);
    EXPECT_FALSE(parallel.pcie);
    const auto pcie = setup::TraceSizeRangeFor(262144);
    EXPECT_EQ(pcie.minimum, 32u);
    EXPECT_EQ(pcie.maximum, 262144u);
    EXPECT_TRUE(pcie.largeRange);
    EXPECT_TRUE(pcie.pcie);
    // A large argument alone does not make the range a PCIe one.
    EXPECT_FALSE(setup::TraceSizeRangeFor(65536).pcie);

    // Both arguments matter: sampling mode 1 is TIMING on bus 3, but STANDARD on bus 0.
    EXPECT_TRUE(setup::ShowsTimingFrequency(3, 1));
    EXPECT_FALSE(setup::ShowsTimingFrequency(3, 0));
    EXPECT_FALSE(setup::ShowsTimingFrequency(0, 1));
    EXPECT_TRUE(setup::ShowsCyclesPage(0));
    EXPECT_TRUE(setup::ShowsCyclesPage(1));
    EXPECT_FALSE(setup::ShowsCyclesPage(3));
    EXPECT_FALSE(setup::ShowsCyclesPage(100));
    // Bit 6 alone selects choice 0, and bits 0 to 5 without it select choice 1.
    EXPECT_EQ(setup::TraceFullChoice(0x40), 0);
    EXPECT_EQ(setup::TraceFullChoice(0x3F), 1);
}

TEST(SetupOptionRulesTest, CycleFilterAfterOk)
{
    // old is the filter before the sheet opened, checks the bits of the cycle boxes and traceFull
    // the chosen radio. changed is the return value, stored the filter written to the out
    // argument.
    struct Case {
        int bus;
        std::uint32_t old, checks;
        int traceFull;
        bool changed;
        std::uint32_t stored;
    };
    // Buses 0 and 1 compare only bits 0 to 5: 0x7F against 0x3E differs in bit 0, so 0x3E replaces
    // the whole value. Bus 100 goes by traceFull instead: 0x07 stands for choice 1, so choosing 0
    // stores 0x40, while choosing 1 again keeps 0x07.
    const Case cases[] = {
        {0, 0x7F, 0x3E, 1, true, 0x3E},    // idle cleared: bit 6 dropped
        {0, 0x7F, 0x3F, 1, false, 0x7F},   // same bits 0 to 5: kept whole
        {1, 0x00, 0x21, 1, true, 0x21},
        {100, 0x40, 0x3F, 1, true, 0},     // both directions
        {100, 0x40, 0, 0, false, 0x40},
        {100, 0x07, 0, 0, true, 0x40},
        {100, 0x07, 0, 1, false, 0x07},
        {3, 0x05, 0x3F, 0, true, 0},       // VME: always 0
        {3, 0, 0x3F, 0, false, 0},
    };
    for (const Case& c : cases) {
        // A preset that no row expects, so the comparison proves that the out argument is written
        // even when nothing changed.
        std::uint32_t stored = 0xDEAD;
        EXPECT_EQ(setup::ComposeCycleFilter(c.bus, c.old, c.checks, c.traceFull, stored), c.changed) << c.bus << " " << c.old;
        EXPECT_EQ(stored, c.stored) << c.bus << " " << c.old;
    }
}

TEST(SetupOptionRulesTest, ExternalInputs)
{
    EXPECT_EQ(setup::ExternalInputCount(100), 6);
    EXPECT_EQ(setup::ExternalInputCount(0), 16);
    EXPECT_EQ(setup::ExternalInputCount(3), 16);
    // The mask 5 passes through on buses 0 and 100, but bus 3 replaces it with kNoLatching.
    EXPECT_EQ(setup::ExternalLatchMask(0, 5), 5u);
    EXPECT_EQ(setup::ExternalLatchMask(100, 5), 5u);
    EXPECT_EQ(setup::ExternalLatchMask(3, 5), setup::kNoLatching);
    // The kind, not the bus code, is what ExternalLatchHeading takes: bus 100 has kind 1 and so
    // the heading "Latch on Change".
    EXPECT_EQ(setup::ExternalLatchKind(100), 1);
    EXPECT_EQ(setup::ExternalLatchKind(1), 0);
    EXPECT_STREQ(setup::ExternalLatchHeading(1), "Latch on Change");
    EXPECT_STREQ(setup::ExternalLatchHeading(0), "GNT# Latching");
    // An input without a name is shown as EXT and its number.
    EXPECT_EQ(setup::ExternalInputShownName("", 3), "EXT3");
    EXPECT_EQ(setup::ExternalInputShownName("Irq", 3), "Irq");
    EXPECT_EQ(setup::ExternalInputLatchName(12, true), "GNT12#");
    EXPECT_EQ(setup::ExternalInputLatchName(12, false), "EXT12");
    // An empty first argument keeps the second, so clearing the edit does not erase a name.
    EXPECT_EQ(setup::ExternalInputNameAfterOk("", "Irq"), "Irq");
    EXPECT_EQ(setup::ExternalInputNameAfterOk("Nmi", "Irq"), "Nmi");
}

// ApplyLinkRules does two things in one call: it corrects the options in place and returns which
// controls are enabled. Both are checked after each call.
TEST(SetupOptionRulesTest, LinkRules)
{
    struct Case {
        int autoWidth, autoPolarity, autoScrambling, autoReversal;
        std::int32_t width;
        std::int32_t wantWidth;
        int enabledLanes;   // lanes 0 .. n-1 enabled, the others disabled
        int keptLanes;      // polarity bits left set of all eight
    };
    // Width codes 0 to 3 stand for 1, 2, 4 and 8 lanes. With code 1 and nothing automatic, lanes 0
    // and 1 stay enabled and the polarity bits of lanes 2 to 7 are cleared, leaving 2 of 8.
    const Case cases[] = {
        {0, 0, 0, 0, -1, 3, 8, 8},   // unset width becomes x8
        {0, 0, 0, 0, 0, 0, 1, 1},    // x1 clears lanes 1 to 7
        {0, 0, 0, 0, 1, 1, 2, 2},
        {0, 0, 0, 0, 2, 2, 4, 4},
        {1, 0, 0, 0, -1, -1, 8, 8},  // automatic width: all lanes, width left unset
        {0, 1, 1, 1, 0, 0, 0, 8},    // automatic polarity: lanes disabled, nothing cleared
    };
    for (const Case& c : cases) {
        setup::LinkOptions o;
        o.autoWidth = c.autoWidth;
        o.autoPolarity = c.autoPolarity;
        o.autoScrambling = c.autoScrambling;
        o.autoReversal = c.autoReversal;
        o.width = c.width;
        // All bits start set, so each one that the rules clear lowers the count below.
        o.upstreamPolarity.fill(true);
        o.downstreamPolarity.fill(true);
        const setup::LinkEnables e = setup::ApplyLinkRules(o);
        EXPECT_EQ(o.width, c.wantWidth);
        EXPECT_EQ(e.widthRadios, c.autoWidth == 0);
        int enabled = 0, keptUp = 0, keptDown = 0;
        for (int lane = 0; lane < 8; ++lane) {
            enabled += e.lanes[static_cast<std::size_t>(lane)];
            keptUp += o.upstreamPolarity[static_cast<std::size_t>(lane)];
            keptDown += o.downstreamPolarity[static_cast<std::size_t>(lane)];
            // Together with the total this fixes which lanes are enabled: four enabled lanes, all
            // below 4, can only be lanes 0 to 3.
            if (e.lanes[static_cast<std::size_t>(lane)]) {
                EXPECT_LT(lane, c.enabledLanes);
            }
        }
        EXPECT_EQ(enabled, c.enabledLanes);
        EXPECT_EQ(keptUp, c.keptLanes);
        EXPECT_EQ(keptDown, c.keptLanes);
        EXPECT_EQ(e.scramblingRadios, c.autoScrambling == 0);
        // The row leaves this option at its default. Manual scrambling turns that into choice 1,
        // automatic leaves -1; the two lane orders below work alike, with 0 as the manual choice.
        EXPECT_EQ(o.scrambling, c.autoScrambling == 0 ? 1 : -1);
        EXPECT_EQ(e.reversalGroups, c.autoReversal == 0);
        EXPECT_EQ(o.upstreamOrder, c.autoReversal == 0 ? 0 : -1);
        EXPECT_EQ(o.downstreamOrder, c.autoReversal == 0 ? 0 : -1);
    }
    // Values already chosen must survive the rules; the defaults are filled in only where nothing
    // was set.
    setup::LinkOptions chosen;
    chosen.scrambling = 2;
    chosen.upstreamOrder = 1;
    setup::ApplyLinkRules(chosen);
    EXPECT_EQ(chosen.scrambling, 2);
    EXPECT_EQ(chosen.upstreamOrder, 1);
}

} // namespace
