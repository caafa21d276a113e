/*
 * Compares the PCI model's statistics counters and charts with fixed expectations, then evaluates
 * chart elements over one hand-made set of counter values. Chart equations name their operands by
 * counter slot, and a slot is the counter's index in the array. Moving or inserting a counter
 * therefore changes what the equations read, and the checks on order, slots and results have to be
 * updated together.
 */
#include "PciTestSupport.h"

#include "statistics/CStatisticsChartDefinition.h"
#include "statistics/CStatisticsCounterDefinition.h"

TEST(PciStatistics, CountersAndCharts)
{
    CPCIModelDefinition model;
    const CStatisticsCounterDefinitionArray& counters = *model.GetStatisticsCounterDefinitions();
    ASSERT_EQ(counters.size(), 55u);
    // The slot must equal the index, because the counter values handed to Evaluate further down
    // are laid out by slot.
    for (std::size_t i = 0; i < counters.size(); ++i)
        EXPECT_EQ(counters[i]->GetCounterSlot(), i);
    struct Counter { std::size_t i; const char* name; std::uint32_t kind; };
    for (const Counter& c : {Counter{0, "Clock", 1}, Counter{1, "Total", 2}, Counter{3, "NoEventSamples", 8},
                             Counter{4, "EvExp0", 12}, Counter{11, "EvExp7", 12}, Counter{23, "BusXferRate3", 8},
                             Counter{50, "ReqToGnt", 16}, Counter{54, "NoBursts", 0}}) {
        EXPECT_EQ(counters[c.i]->GetName(), c.name);
        EXPECT_EQ(counters[c.i]->GetKind(), c.kind) << c.name;
    }
    // EvExp0 sits in slot 4, so slot 7 is EvExp3 and its description carries the number 3.
    EXPECT_EQ(counters[7]->GetDescription(), "Event expression counter 3 (name specified in the counter expression).");
    EXPECT_EQ(counters[44]->GetDescription().back(), 'r');   // no full stop, as shipped
    EXPECT_EQ(counters[52]->GetDescription().back(), 'g');

    const CStatisticsChartDefinitionArray& charts = *model.GetStatisticsChartDefinitions();
    struct Chart { const char* name; const char* unit; double max; std::uint32_t option; std::size_t elements; };
    const Chart expected[] = {
        {"Event Counting", "%", 100.0, 0, 0}, {"Bus Utilization", "%", 100.0, 1, 7},
        {"Transfer Rate", "MByte/s", 500.0, 0, 6}, {"Command Distribution", "%", 100.0, 1, 12},
        {"Burst Length Distribution", "%", 100.0, 1, 8}, {"Arbiter Latency", "Clocks", 10000.0, 0, 2},
        {"Wait States", "Clocks", 50.0, 0, 3},
    };
    // A fatal check, because the loop below indexes expected by the chart's position.
    ASSERT_EQ(charts.size(), std::size(expected));
    for (std::size_t i = 0; i < charts.size(); ++i) {
        EXPECT_EQ(charts[i]->GetName(), expected[i].name);
        EXPECT_EQ(charts[i]->GetUnit(), expected[i].unit);
        EXPECT_EQ(charts[i]->GetMaxValue(), expected[i].max);
        EXPECT_EQ(charts[i]->GetOptionWord(), expected[i].option);
        EXPECT_EQ(charts[i]->GetElementCount(), expected[i].elements) << expected[i].name;
    }
    const CStatisticsChartDefinition& commands = *charts[3];
    // The first eleven elements follow counters 37 to 47 in order; the twelfth, at index 11, has
    // no counter of its own and is checked through its equation.
    for (std::size_t e = 0; e < 11; ++e) {
        EXPECT_EQ(commands.GetElementAt(e)->GetName(), counters[37 + e]->GetName());
        EXPECT_EQ(commands.GetElementAt(e)->GetFlags(), 9u);
        EXPECT_EQ(commands.GetElementAt(e)->GetCounterSlot(), 37 + e);
    }
    // Reserved is a remainder: all transfers minus the eleven counted commands, as a percentage of
    // all transfers.
    const CStatisticsChartElementDefinition& reserved = *commands.GetElementAt(11);
    EXPECT_EQ(reserved.GetName(), "Reserved");
    EXPECT_EQ(reserved.GetEquationText({}),
              "(NoTransfers-IntAck-Special-IoRd-IoWr-MemRd-MemWr-CfgRd-CfgWr-MRdMul-MRdLn-MWrInv)*100./NoTransfers");
    // Collects the slots of the name tokens in reading order. Slot 2, NoTransfers, comes first as
    // the value subtracted from and last as the divisor, with 37 to 47 between them.
    std::vector<std::uint32_t> slots;
    for (const CLex& t : reserved.GetEquation())
        if (t.GetType() == CLex::kName)
            slots.push_back(t.GetPosition());
    EXPECT_EQ(slots, (std::vector<std::uint32_t>{2, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 2}));

    // The charts evaluate over one sample's counters.
    std::vector<std::int64_t> c(55, 0);
    // Counters not set here stay zero, among them those for requests, which gives the case of a
    // zero divisor.
    c[1] = 1000; c[2] = 40; c[16] = 600; c[17] = 400; c[18] = 300; c[19] = 50; c[41] = 30; c[42] = 6; c[54] = 20; c[25] = 5; c[35] = 900;
    // code is the return value of Evaluate: 0 when there is a result, 1 when the division has
    // none.
    struct Value { std::size_t chart, element; int code; double value; };
    // MemRd is slot 41, so chart 3, element 4 gives 30 * 100 / 40 = 75. Single reads 5 of 20
    // bursts, which is 25.
    const Value values[] = {
        {1, 0, 0, 15.0},   // ( 600 - 400 - 50 ) * 100 / 1000
        {1, 2, 0, 30.0},   // Data Burst
        {1, 6, 0, 400.0 * 100.0 / 600.0},
        {3, 4, 0, 75.0},   // MemRd of NoTransfers
        {3, 11, 0, 10.0},  // ( 40 - 30 - 6 ) * 100 / 40
        {4, 1, 0, 25.0},   // Single of NoBursts
        {5, 0, 1, 0.0},    // ReqToGnt / NumberReq with no requests: no value
        {6, 2, 0, 2.0},    // 900 / ( 400 + 50 + 0 )
    };
    for (const Value& v : values) {
        // Starting from -1 shows that Evaluate also writes the value when it returns 1, since that
        // row expects 0.
        double value = -1;
        EXPECT_EQ(charts[v.chart]->GetElementAt(v.element)->Evaluate(c, value), v.code) << v.chart << "/" << v.element;
        EXPECT_NEAR(value, v.value, 1e-9) << v.chart << "/" << v.element;
    }
}
