/*
 * Pins the fixed content of the PCI-X model: which fields each table and mode offers, their
 * defaults, mnemonics and related lists, the statistics counters and charts, and the map from
 * sample bits to pattern bits. The field and statistics tests create a model and read through
 * pointers it hands out. Field definitions are shared by the models alive at the same time, so
 * tests can compare pointers, but a pointer may not be used after the last model is gone. Charts
 * refer to counters by slot number, which ties the counter order to the chart checks.
 */
#include "model/CFieldDefinition.h"
#include "model/pcix/CPCIXModelDefinition.h"
#include "model/pcix/PcixSamplePatternMap.h"
#include "statistics/CStatisticsChartDefinition.h"
#include "statistics/CStatisticsCounterDefinition.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

namespace {

// Keeps the table's order, which the callers compare. The table must not be null.
std::vector<std::string> Names(const CFieldDefinitionArray* table)
{
    std::vector<std::string> names;
    for (const CFieldDefinition* d : *table)
        names.push_back(d->GetName());
    return names;
}

} // namespace

TEST(PcixFieldSet, TableSizesPerTableAndMode)
{
    CPCIXModelDefinition model;
    // table and mode select the list, all is the number of its definitions and defaults the number
    // of columns shown at first.
    struct Case { int table, mode; std::size_t all, defaults; };
    // Table 2 has no fields in mode 0, but the list itself exists and has size 0. That differs
    // from an index out of range, which gives null further down.
    const Case cases[] = {
        {0, 0, 59, 12}, {0, 1, 68, 18}, {0, 2, 130, 10},
        {1, 0, 70, 12}, {1, 1, 77, 18}, {1, 2, 146, 16},
        {2, 0, 0, 0},   {2, 1, 60, 10}, {2, 2, 124, 10},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(model.GetFieldDefinitions(c.table, c.mode, 0)->size(), c.all) << c.table << "/" << c.mode;
        EXPECT_EQ(model.GetDefaultTraceFields(c.table, c.mode, 0)->size(), c.defaults) << c.table << "/" << c.mode;
    }
    // One index too high in either argument gives null, so callers must test the result before
    // they use it.
    EXPECT_EQ(model.GetFieldDefinitions(3, 0, 0), nullptr);
    EXPECT_EQ(model.GetFieldDefinitions(0, 3, 0), nullptr);
}

TEST(PcixFieldSet, DefaultFieldsAndColumnsInOrder)
{
    CPCIXModelDefinition model;
    EXPECT_EQ(Names(model.GetDefaultTraceFields(0, 1, 0)),
              (std::vector<std::string>{"State", "Address", "Data", "Command", "CmdDWORD", "ReqID", "CompID", "Tag",
                                        "ByteCnt", "AttrBE#", "BE#", "REQ64#", "ACK64#", "FRAME#", "IRDY#",
                                        "DEVSEL#", "TRDY#", "STOP#"}));
    EXPECT_EQ(Names(model.GetDefaultTraceFields(1, 0, 0)),
              (std::vector<std::string>{"AbsTime", "Transfer", "Address", "Data", "Command", "ReqID", "CompID", "Tag",
                                        "ByteCnt", "AttrBE#", "BE#", "Status"}));
    EXPECT_EQ(Names(model.GetDefaultTraceFields(1, 2, 0)),
              (std::vector<std::string>{"State", "AbsTime", "AD[63:0]", "C/BE[7:0]#", "ReqID", "CompID", "Tag",
                                        "ByteCnt", "AttrBE#", "REQ64#", "ACK64#", "FRAME#", "IRDY#", "DEVSEL#",
                                        "TRDY#", "STOP#"}));
    const std::vector<std::string> clock = Names(model.GetFieldDefinitions(1, 2, 0));
    // Stops here on a wrong size, because the next check takes the first four entries.
    ASSERT_EQ(clock.size(), 146u);
    EXPECT_EQ(std::vector<std::string>(clock.begin(), clock.begin() + 4),
              (std::vector<std::string>{"State", "MAbort", "RelTime", "AbsTime"}));
    EXPECT_EQ(clock.back(), "AbstimeOverflow");
}

