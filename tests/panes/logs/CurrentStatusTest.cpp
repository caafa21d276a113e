// The Current Status rows: function lines, lamps, target texts and layout.
#include "panes/logs/CurrentStatus.h"

#include "panes/logs/LogFormat.h"

#include <gtest/gtest.h>

namespace {

using logs::CCurrentStatus;

// Stands in for the board behind a page. Make() hands over callbacks that hold a pointer to this
// object, not copies of its values. The Board must therefore outlive its page, and a later change
// to facts or exerciser is seen the next time the page asks.
struct Board {
    logs::BoardFacts facts;
    bool exerciser = true;
    CCurrentStatus Make() const
    {
        return CCurrentStatus([this] { return facts; }, [this] { return exerciser; });
    }
};

// Tested together with bus type 0, where this capability bit turns the page into that of a host
// exerciser.
constexpr std::uint32_t kHostExerciserFlag = 0x20000000u;

TEST(CurrentStatus, CreatedWithLabelsAndUnknownTexts)
{
    Board b;
    const CCurrentStatus page = b.Make();
    EXPECT_EQ(page.GetLine(0).text, "Analyzer        : ");
    EXPECT_EQ(page.GetLine(1).text, "Statistics      : ");
    EXPECT_EQ(page.GetLine(2).text, "Protocol Checker: ");
    EXPECT_EQ(page.GetLine(3).text, "Exerciser       : ");
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(page.GetLine(i).lamp, 225u);
        EXPECT_EQ(page.GetLine(i).color, logs::kNormalColor);
    }
    // "(Unknown)" means that no target has been reported yet. Once a setter has run without a
    // target, the text is "(None)" instead.
    EXPECT_EQ(page.MemoryText(), "Target Memory   : (Unknown)");
    EXPECT_EQ(page.IoText(), "Target I/O      : (Unknown)");
    EXPECT_EQ(page.PcMemoryText(), "PC Target Memory: (Unknown)");
    EXPECT_EQ(page.Dma(0).label, "DMA1");
    EXPECT_EQ(page.Dma(1).label, "DMA2");
    EXPECT_EQ(page.TimeFormat(), "%X");
}

TEST(CurrentStatus, StateChoosesTheColourAndThreeKeepsIt)
{
    Board b;
    CCurrentStatus page = b.Make();
    page.SetLine(0, 2, "Setup Error");
    EXPECT_EQ(page.GetLine(0).text, "Analyzer        : Setup Error");
    EXPECT_EQ(page.GetLine(0).color, 0x0000FFu);
    // State 3 replaces the text and is stored as the state, but leaves the colour of the call
    // before it, here that of state 2.
    page.SetLine(0, 3, "Halted");
    EXPECT_EQ(page.GetLine(0).text, "Analyzer        : Halted");
    EXPECT_EQ(page.GetLine(0).color, 0x0000FFu);   // kept
    EXPECT_EQ(page.GetLine(0).state, 3);
    page.SetLine(0, 1, "Sampling");
    EXPECT_EQ(page.GetLine(0).color, 0xFF0000u);
    page.SetLine(0, 0, "Idle");
    EXPECT_EQ(page.GetLine(0).color, logs::kNormalColor);
    // Other indexes are ignored.
    page.SetLine(4, 1, "x");
    page.SetLine(-1, 1, "x");
    EXPECT_EQ(page.GetLine(3).text, "Exerciser       : ");
}

TEST(CurrentStatus, StatusLineIsTimeStampedWithThePagesFormat)
{
    Board b;
    CCurrentStatus page = b.Make();
    // An empty format gives an empty time stamp, but the space between stamp and text remains.
    // Together with the space that ends the label this makes two before "Running".
    page.SetTimeFormat("");
    page.SetStatusLine(1, 1, "Running");
    EXPECT_EQ(page.GetLine(1).text, "Statistics      :  Running");
    // A format without % codes is copied as it stands, which makes the expected text independent
    // of the clock.
    page.SetTimeFormat("[fixed]");
    page.SetStatusLine(1, 1, "Running");
    EXPECT_EQ(page.GetLine(1).text, "Statistics      : [fixed] Running");
}

TEST(CurrentStatus, ModuleBitmapZeroIsTheDarkGreenLamp)
{
    Board b;
    CCurrentStatus page = b.Make();
    // A lamp other than the initial one is set first, so that the 0 below has something to change
    // back.
    page.SetModuleBitmap(2, 228);
    EXPECT_EQ(page.GetLine(2).lamp, 228u);
    page.SetModuleBitmap(2, 0);
    EXPECT_EQ(page.GetLine(2).lamp, 225u);
}

