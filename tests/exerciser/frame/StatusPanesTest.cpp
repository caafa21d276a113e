// The exerciser status bar's panes, LEDs, target texts and double clicks.
#include "exerciser/frame/ExerciserCommandIds.h"
#include "exerciser/frame/ExerciserStatusPanes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace exer;

// Checks how plain mode and state values turn into status bar panes, LED bitmaps, target texts and
// double-click actions. Ids reduces a pane list to its command ids in order, so a comparison
// covers both the choice of panes and their sequence. The execute LED is the one object here that
// keeps state between calls: Set and Tick must run in the order written, since each result depends
// on the step before. The double-click test likewise changes one input struct per bus step by
// step.
std::vector<unsigned> Ids(const ExerciserMode& m) {
    std::vector<unsigned> ids;
    for (const StatusPaneSpec& p : ExerciserStatusPanes(m)) ids.push_back(p.id);
    return ids;
}

TEST(ExerciserStatusPanes, PanesPerMode) {
    EXPECT_EQ(Ids({0, false, 0}),
              (std::vector<unsigned>{34264, 34265, 34270, 34271, 34272, 34273, 34267, 34269, 34276}));
    // Neither bus type 1 nor the 5 in the last field changes the panes of bus type 0.
    EXPECT_EQ(Ids({1, false, 5}),
              (std::vector<unsigned>{34264, 34265, 34270, 34271, 34272, 34273, 34267, 34269, 34276}));
    // On VME seven level panes, 34277 to 34283, stand in for the four interrupt panes, and there
    // is one DMA pane instead of two.
    EXPECT_EQ(Ids({2, false, 0}),
              (std::vector<unsigned>{34264, 34277, 34278, 34279, 34280, 34281, 34282, 34283, 34267, 34276}));
    EXPECT_EQ(Ids({0, true, 0}), (std::vector<unsigned>{34264, 34276}));
    const auto pci = ExerciserStatusPanes({0, false, 0});
    // The indexes rely on the order checked above: 2 is pane 34270, 6 is 34267 and 8 is 34276.
    EXPECT_EQ(pci[2].text, "A");
    EXPECT_EQ(pci[2].tooltip, "Interrupt A status");
    EXPECT_EQ(pci[6].tooltip, "DMA 1 status");
    EXPECT_EQ(pci[8].tooltip, "Exerciser execute status");
}

TEST(ExerciserStatusPanes, DmaLeds) {
    EXPECT_EQ(DmaLed(0), 226u);
    EXPECT_EQ(DmaLed(1), 230u);
    EXPECT_EQ(DmaLed(4), 228u);
    for (std::uint32_t s : {2u, 3u, 5u, 0xFFFFFFFFu}) EXPECT_EQ(DmaLed(s), 225u) << s;
}

TEST(ExerciserStatusPanes, ExecuteLedBlinksWithOneTimer) {
    CExecuteLed led;
    EXPECT_EQ(led.State(), 2);
    EXPECT_EQ(led.Bitmap(), 227u);
    // Entering state 0 shows 226 at once and asks the caller to start the blink timer.
    CExecuteLed::Step a = led.Set(0);
    EXPECT_TRUE(a.changed);
    EXPECT_TRUE(a.startTimer);
    EXPECT_EQ(a.bitmap, 226u);
    // A repeated Set(0) must not ask for a second timer while the first one runs.
    CExecuteLed::Step b = led.Set(0);   // unchanged: nothing
    EXPECT_FALSE(b.changed);
    EXPECT_FALSE(b.startTimer);
    EXPECT_EQ(led.Tick(), 225u);
    EXPECT_EQ(led.Tick(), 226u);
    EXPECT_EQ(led.Tick(), 225u);
    // Leaving state 0 asks for the timer to be killed. The move from 1 to 2 below then asks for
    // neither start nor kill.
    CExecuteLed::Step c = led.Set(1);
    EXPECT_TRUE(c.killTimer);
    EXPECT_EQ(c.bitmap, 225u);
    EXPECT_FALSE(led.TimerRunning());
    CExecuteLed::Step d = led.Set(2);
    EXPECT_FALSE(d.startTimer);
    EXPECT_FALSE(d.killTimer);
    EXPECT_EQ(d.bitmap, 227u);
}

TEST(ExerciserStatusPanes, TargetTexts) {
    // The last address is base plus size minus one: 1000 + 1000 - 1 = 1FFF.
    EXPECT_EQ(MemoryTargetText({true, 0x1000, 0x1000}), "Memory Target: 00001000-00001FFF");
    EXPECT_EQ(MemoryTargetText({false, 0x1000, 0x1000}), "Memory Target (None)");
    EXPECT_EQ(IoTargetText({true, 0x100, 0x100}), "I/O Target: 00000100-000001FF");
    EXPECT_EQ(IoTargetText({false, 0, 0}), "I/O Target (None)");
    // The two flags set in the middle add "A32, A24"; the clear ones around them add nothing.
    EXPECT_EQ(VmeMemoryTargetText({true, 0x100000, 0x100000}, false, true, true, false),
              "Memory Target: 00100000-001FFFFF, A32, A24");
    EXPECT_EQ(HostMemoryText({true, 0x10000000, 0x10000}),
              "Host Memory Allocation (PCI address range): 0x10000000 - 0x1000FFFF");
    EXPECT_EQ(HostMemoryText({false, 0, 0}), "Host Memory Allocation (PCI address range): None");
    // A host buffer at bus address 0 is off the bus: no address is shown.
    EXPECT_EQ(HostMemoryText({true, 0, 0x10000}),
              "Host Memory Allocation (PCI address range): not available on this system (the 64 KiB buffer serves as "
              "local memory only; no device can reach it)");
    // The flag alone is not enough: a valid record with base 0 gets its own text, different from
    // "(None)".
    EXPECT_EQ(HostMemoryTargetText({true, 0, 0x10000}), "Memory Target: not available on this system");
    EXPECT_EQ(HostMemoryTargetText({true, 0x10000000, 0x10000}), "Memory Target: 10000000-1000FFFF");
    EXPECT_EQ(HostMemoryTargetText({false, 0, 0}), "Memory Target (None)");
}