TEST(PcixFieldSet, DefaultsAreEntriesOfTheirTableInTheSameOrder)
{
    CPCIXModelDefinition model;
    // Collects the definitions by address, so one that sits in several tables is counted once.
    std::set<const CFieldDefinition*> all;
    for (int t = 0; t < 3; ++t) {
        for (int m = 0; m < 3; ++m) {
            const CFieldDefinitionArray& table = *model.GetFieldDefinitions(t, m, 0);
            // The search position is kept from one default to the next. A default that stands
            // before its predecessor in the table is therefore not found, runs to the end and
            // fails, which is how the order is tested.
            std::size_t at = 0;
            for (const CFieldDefinition* d : *model.GetDefaultTraceFields(t, m, 0)) {
                // Compares addresses, not names: a default must be the very object in the table,
                // not a copy with an equal name.
                while (at < table.size() && table[at] != d)
                    ++at;
                EXPECT_LT(at, table.size()) << d->GetName();
            }
            all.insert(table.begin(), table.end());
        }
    }
    // The nine tables have 734 entries in total, so many of these 299 definitions are used in more
    // than one.
    EXPECT_EQ(all.size(), 299u);
}

TEST(PcixFieldSet, SharedBetweenObjectsAndFreedByTheLast)
{
    // Created with new so that it can be destroyed in the middle of the test, before the third
    // model is made.
    auto* first = new CPCIXModelDefinition;
    const CFieldDefinitionArray* table = first->GetFieldDefinitions(0, 0, 0);
    const CFieldDefinition* state = table->front();
    {
        CPCIXModelDefinition second;
        // The use counts are absolute: a further model alive during this test would raise them.
        EXPECT_EQ(second.GetModelUseCount(), 2);
        // The second model hands out the same objects rather than building its own.
        EXPECT_EQ(second.GetFieldDefinitions(0, 0, 0)->front(), state);
        EXPECT_EQ(second.GetFieldDefinitions(0, 0, 0)->size(), 59u);
    }
    EXPECT_EQ(first->GetModelUseCount(), 1);
    // Releases the last use. From here on, table and state point to freed definitions and must not
    // be read.
    delete first;
    // Starts again from nothing: a count of 1 and a full table show that the definitions are built
    // anew after being freed.
    CPCIXModelDefinition third;
    EXPECT_EQ(third.GetModelUseCount(), 1);
    EXPECT_EQ(third.GetFieldDefinitions(1, 2, 0)->size(), 146u);
}

TEST(PcixFieldSet, MnemonicsOfStatusStateAndCommands)
{
    CPCIXModelDefinition model;
    // Formats one field of a prepared sample. The sample has to be long enough for the bits of the
    // chosen table: ten words for the trace, twenty for event patterns.
    auto format = [&](const char* name, int table, int mode, std::vector<std::uint32_t> sample) {
        CFieldDefinition* d = model.FindFieldDefinition(table, mode, name, 0);
        EXPECT_NE(d, nullptr) << name;
        std::string text;
        if (d)
            d->FormatValue(text, sample, 1, 0, nullptr, nullptr, {});
        return text;
    };
    // Trace Status: bit 0 TRDY# (183), 1 STOP# (184), 2 DEVSEL# (181), 3 MAbort (210).
    auto status = [](unsigned v) {
        // Spreads the four status bits over their places in the sample; 183, for example, is bit
        // 23 of word 5.
        std::vector<std::uint32_t> s(10, 0);
        const int bits[] = {183, 184, 181, 210};
        for (int i = 0; i < 4; ++i)
            if ((v >> i) & 1)
                s[bits[i] / 32] |= 1u << (bits[i] % 32);
        return s;
    };
    // 0x6 is STOP# and DEVSEL# high with TRDY# low, a split response. 0x3 has a mnemonic made of
    // dots, and 0xB has none, so its bits are printed, highest first.
    EXPECT_EQ(format("Status", 1, 0, status(0x6)), "SpResp");
    EXPECT_EQ(format("Status", 1, 0, status(0x3)), "....");
    EXPECT_EQ(format("Status", 1, 0, status(0xB)), "1011");
    // Event State (224-232) against its mnemonics.
    auto state = [](unsigned v) {
        std::vector<std::uint32_t> s(20, 0);
        // Bit 224 is bit 0 of word 7, so the state value can be stored as it is.
        s[7] = v;
        return s;
    };
    // The first two values differ in bit 8 alone, which separates the low from the high half of a
    // two-part address. The third is the first with bit 6 raised, and shows as dots.
    EXPECT_EQ(format("State", 0, 1, state(0x1A7)), "AddrL");
    EXPECT_EQ(format("State", 0, 1, state(0x0A7)), "AddrH");
    EXPECT_EQ(format("State", 0, 1, state(0x1E7)), ".........");
    std::vector<std::string> command, cbe;
    model.FindFieldDefinition(0, 1, "Command", 0)->GetMnemonicList(command, false);
    model.FindFieldDefinition(0, 2, "C/BE[7:0]#", 0)->GetMnemonicList(cbe, false);
    EXPECT_EQ(command.size(), 18u);
    // The byte enable field has one mnemonic more than Command, "DAC", and it has to come last.
    ASSERT_EQ(cbe.size(), 19u);
    EXPECT_EQ(cbe.back(), "DAC");
}