TEST(CurrentStatus, PcMemoryTargetIn8Or16Digits)
{
    Board b;
    CCurrentStatus page = b.Make();
    WdSystemMemory_T m{};
    // The start is FFFFF000 and the last byte FFFFF000 + 2000 - 1 = 100000FFF. The end no longer
    // fits 32 bits, so both numbers are written with 16 digits, even though the start alone would
    // fit in 8.
    m.pciAddress = 0x100000000ull - 0x1000;
    m.size = 0x2000;
    page.SetPcMemoryTarget(m);
    EXPECT_EQ(page.PcMemoryText(), "PC Memory Target: 00000000FFFFF000-0000000100000FFF");
    m.pciAddress = 0x80000000ull;
    m.size = 0x1000;
    page.SetPcMemoryTarget(m);
    EXPECT_EQ(page.PcMemoryText(), "PC Memory Target: 80000000-80000FFF");
    // The last byte just below 4 GiB stays in 8 digits.
    m.pciAddress = 0xFFFFF000ull;
    page.SetPcMemoryTarget(m);
    EXPECT_EQ(page.PcMemoryText(), "PC Memory Target: FFFFF000-FFFFFFFF");
    // An empty target is caught before the range is formed; start + 0 - 1 would otherwise end
    // below its start.
    m.size = 0;
    page.SetPcMemoryTarget(m);
    EXPECT_EQ(page.PcMemoryText(), "PC Memory Target: (None)");
}

TEST(CurrentStatus, BarListRule)
{
    Board b;
    CCurrentStatus page = b.Make();
    // The entries are type, address and size. As the cases show, type 1 is taken for memory, type
    // 5 for I/O, and type 0 ends the search. The flags at the top of the list decide whether a
    // target is shown at all.
    logs::TargetBarList list;
    list.memoryTargetEnabled = 1;
    list.ioTargetEnabled = 1;
    // First entry of type 0: both stay "(None)", the I/O BAR behind it unseen.
    list.bars[0] = {0, 0x1000, 0x100};
    list.bars[1] = {5, 0x2000, 0x20};
    list.bars[2] = {1, 0x3000, 0x1000};
    page.SetTargetBars(list);
    EXPECT_EQ(page.MemoryText(), "Memory Target   : (None)");
    EXPECT_EQ(page.IoText(), "I/O Target      : (None)");
    // I/O first, then memory: each takes its first own entry, exclusive end.
    list.bars[0] = {5, 0xD000, 0x100};
    list.bars[1] = {1, 0xF0000000ull, 0x100000};
    list.bars[2] = {1, 0xE0000000ull, 0x1000};
    // Memory comes from entry 1, F0000000 + 100000 = F0100000, and the later entry at E0000000 is
    // passed over. The end is the first address past the range, unlike the inclusive ends of the
    // other setters.
    page.SetTargetBars(list);
    EXPECT_EQ(page.MemoryText(), "Memory Target   : F0000000-F0100000");
    EXPECT_EQ(page.IoText(), "I/O Target      : 0000D000-0000D100");
    // Flags off: "(None)" whatever the entries.
    list.memoryTargetEnabled = 0;
    list.ioTargetEnabled = 0;
    page.SetTargetBars(list);
    EXPECT_EQ(page.MemoryText(), "Memory Target   : (None)");
    EXPECT_EQ(page.IoText(), "I/O Target      : (None)");
}

TEST(CurrentStatus, TargetWindowsAndMemorySlaveEndInclusive)
{
    Board b;
    CCurrentStatus page = b.Make();
    // Each group is enabled flag, base and size. The last address is included: A0000000 + 10000 -
    // 1 = A000FFFF, and 1000 + 100 - 1 = 10FF.
    page.SetTargetWindows({1, 0xA0000000ull, 0x10000, 1, 0x1000, 0x100});
    EXPECT_EQ(page.MemoryText(), "Memory Target   : A0000000-A000FFFF");
    EXPECT_EQ(page.IoText(), "I/O Target      : 00001000-000010FF");
    page.SetTargetWindows({0, 0, 0, 0, 0, 0});
    EXPECT_EQ(page.MemoryText(), "Memory Target   : (None)");
    EXPECT_EQ(page.IoText(), "I/O Target      : (None)");
    // The memory slave shares the text row of the memory target and changes its label. Eight
    // digits are a minimum here: this address needs nine and gets nine, where the PC memory row
    // would go to 16.
    page.SetMemorySlave({1, 0x123400000ull, 0x1000});
    EXPECT_EQ(page.MemoryText(), "Memory Slave    : 123400000-123400FFF");
    page.SetMemorySlave({0, 0, 0});
    EXPECT_EQ(page.MemoryText(), "Memory Slave    : (None)");
}

TEST(CurrentStatus, DmaLampsByChannelAndState)
{
    Board b;
    CCurrentStatus page = b.Make();
    // Pairs of state and expected lamp. States 4 and 9 lie past the ones with a lamp of their own
    // and fall back to 225, the lamp that state 2 has too.
    const std::pair<int, unsigned> states[] = {{0, 226}, {1, 230}, {2, 225}, {3, 228}, {4, 225}, {9, 225}};
    for (const auto& [state, lamp] : states) {
        page.SetDmaState(1, state);   // odd: DMA1
        EXPECT_EQ(page.Dma(0).lamp, lamp) << state;
        page.SetDmaState(2, state);   // even: DMA2
        EXPECT_EQ(page.Dma(1).lamp, lamp) << state;
    }
    // Channel 3 is odd and so lands on DMA1. DMA2 still shows 225 from the last pass of the loop,
    // which proves that only one lamp is touched.
    page.SetDmaState(3, 0);
    EXPECT_EQ(page.Dma(0).lamp, 226u);
    EXPECT_EQ(page.Dma(1).lamp, 225u);
}

