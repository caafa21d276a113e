// The chart definitions page's rules: the counting mask, the chart list,
// the customize dialog's unit rule and new element, the counter list.
#include "statistics/CStatisticsChartDefinition.h"
#include "statistics/CStatisticsChartElementDefinition.h"
#include "statistics/CStatisticsCounterDefinition.h"
#include "statistics/model/ChartDefinitionRules.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace stats;

TEST(CountingMask, GntRadiosAndBoards)
{
    // Bits 0x04 and 0x08 choose the radio, and the rest are ignored, so 0xF3 gives 0. Both bits
    // together give 3 on board 2 only; on boards 0 and 1 the 0x08 bit wins and the result is 2.
    struct Case { std::uint32_t flags; std::int32_t board; int radio; } cases[] = {
        {0x00, 2, 0}, {0x04, 2, 1}, {0x08, 2, 2}, {0x0C, 2, 3},
        {0x0C, 0, 2}, {0x0C, 1, 2}, {0x04, 0, 1}, {0xF3, 2, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GntRadioOf(c.flags, c.board), c.radio) << c.flags << " on " << c.board;
    EXPECT_TRUE(GntBVisible(2));
    EXPECT_FALSE(GntBVisible(0));
    // "All" after "Ext0" clears both bits; the others set theirs.
    EXPECT_EQ(WithGnt(WithGnt(0x31, 1), 0), 0x31u);
    // The two bits are replaced as a pair and the others kept: 0x31 becomes 0x35, while 0x04 with
    // choice 2 becomes 0x08 and not 0x0C.
    EXPECT_EQ(WithGnt(0x31, 1), 0x35u);
    EXPECT_EQ(WithGnt(0x04, 2), 0x08u);
    EXPECT_EQ(WithGnt(0x00, 3), 0x0Cu);
}

TEST(CountingMask, DirectionsAndLevels)
{
    // Choices 0, 1 and 2 store 0x10, 0x20 and 0x30 in place of the old pair, so 0x31 with choice 1
    // drops 0x10 and gives 0x21.
    EXPECT_EQ(WithDirection(0x01, 0), 0x11u);
    EXPECT_EQ(WithDirection(0x31, 1), 0x21u);
    EXPECT_EQ(WithDirection(0x10, 2), 0x30u);
    EXPECT_EQ(DirectionRadioOf(0x10), 0);
    EXPECT_EQ(DirectionRadioOf(0x20), 1);
    EXPECT_EQ(DirectionRadioOf(0x30), 2);
    // Neither bit set reads back as choice 2, the same as both set.
    EXPECT_EQ(DirectionRadioOf(0x00), 2);
    CountingMask m;
    m.flags = 0x02;
    // Entry i of the array becomes bit i of the value: entries 0 and 2 give 1 + 4 = 5. Having any
    // level sets flag 0x04, having none clears both flag and value, and the unrelated 0x02
    // survives either way.
    const bool some[4] = {true, false, true, false};
    SetLevels(m, some);
    EXPECT_EQ(m.flags, 0x06u);
    EXPECT_EQ(m.value, 0x5u);
    const bool none[4] = {};
    SetLevels(m, none);
    EXPECT_EQ(m.flags, 0x02u);
    EXPECT_EQ(m.value, 0u);
}

TEST(CountingMask, RequesterId)
{
    CountingMask m;
    // The text is read as hexadecimal in either case and shown in capitals. The pattern of x
    // characters switches the filter off: flag and value go to 0, and the text then reads "xxxx".
    SetRequesterId(m, "1a2b");
    EXPECT_EQ(m.flags, 0x01u);
    EXPECT_EQ(m.value, 0x1A2Bu);
    EXPECT_EQ(RequesterIdText(m), "1A2B");
    SetRequesterId(m, "XxXx");
    EXPECT_EQ(m.flags, 0u);
    EXPECT_EQ(m.value, 0u);
    EXPECT_EQ(RequesterIdText(m), "xxxx");
}

TEST(CountingMask, AddressTexts)
{
    // The filter flag depends on the resulting range, not on the text being filled in. The full
    // 64-bit range turns it off, while 0 to FFFFFFFF is still a filter because its upper end is
    // lower. Empty or unreadable text falls back to the full range, and a lone "10" sets the low
    // end and leaves the high end at the maximum.
    struct Case { const char* text; std::uint64_t low, high; bool filter; } cases[] = {
        {"0000000000000000-FFFFFFFFFFFFFFFF", 0, ~0ull, false},
        {"00000000-FFFFFFFF", 0, 0xFFFFFFFFull, true},
        {"1000-2000", 0x1000, 0x2000, true},
        {"", 0, ~0ull, false},
        {"zz", 0, ~0ull, false},
        {"10", 0x10, ~0ull, true},
    };
    for (const Case& c : cases) {
        CountingMask m;
        m.flags = 0x04;
        SetAddressText(m, c.text);
        EXPECT_EQ(m.low, c.low) << c.text;
        EXPECT_EQ(m.high, c.high) << c.text;
        EXPECT_EQ((m.flags & kMaskAddress) != 0, c.filter) << c.text;
        // Flag 0x04 was set beforehand and must survive each address change.
        EXPECT_EQ(m.flags & 0x04, 0x04u);
    }
    EXPECT_EQ(AddressText(0x12, 0x1234567890ull, true), "0000000000000012-0000001234567890");
    // The narrow form prints the low eight digits only, so 1234567890 is shown as 34567890.
    EXPECT_EQ(AddressText(0x12, 0x1234567890ull, false), "00000012-34567890");
    // One S stands for each hexadecimal digit, 16 or 8 on either side, which matches the texts
    // that AddressText returns.
    EXPECT_EQ(AddressMask(true), "SSSSSSSSSSSSSSSS-SSSSSSSSSSSSSSSS");
    EXPECT_EQ(AddressMask(false), "SSSSSSSS-SSSSSSSS");
    // "64 Bit" off keeps the low 32 bits; a high below the low takes the low.
    EXPECT_EQ(SwitchAddressWidth("0000000000001000-0000000500002000", false), "00001000-00002000");
    EXPECT_EQ(SwitchAddressWidth("0000000000003000-0000000000001000", false), "00003000-00003000");
    // Widening only adds leading zeros, so the upper digits dropped by an earlier narrowing do not
    // come back.
    EXPECT_EQ(SwitchAddressWidth("00001000-00002000", true), "0000000000001000-0000000000002000");
    EXPECT_TRUE(AddressIsWide(0x100000000ull));
    EXPECT_FALSE(AddressIsWide(0xFFFFFFFFull));
}

TEST(CountingMask, FlagsAfterTheFirstUpdate)
{
    // On VME the direction bits 0x30 go, and 0x02 follows the range: the full range drops it, and
    // an upper end of FFFFFFFF adds it. On PCI 0x02 goes even with the range 0 to 5, leaving 0x0C
    // of 0x3E. On PCIe the third argument picks the direction bits, numbered as in WithDirection.
    EXPECT_EQ(NormalisedFlags(kBusVme, 0x36, 0, 0, ~0ull), 0x04u);
    EXPECT_EQ(NormalisedFlags(kBusVme, 0x04, 0, 0, 0xFFFFFFFF), 0x06u);
    EXPECT_EQ(NormalisedFlags(kBusPci, 0x3E, 0, 0, 5), 0x0Cu);
    EXPECT_EQ(NormalisedFlags(kBusPcie, 0x01, 0, 0, ~0ull), 0x11u);
    EXPECT_EQ(NormalisedFlags(kBusPcie, 0x01, 1, 0, ~0ull), 0x21u);
    EXPECT_EQ(NormalisedFlags(kBusPcie, 0x01, 2, 0, ~0ull), 0x31u);
}

TEST(ChartList, RowsAndNames)
{
    // With five predefined charts, rows 0 to 4 are theirs. Inserting is refused on them except on
    // the last, row 4, where the new chart goes behind it.
    EXPECT_EQ(InsertRowRule(0, 5), InsertRow::Refused);
    EXPECT_EQ(InsertRowRule(3, 5), InsertRow::Refused);
    EXPECT_EQ(InsertRowRule(4, 5), InsertRow::AfterLastPredefined);
    EXPECT_EQ(InsertRowRule(5, 5), InsertRow::Free);
    EXPECT_TRUE(IsPredefinedRow(4, 5));
    EXPECT_FALSE(IsPredefinedRow(5, 5));
    CStatisticsChartDefinition a, b;
    a.SetName("Mine");
    b.SetName("Other");
    const std::vector<CStatisticsChartDefinition*> charts{&a, &b};
    EXPECT_TRUE(ChartNameTaken(charts, "Mine"));
    EXPECT_FALSE(ChartNameTaken(charts, "mine"));
    // The last argument leaves one row out of the search, so a chart may keep its own name. The
    // comparison is case-sensitive, as "mine" shows.
    EXPECT_FALSE(ChartNameTaken(charts, "Mine", 0));
}

TEST(ChartList, InsertedCharts)
{
    CStatisticsChartDefinition source;
    source.SetName("Src");
    source.SetUnit("MB/s");
    source.SetMaxValue(133.0);
    source.SetShowFlag(1);
    source.SetOptionWord(0x11);
    source.SetElementAt(0, new CStatisticsChartElementDefinition);
    source.SetElementAt(1, new CStatisticsChartElementDefinition);
    // The caller owns the returned chart. The copy takes over the elements and the maximum of 133,
    // but unit, show flag and option word are set anew, so "MB/s", 1 and 0x11 do not carry over.
    std::unique_ptr<CStatisticsChartDefinition> copy(MakeInsertedChart("Copy", &source));
    EXPECT_EQ(copy->GetName(), "Copy");
    EXPECT_EQ(copy->GetElementCount(), 2u);
    EXPECT_EQ(copy->GetMaxValue(), 133.0);
    EXPECT_EQ(copy->GetUnit(), "%");
    EXPECT_EQ(copy->GetShowFlag(), 0u);
    EXPECT_EQ(copy->GetOptionWord(), 2u);
    // Without a source the chart starts with no elements, a maximum of 100 and 5 visible samples.
    std::unique_ptr<CStatisticsChartDefinition> fresh(MakeInsertedChart("New", nullptr));
    EXPECT_EQ(fresh->GetElementCount(), 0u);
    EXPECT_EQ(fresh->GetMaxValue(), 100.0);
    EXPECT_EQ(fresh->GetVisibleSamples(), 5u);
    EXPECT_EQ(fresh->GetUnit(), "%");
    EXPECT_TRUE(IsUserChart(*fresh));
}

TEST(CustomizeRules, UnitAndNewElement)
{
    // Blanks around the sign are ignored, but the rest must be exactly one percent sign.
    EXPECT_TRUE(UnitIsPercent("%"));
    EXPECT_TRUE(UnitIsPercent(" % "));
    EXPECT_FALSE(UnitIsPercent("%%"));
    EXPECT_FALSE(UnitIsPercent("MB/s"));
    std::vector<std::unique_ptr<CStatisticsCounterDefinition>> owned;
    std::vector<CStatisticsCounterDefinition*> defs;
    for (int i = 0; i < 20; ++i) {
        owned.push_back(std::make_unique<CStatisticsCounterDefinition>());
        owned.back()->SetName("def" + std::to_string(i));
        defs.push_back(owned.back().get());
    }
    // The name counts from 1, so index 2 gives "NewChart3". The equation starts with the
    // definition at index 16 if there is one, else with the last: 20 definitions give def16 and 3
    // give def2. An empty list gives an empty equation.
    std::unique_ptr<CStatisticsChartElementDefinition> e(MakeNewElement(2, defs));
    EXPECT_EQ(e->GetName(), "NewChart3");
    ASSERT_EQ(e->GetEquation().size(), 1u);
    EXPECT_EQ(e->GetEquation()[0].GetText(), "def16");
    EXPECT_EQ(e->GetEquation()[0].GetPosition(), 16u);
    EXPECT_EQ(e->GetEquation()[0].GetType(), 0u);
    // Only the pointer list shrinks; owned still holds all 20 definitions.
    defs.resize(3);
    e.reset(MakeNewElement(0, defs));
    ASSERT_EQ(e->GetEquation().size(), 1u);
    EXPECT_EQ(e->GetEquation()[0].GetText(), "def2");
    e.reset(MakeNewElement(0, {}));
    EXPECT_TRUE(e->GetEquation().empty());
}

TEST(DisplayElementRules, CounterListAndNumbers)
{
    std::vector<std::unique_ptr<CStatisticsCounterDefinition>> owned;
    std::vector<CStatisticsCounterDefinition*> defs;
    for (int i = 0; i < 13; ++i) {
        owned.push_back(std::make_unique<CStatisticsCounterDefinition>());
        owned.back()->SetName("def" + std::to_string(i));
        // Rows 4 to 11 get another kind than the rest. With no page given the kind has no effect
        // on the text, which is why entry 5, inside that group, is the one compared.
        owned.back()->SetKind(i >= 4 && i <= 11 ? 0x04 : 0x01);
        defs.push_back(owned.back().get());
    }
    // Without a page every entry is the definition's own name.
    const std::vector<std::string> plain = CounterListEntries(defs, nullptr);
    ASSERT_EQ(plain.size(), 13u);
    EXPECT_EQ(plain[5], "def5");
    // The whole text must be a number, with blanks allowed around it. An exponent mark without
    // digits fails, and so does empty text.
    EXPECT_TRUE(IsNumberText("1e3"));
    EXPECT_TRUE(IsNumberText(" 2.5 "));
    EXPECT_FALSE(IsNumberText("1e"));
    EXPECT_FALSE(IsNumberText("abc"));
    EXPECT_FALSE(IsNumberText(""));
    // Caption and inserted text differ here: the button shows "x" but puts "*" into the equation.
    EXPECT_STREQ(kOperatorButtons[3].caption, "x");
    EXPECT_STREQ(kOperatorButtons[3].text, "*");
    EXPECT_EQ(kOperatorButtons[3].type, 4u);
    EXPECT_EQ(kOperatorButtons[6].type, 8u);
}