TEST(PcixFieldSet, RelatedListsWithEmptyEntries)
{
    CPCIXModelDefinition model;
    // Trace CompID (list G): State, Command, empty, D64.
    const CFieldDefinition* compId = model.FindFieldDefinition(1, 0, "CompID", 0);
    // Empty entries count as well. The positions in these lists have a fixed meaning to the
    // decoding code, so an entry that isn't used is left null instead of being closed up.
    ASSERT_EQ(compId->GetSubFieldCount(), 4);
    EXPECT_EQ(compId->GetSubField(0)->GetName(), "State");
    EXPECT_EQ(compId->GetSubField(2), nullptr);
    EXPECT_EQ(compId->GetSubField(3)->GetName(), "D64");
    EXPECT_THROW(compId->GetSubField(4), std::out_of_range);
    // Event NS (list O) has its empty entry at 4; event CompID (list J) CmdDWORD at 2.
    const CFieldDefinition* ns = model.FindFieldDefinition(0, 0, "NS", 0);
    ASSERT_EQ(ns->GetSubFieldCount(), 7);
    EXPECT_EQ(ns->GetSubField(4), nullptr);
    EXPECT_EQ(ns->GetSubField(6)->GetName(), "State");
    EXPECT_EQ(model.FindFieldDefinition(0, 0, "CompID", 0)->GetSubField(2)->GetName(), "CmdDWORD");
    // Event State (list A) ends with BCM at 14; event ReqID's Address (list C) is the trace one.
    const CFieldDefinition* state = model.FindFieldDefinition(0, 1, "State", 0);
    ASSERT_EQ(state->GetSubFieldCount(), 15);
    EXPECT_EQ(state->GetSubField(2)->GetName(), "Command");
    EXPECT_EQ(state->GetSubField(14)->GetName(), "BCM");
    // The same object as in the trace table: an event field can be related to a trace field.
    EXPECT_EQ(model.FindFieldDefinition(0, 0, "ReqID", 0)->GetSubField(2), model.FindFieldDefinition(1, 0, "Address", 0));
}

TEST(PcixStatistics, CountersAndCharts)
{
    CPCIXModelDefinition model;
    const auto& counters = *model.GetStatisticsCounterDefinitions();
    ASSERT_EQ(counters.size(), 59u);
    // A counter's slot must equal its position, because charts and equations name counters by that
    // number.
    for (std::size_t i = 0; i < counters.size(); ++i)
        EXPECT_EQ(counters[i]->GetCounterSlot(), i);
    EXPECT_EQ(counters[58]->GetName(), "NoBursts");
    EXPECT_EQ(counters[0]->GetDescription(), "The PCI-X clock period in ps (pico-seconds).");
    // The text is compared exactly, including the two spaces before "Statistics".
    EXPECT_EQ(counters[20]->GetDescription(),
              "Transfer rate for requester ID 0 (defined in the  Statistics Setup Options dialog box). NOTE: The "
              "counter ignores the requester ID hardware mask.");
    EXPECT_EQ(counters[51]->GetDescription(), "Number of initial wait state clocks for all transfers");
    EXPECT_EQ(counters[52]->GetKind(), 16u);
    EXPECT_EQ(counters[54]->GetDescription(),
              "Number of clocks from GNT# to FRAME#. Select which GNT# to use from the Statistics Setup Options dialog");

    const auto& charts = *model.GetStatisticsChartDefinitions();
    ASSERT_EQ(charts.size(), 7u);
    // word is the chart's option word, elements the number of its slices or lines.
    struct Case { const char* name; std::size_t elements; double max; std::uint32_t word; };
    const Case cases[] = {
        {"Event Counting", 0, 100.0, 0}, {"Bus Utilization", 7, 100.0, 1}, {"Transfer Rate", 6, 1000.0, 0},
        {"Command Distribution", 14, 100.0, 1}, {"Burst Length Distribution", 8, 100.0, 1},
        {"Arbiter Latency", 2, 10000.0, 0}, {"Wait States", 2, 50.0, 0},
    };
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(charts[i]->GetName(), cases[i].name);
        EXPECT_EQ(charts[i]->GetElementCount(), cases[i].elements) << cases[i].name;
        EXPECT_EQ(charts[i]->GetMaxValue(), cases[i].max) << cases[i].name;
        EXPECT_EQ(charts[i]->GetOptionWord(), cases[i].word) << cases[i].name;
    }
    // The burst slices are shares of NoBursts; "Retries" is the plain Retry counter.
    const CStatisticsChartElementDefinition* retries = charts[4]->GetElementAt(0);
    // This element reads counter 19 directly, so it has a slot and no equation to evaluate.
    EXPECT_EQ(retries->GetFlags(), 0x101u);
    EXPECT_EQ(retries->GetCounterSlot(), 19u);
    EXPECT_TRUE(retries->GetEquation().empty());
    // "Reserved" subtracts the thirteen command counters in index order.
    const auto& tokens = charts[3]->GetElementAt(13)->GetEquation();
    std::vector<std::uint32_t> subtracted;
    // Picks the names that directly follow a minus sign; for a name token the position is the
    // counter's slot. Writing i + 1 < size keeps the look-ahead inside the list, even for an empty
    // equation.
    for (std::size_t i = 0; i + 1 < tokens.size(); ++i)
        if (tokens[i].GetType() == CLex::kMinus && tokens[i + 1].GetType() == CLex::kName)
            subtracted.push_back(tokens[i + 1].GetPosition());
    std::vector<std::uint32_t> expected;
    // Slots 37 to 49 are thirteen counters. Leaving one out of the equation would count its
    // commands as reserved.
    for (std::uint32_t c = 37; c <= 49; ++c)
        expected.push_back(c);
    EXPECT_EQ(subtracted, expected);
    // Arbiter latency reads counters 52-55.
    const auto& arbiter = charts[5]->GetElementAt(1)->GetEquation();
    // Two counters with one operator between them, 54 first.
    ASSERT_EQ(arbiter.size(), 3u);
    EXPECT_EQ(arbiter[0].GetPosition(), 54u);
    EXPECT_EQ(arbiter[2].GetPosition(), 55u);
}