TEST(CurrentStatus, InterruptLampsAndLabelColours)
{
    Board b;
    CCurrentStatus page = b.Make();
    // Any value other than zero lights a lamp, as the 7 shows. The label colour goes with it:
    // button text when lit, gray when dark.
    page.SetInterruptLines({1, 0, 7, 0});
    EXPECT_EQ(page.Slot(0).lamp, 226u);
    EXPECT_EQ(page.Slot(0).color, logs::LabelColor::kButtonText);
    EXPECT_EQ(page.Slot(1).lamp, 225u);
    EXPECT_EQ(page.Slot(1).color, logs::LabelColor::kGrayText);
    EXPECT_EQ(page.Slot(2).lamp, 226u);
    // The seven levels use the same slots as the four lines and replace what those showed, so slot
    // 0 goes dark again.
    page.SetInterruptLevels({0, 0, 0, 0, 0, 0, 1});
    EXPECT_EQ(page.Slot(0).lamp, 225u);
    EXPECT_EQ(page.Slot(6).lamp, 226u);
}

TEST(CurrentStatus, HostExerciserLabelAndIgnoredSetters)
{
    Board b;
    b.facts.busType = 0;
    b.facts.capabilityFlags = kHostExerciserFlag;
    CCurrentStatus page = b.Make();
    EXPECT_EQ(page.GetLine(3).text, "Host Exerciser  : ");
    page.SetLine(3, 1, "Ready");
    EXPECT_EQ(page.GetLine(3).text, "Host Exerciser  : Ready");
    // On an ordinary exerciser these two calls would give the lamps 226 and 228, and the lines
    // below would light the slots. All of them staying at 225 shows that the calls were ignored.
    page.SetDmaState(1, 0);
    page.SetDmaState(2, 3);
    page.SetInterruptLines({1, 1, 1, 1});
    EXPECT_EQ(page.Dma(0).lamp, 225u);
    EXPECT_EQ(page.Dma(1).lamp, 225u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(page.Slot(i).lamp, 225u) << i;
    // Levels are shown on the host exerciser too.
    page.SetInterruptLevels({1, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(page.Slot(0).lamp, 226u);
    // The I/O text is left alone there.
    page.SetTargetWindows({1, 0x1000, 0x1000, 1, 0x10, 0x10});
    EXPECT_EQ(page.IoText(), "Target I/O      : (Unknown)");
}

TEST(CurrentStatus, BoardLabelsAndLayout)
{
    Board b;
    // On this bus the slots are numbered 1 to 7, there is a single DMA channel, and the I/O row is
    // empty.
    b.facts.busType = 2;   // VME
    CCurrentStatus page = b.Make();
    page.ApplyBoardLabels();
    for (int i = 0; i < 7; ++i) EXPECT_EQ(page.Slot(i).label, std::to_string(i + 1));
    EXPECT_EQ(page.Dma(0).label, "DMA1");
    EXPECT_EQ(page.Dma(1).label, "");
    EXPECT_EQ(page.IoText(), "");
    // Rows: 4 lines, memory, I/O, indicators, PC memory.
    CCurrentStatus::Extent e = page.Layout(7);
    EXPECT_EQ(e.rows, 8);
    // Labels 7 + DMA1 4 = 11, + 138/7 = 19, + 21 = 51 characters.
    EXPECT_EQ(e.widestChars, 51);

    // The page reads the bus type through its callback, so the same page is relabelled. Now four
    // slots carry letters, the remaining ones lose their labels and DMA2 returns.
    b.facts.busType = 0;
    page.ApplyBoardLabels();
    EXPECT_EQ(page.Slot(0).label, "A");
    EXPECT_EQ(page.Slot(3).label, "D");
    EXPECT_EQ(page.Slot(4).label, "");
    EXPECT_EQ(page.Dma(1).label, "DMA2");

    // Layout asks for the exerciser itself, so no relabelling is needed. Only the three lines
    // before the exerciser's remain, and the width is that of an 18-character label such as
    // "Protocol Checker: " plus 3.
    b.exerciser = false;
    e = page.Layout(7);
    EXPECT_EQ(e.rows, 3);
    EXPECT_EQ(e.widestChars, 18 + 3);

    b.exerciser = true;
    // The host exerciser has neither the I/O row nor the indicator row, which takes the 8 rows
    // down to 6.
    b.facts.capabilityFlags = kHostExerciserFlag;
    page.ApplyBoardLabels();
    e = page.Layout(7);
    EXPECT_EQ(e.rows, 6);   // 4 lines, memory, PC memory
}

} // namespace
