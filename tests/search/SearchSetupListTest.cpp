// The frame's setup list and the plain steps of the next/previous match
// commands: external input names, the start row step, the start marker and
// the instrument-or-host rule.

#include "SearchTestSupport.h"

#include "search/CSearchSetupList.h"
#include "search/SearchRequest.h"

#include <gtest/gtest.h>

using namespace searchtest;
using namespace searchrequest;

namespace {

// Makes "In0" up to "In" followed by n-1. The number in each name is its index, so a test can tell
// which entry an EXT number picked. Zero gives an empty list.
std::vector<std::string> Names(int n)
{
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i)
        out.push_back("In" + std::to_string(i));
    return out;
}

TEST(SearchSetupList, FindsOrMakesSetupsAndNamesTheExternalInputs)
{
    CSearchSetupList list;
    list.SetCapabilities(2);
    // The two calls differ only in the fifth argument. With false, a lookup that finds nothing
    // returns null; with true, the missing setup is made.
    EXPECT_EQ(list.GetSearchSetup(0, 0, false, false, false, Columns(0), Names(20)), nullptr);
    CSearchSetup* pci = list.GetSearchSetup(0, 0, false, false, true, Columns(0), Names(20));
    ASSERT_NE(pci, nullptr);
    EXPECT_EQ(pci->GetCapabilities(), 2u);
    // Of the twenty names passed in, bus 0 keeps sixteen, so EXT15 is the last input that expands,
    // to "In15".
    EXPECT_EQ(pci->GetExtInputNames().size(), 16u);
    EXPECT_EQ(pci->ExpandExtFieldName("EXT15"), "In15");
    EXPECT_EQ(list.GetSearchSetup(0, 0, true, false, true, Columns(0), {}), pci);   // view type 2 fits both
    EXPECT_EQ(pci->ExpandExtFieldName("EXT15"), "EXT15");                            // names renewed
    CSearchSetup* pcie = list.GetSearchSetup(100, 0, false, true, true, Columns(100), Names(20));
    // Bus 100 keeps only six of the same twenty names, In0 to In5.
    EXPECT_EQ(pcie->GetExtInputNames().size(), 6u);
    EXPECT_EQ(pcie->ExpandExtFieldName("EXT5"), "In5");
    EXPECT_EQ(list.GetSearchSetupCount(), 2);
    // In sampling mode 1 of bus 0 the two views do not share a setup. Each call makes its own,
    // which takes the count from two to four.
    CSearchSetup* wave = list.GetSearchSetup(0, 1, true, false, true, Columns(0, 1), {});
    EXPECT_NE(wave, list.GetSearchSetup(0, 1, false, false, true, Columns(0, 1), {}));
    EXPECT_EQ(list.GetSearchSetupCount(), 4);
}

TEST(SearchRequest, StartRowStep)
{
    // A step past either end stays put without wrap and jumps to the other end with it. From row 9
    // of 0..9, forward gives 9 or 0. Row 8 shows that wrap does not act a row early, and a
    // single-row trace wraps onto itself.
    struct Case {
        int row, last;
        bool backward, wrap;
        int next;
    } cases[] = {
        {5, 9, false, false, 6}, {5, 9, true, false, 4}, {9, 9, false, false, 9}, {9, 9, false, true, 0},
        {0, 9, true, false, 0},  {0, 9, true, true, 9},  {0, 0, false, true, 0},  {8, 9, false, true, 9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StepStartRow(c.row, c.last, c.backward, c.wrap), c.next)
            << c.row << (c.backward ? " back" : " fwd") << (c.wrap ? " wrap" : "");
}

TEST(SearchRequest, StartMarker)
{
    // The lowest set bit among the low three chooses the marker, and slot is 4 minus selector.
    // Mask 6 has bits 1 and 2 set, so bit 1 wins: selector 1, slot 3. Masks 0 and 8 have none of
    // these bits and fall back to slot 4.
    struct Case {
        std::uint32_t mask;
        int slot, selector;
    } cases[] = {{0, 4, 0}, {1, 4, 0}, {2, 3, 1}, {4, 2, 2}, {6, 3, 1}, {7, 4, 0}, {8, 4, 0}};
    for (const Case& c : cases) {
        const StartMarker m = ChooseStartMarker(c.mask);
        EXPECT_EQ(m.slot, c.slot) << c.mask;
        EXPECT_EQ(m.selector, c.selector) << c.mask;
    }
    // Previous Match with marker Y on row 40 of a trace whose first line is 1000.
    const StartMarker y = ChooseStartMarker(2);
    const int rows[5] = {0, 0, 0, 40, 70};
    // Slot 3 holds row 40; one step back gives 39, and adding the first line gives 1039.
    EXPECT_EQ(StartPosition(StepStartRow(rows[y.slot], 99, true, false), 1000), 1039u);
}

TEST(SearchRequest, InstrumentOrHost)
{
    // The instrument is used only when every condition holds. Each failing row breaks just one:
    // product 6, a period one above 1000000, a zero cache, or the top capability bit. The last row
    // shows that the other 31 capability bits do not matter.
    struct Case {
        int product;
        std::uint32_t period, cache, capabilities;
        bool instrument;
    } cases[] = {
        {0, 1000000, 1, 0, true},  {0, 1000001, 1, 0, false}, {5, 30000, 1, 0, true},
        {6, 30000, 1, 0, false},   {0, 30000, 0, 0, false},   {0, 30000, 1, 0x80000000u, false},
        {0, 30000, 1, 0x7FFFFFFFu, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SearchInInstrument({c.product, c.period, c.cache, c.capabilities}), c.instrument)
            << c.product << " " << c.period << " " << c.cache << " " << c.capabilities;
}

} // namespace