TEST(PcixSamplePatternMap, OnlyTheNamedPatternBitsChange)
{
    const CSamplePatternMap& map = pcix::SamplePatternMap();
    // One sample bit and the pattern bits it must reach; some, such as 183, go to two places.
    struct Case { int sample; std::vector<int> pattern; };
    const Case cases[] = {
        {3, {3}}, {128, {320}}, {139, {331}}, {140, {352}}, {155, {367}}, {157, {157}},
        {164, {160}}, {183, {549, 224}}, {207, {129, 232}}, {255, {591}},
    };
    for (const Case& c : cases) {
        // A single bit is set in 256, so a pattern bit that comes out high beyond the copy was
        // either fed by it or was high before.
        std::array<std::uint8_t, 32> sample{};
        sample[static_cast<std::size_t>(c.sample / 8)] = static_cast<std::uint8_t>(1u << (c.sample % 8));
        // Pattern bytes start at 0xA5 beyond the sample copy: unnamed bits keep it.
        std::vector<std::uint8_t> pattern(80, 0xA5), before(80, 0xA5);
        map.Apply(sample, pattern);
        // The first 128 bits are skipped as they are the copied part of the sample. Targets below
        // 128, such as 3, are covered by the loop at the end.
        for (std::size_t b = 128; b < pattern.size() * 8; ++b) {
            const bool now = (pattern[b / 8] >> (b % 8)) & 1, was = (before[b / 8] >> (b % 8)) & 1;
            const bool named = std::find(c.pattern.begin(), c.pattern.end(), static_cast<int>(b)) != c.pattern.end();
            if (named)
                EXPECT_TRUE(now) << c.sample << " -> " << b;
            else if (now != was) {
                // An unexpected change may only go from 1 to 0: that is a target of some other
                // sample bit, which is low here. A change to 1 would mean that the set bit also
                // reached a place not listed.
                EXPECT_FALSE(now) << c.sample << ": bit " << b << " is written by the map";
            }
        }
        for (int p : c.pattern)
            EXPECT_TRUE((pattern[static_cast<std::size_t>(p / 8)] >> (p % 8)) & 1) << c.sample << " -> " << p;
    }
    // 140 is the lowest bit of the requester ID in the sample; it lands at bit 0 of pattern word
    // 11.
    EXPECT_EQ(map.Target(140), 352);
    std::array<std::uint8_t, 32> sample{};
    // 40 bytes end at bit 319, below targets such as 352, so the map must refuse the buffer
    // instead of writing past it.
    std::vector<std::uint8_t> shortPlane(40, 0);
    EXPECT_THROW(map.Apply(sample, shortPlane), std::invalid_argument);
}
