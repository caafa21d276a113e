// The packet-type page offscreen: titles, enabling, and a search that hands
// its selection block to the trace (never the instrument), where a type
// without packets is never selected even when a loaded file had it.

#include "tests/search/SearchTestSupport.h"
#include "search/SearchRequest.h"
#include "search/ui/CSearchPacketTypeGrid.h"
#include "search/ui/CSearchPacketTypePage.h"

#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// names runs class by class, each heading ahead of its three rows, so DLLP sits at index 1 * (3 +
// 1) = 4 and Ack at 5. counts follows the same order: TLP's 7 is 5 + 0 + 2. The selection test
// relies on MWr's count of 0 to get a disabled cell.
CSearchPacketTypePage::Trace LinkTrace()
{
    CSearchPacketTypePage::Trace t;
    t.table.classes = 2;
    t.table.rows = 3;
    t.table.names = {"TLP", "MRd", "MWr", "Cpl", "DLLP", "Ack", "", "Nak"};
    t.counts = {7, 5, 0, 2, 3, 3, 0};
    t.busName = "PCI Express";
    return t;
}

} // namespace

TEST(SearchPacketTypePage, TitlesAndEnabling)
{
    auto setup = searchtest::MakeSetup(CModelDefinition::kBusPcie);
    const auto trace = LinkTrace();
    // An unsupported bus decides the title first: the last two rows lack a trace or a setup and
    // still read Not Supported. On a supported bus a missing trace is named before a missing
    // setup, as the third row shows.
    const struct { bool trace; bool setup; bool supported; const char* title; bool enabled; } cases[] = {
        {true, true, true, "Search and Filter Patterns for PCI Express", true},
        {true, false, true, "Search and Filter Patterns Disabled, Waiting for Trace Header to be Downloaded", false},
        {false, false, true, "Search and Filter Patterns Disabled, No Trace Window Active", false},
        {false, true, false, "Search and Filter Packets Disabled, Not Supported for Current Bus", false},
        {true, false, false, "Search and Filter Packets Disabled, Not Supported for Current Bus", false},
    };
    for (const auto& c : cases) {
        CSearchPacketTypePage page(c.setup ? setup.get() : nullptr, c.trace ? &trace : nullptr, c.supported);
        EXPECT_EQ(page.GetTitle(), c.title);
        const auto buttons = page.findChildren<QPushButton*>();
        ASSERT_EQ(buttons.size(), 4);
        for (QPushButton* b : buttons)
            EXPECT_EQ(b->isEnabled(), c.enabled) << c.title;
        // The grid has one column per packet class, 2 for LinkTrace, and a disabled page leaves it
        // empty.
        EXPECT_EQ(page.Grid()->GetNumberCols(), c.enabled ? 2 : 0);
    }
}

TEST(SearchPacketTypePage, SearchSendsSelectionBlockAndClearsDisabledBit)
{
    auto setup = searchtest::MakeSetup(CModelDefinition::kBusPcie);
    setup->SetPatternSelected(0, 1, true);   // MWr: loaded, but the trace has none
    setup->SetPatternSelected(1, 0, true);   // Ack
    const auto trace = LinkTrace();
    CSearchPacketTypePage page(setup.get(), &trace, true);
    // State 7 marks a disabled cell: the setup had MWr selected, but its packet count of 0 wins
    // when the page fills the grid.
    EXPECT_EQ(page.Grid()->GetCellState(0, 1), 7);
    page.Grid()->ChangeCellState(0, 2, 2);   // Cpl checked
    std::vector<std::vector<std::uint8_t>> blocks;
    QObject::connect(&page, &CSearchPacketTypePage::searchRequested,
                     [&](int kind, const std::vector<std::uint8_t>& b) {
                         EXPECT_EQ(kind, 1);
                         blocks.push_back(b);
                     });
    page.SetDirection(1);
    page.Search(1, 42);
    ASSERT_EQ(blocks.size(), 1u);
    using namespace searchrequest;
    EXPECT_EQ(ReadWord(blocks[0], kOffStart), 42u);
    EXPECT_EQ(ReadWord(blocks[0], kOffDirection), 1u);
    // A row is one bit of its class's word: Cpl is row 2, so 1 << 2 = 0b100. With MWr's bit 1 kept
    // it would be 0b110. The next class's word starts 4 bytes later.
    EXPECT_EQ(ReadWord(blocks[0], kOffSelection), 0b100u);   // Cpl only; MWr cleared
    EXPECT_EQ(ReadWord(blocks[0], kOffSelection + 4), 1u);   // Ack
    EXPECT_EQ(ReadWord(blocks[0], kOffPatternCount), 0u);
    // The bit has left the setup as well, not just the block that was sent.
    EXPECT_FALSE(setup->IsPatternSelected(0, 1));
    EXPECT_EQ(setup->GetUsePatterns(), 0);
    // Unbound: nothing happens.
    page.SetTrace(nullptr, setup.get());   // the view closed
    EXPECT_EQ(page.GetTitle(), "Search and Filter Patterns Disabled, No Trace Window Active");
    page.Search(1, 0);
    EXPECT_EQ(blocks.size(), 1u);
}