TEST(ExerciserStatusPanes, E2BarPanes) {
    std::array<BarRecord, 6> bars{};
    // Each record holds a kind, a base and a size. Kinds 1 and 3 are listed as memory here, kind 5
    // as I/O.
    bars[0] = {1, 0x1000, 0x1000};
    bars[1] = {5, 0x100, 0x10};
    bars[2] = {3, 0x80000000, 0x100};
    bars[3] = {0, 0, 0};
    bars[4] = {1, 0x9000, 0x10};   // after a record of kind 0: not used
    const auto t = BarTargetTexts(bars, true, true);
    // The pane text shows the first memory range alone, while the tooltip lists both, one per
    // line. The range ends at base plus size: 1000 + 1000 = 2000.
    EXPECT_EQ(t[0].text, "Memory Target: 00001000-00002000");
    EXPECT_EQ(t[0].tooltip, "00001000-00002000\n80000000-80000100");
    EXPECT_EQ(t[1].text, "I/O Target: 00000100-00000110");
    EXPECT_EQ(t[1].tooltip, "00000100-00000110");
    std::array<BarRecord, 6> io{};
    io[0] = {5, 0x100, 0x10};
    const auto onlyIo = BarTargetTexts(io, true, true);
    EXPECT_EQ(onlyIo[0].text, "Memory Target (None)");
    EXPECT_EQ(onlyIo[0].tooltip, "");
    // With the first flag off the memory ranges are ignored, although the same records gave two
    // above.
    const auto disabled = BarTargetTexts(bars, false, true);
    EXPECT_EQ(disabled[0].text, "Memory Target (None)");
}

TEST(ExerciserStatusPanes, DoubleClicks) {
    PaneClickInput pci;
    pci.ready = true;
    // DMA states 0 and 1 both lead to an abort line for the channel; state 2 opens the master DMA
    // page for it instead.
    pci.dma1 = 1;
    EXPECT_EQ(PaneDoubleClick(34267, pci), (PaneClickAction{PaneClickAction::kLine, "dma_abort 1", 0}));
    pci.dma2 = 0;
    EXPECT_EQ(PaneDoubleClick(34269, pci), (PaneClickAction{PaneClickAction::kLine, "dma_abort 2", 0}));
    pci.dma1 = 2;
    EXPECT_EQ(PaneDoubleClick(34267, pci), (PaneClickAction{PaneClickAction::kMasterDma, "", 1}));
    // A double click flips the interrupt: A is on, so the line turns it off with 0, while B is off
    // and gets 1.
    pci.pci[0] = 1;
    EXPECT_EQ(PaneDoubleClick(34270, pci), (PaneClickAction{PaneClickAction::kLine, "int 0 a", 0}));
    EXPECT_EQ(PaneDoubleClick(34271, pci), (PaneClickAction{PaneClickAction::kLine, "int 1 b", 0}));
    EXPECT_EQ(PaneDoubleClick(34276, pci).kind, PaneClickAction::kQuit);
    EXPECT_EQ(PaneDoubleClick(34264, pci).kind, PaneClickAction::kTarget);
    EXPECT_EQ(PaneDoubleClick(0, pci).kind, PaneClickAction::kNone);
    EXPECT_EQ(PaneDoubleClick(34277, pci).kind, PaneClickAction::kNone);   // no VME levels on PCI
    // When not ready, even the target pane that worked a moment ago does nothing.
    pci.ready = false;
    EXPECT_EQ(PaneDoubleClick(34270, pci).kind, PaneClickAction::kNone);
    EXPECT_EQ(PaneDoubleClick(34264, pci).kind, PaneClickAction::kNone);

    PaneClickInput vme;
    vme.mode.busType = 2;
    vme.ready = true;
    // Turning a level on sends 1, the level and a vector; turning it off, as below, needs no
    // vector.
    EXPECT_EQ(PaneDoubleClick(34277, vme), (PaneClickAction{PaneClickAction::kLine, "int 1 1 00", 0}));
    // Index 6 is level 7, whose pane is 34277 + 6 = 34283.
    vme.vme[6] = 1;
    EXPECT_EQ(PaneDoubleClick(34283, vme), (PaneClickAction{PaneClickAction::kLine, "int 0 7", 0}));
    // VME has a single DMA pane, so the abort line carries no channel number and pane 34269 does
    // nothing.
    vme.dma1 = 0;
    EXPECT_EQ(PaneDoubleClick(34267, vme), (PaneClickAction{PaneClickAction::kLine, "dma_abort", 0}));
    EXPECT_EQ(PaneDoubleClick(34269, vme).kind, PaneClickAction::kNone);
    EXPECT_EQ(PaneDoubleClick(34270, vme).kind, PaneClickAction::kNone);

    PaneClickInput host;
    host.mode.host = true;
    host.ready = true;
    // A running DMA makes no difference on the host: its DMA and interrupt panes stay without
    // action, but quit works.
    host.dma1 = 1;
    EXPECT_EQ(PaneDoubleClick(34267, host).kind, PaneClickAction::kNone);
    EXPECT_EQ(PaneDoubleClick(34270, host).kind, PaneClickAction::kNone);
    EXPECT_EQ(PaneDoubleClick(34276, host).kind, PaneClickAction::kQuit);
}

} // namespace
