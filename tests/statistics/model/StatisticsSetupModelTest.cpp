// The statistics setup model: new setups per bus, the sample period table,
// external input names, event, page and chart edits with their refusals,
// copies, and the forwarding interfaces with indexes out of range.

#include "StatisticsTestSupport.h"

#include "model/CModelDefinition.h"
#include "setup/CEventPattern.h"
#include "statistics/CStatisticsChartDefinition.h"
#include "statistics/model/CStatisticsEventCounter.h"
#include "statistics/model/CStatisticsEventPatternInterface.h"
#include "statistics/model/CStatisticsSetupInterface.h"

#include <memory>

namespace {

// Adds nothing to the base: SetUp registers the bus models before each test, and the static New
// builds a setup with InitForBus and returns it by value.
class StatisticsSetupModel : public statstest::Fixture {};

// Gives the names as strings in list order, so event lists of different setups compare by content
// and the result stays usable after the setup is edited.
std::vector<std::string> EventNames(const CSubStatisticsSetup& s)
{
    std::vector<std::string> names;
    for (const CEventPattern* e : s.GetEvents())
        names.push_back(e->GetName());
    return names;
}

TEST_F(StatisticsSetupModel, NewSetupPerBus)
{
    // An empty subSetups means that the names are compared with the model definition only, not
    // with literal text as well.
    struct Case {
        int bus;
        std::vector<std::string> subSetups;
        std::string prefix;
        std::uint32_t cycleMask;
    };
    const Case cases[] = {
        {0, {"TRANSFER", "STANDARD", "CLOCK"}, "StatPCI", 127},
        {1, {}, "StatPCIX", 127},
        {3, {}, "StatVME", 127},
        {100, {}, "StatPCIe", 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bus);
        CStatisticsSetup s = New(c.bus);
        const CModelDefinition* m = s.GetModelDefinition();
        ASSERT_NE(m, nullptr);
        // Fatal because the loop below uses one index for both the sub setups and the model's
        // sampling modes.
        ASSERT_EQ(s.GetSubSetupCount(), m->GetSamplingModeCount());
        EXPECT_EQ(s.GetCycleMask(), c.cycleMask);
        EXPECT_EQ(s.GetTitle(), "Statistics Setup");
        for (int i = 0; i < s.GetSubSetupCount(); ++i) {
            const CSubStatisticsSetup& sub = *s.GetSubSetup(i);
            EXPECT_EQ(sub.GetName(), m->GetSamplingModeName(i));
            // Comparing with the model alone would still pass if the model's own names changed, so
            // bus 0 is pinned to literal names too.
            if (!c.subSetups.empty()) {
                EXPECT_EQ(sub.GetName(), c.subSetups[static_cast<std::size_t>(i)]);
            }
            // One list serves the events and both counter pages. For bus 3 it runs from "StatVME0"
            // to "StatVME7".
            std::vector<std::string> expected;
            for (int k = 0; k < 8; ++k)
                expected.push_back(c.prefix + std::to_string(k));
            // Comparing whole vectors checks the count and the order too: a ninth event or two
            // swapped ones would fail here.
            EXPECT_EQ(EventNames(sub), expected);
            // Fatal, since pages 0 and 1 are dereferenced right below.
            ASSERT_EQ(sub.GetEventCounters().size(), 2u);
            EXPECT_EQ(sub.GetEventCounter(0)->GetName(), "One To One");
            EXPECT_EQ(sub.GetEventCounter(0)->GetKind(), 1u);
            EXPECT_EQ(sub.GetEventCounter(1)->GetName(), "Counter");
            EXPECT_EQ(sub.GetEventCounter(1)->GetKind(), 0u);
            // The two pages differ in name and kind but start with the same counters: counter k is
            // named after event k, and its equation is that name alone.
            for (int p = 0; p < 2; ++p) {
                const CStatisticsEventCounter* page = sub.GetEventCounter(p);
                ASSERT_EQ(page->GetCounterCount(), 8);
                for (int k = 0; k < 8; ++k) {
                    EXPECT_EQ(page->GetCounter(k)->GetName(), expected[static_cast<std::size_t>(k)]);
                    EXPECT_EQ(page->GetCounter(k)->GetEquation(), expected[static_cast<std::size_t>(k)]);
                }
                // New returns its setup by value, so the owner must be the sub setup inside the
                // object held here, not one in a setup that is already gone.
                EXPECT_EQ(page->GetOwner(), &sub);
            }
            const auto* model = m->GetStatisticsChartDefinitions();
            ASSERT_NE(model, nullptr);
            EXPECT_EQ(sub.GetBuiltInChartCount(), model->size());
            const auto& charts = sub.GetChartDefinitions();
            ASSERT_FALSE(charts.empty());
            // The last chart is the added "Customize". Its option word of 2 is the bit that the
            // chart page tests take as the mark of a user chart.
            EXPECT_EQ(charts.back()->GetName(), "Customize");
            EXPECT_EQ(charts.back()->GetUnit(), "%");
            EXPECT_EQ(charts.back()->GetShowFlag(), 0u);
            EXPECT_EQ(charts.back()->GetOptionWord(), 2u);
            // The comparison is by address: a chart has to refer to this sub setup's own page
            // list, and an equal list elsewhere would not do.
            for (const CStatisticsChartDefinition* chart : charts)
                EXPECT_EQ(chart->GetCounterPages(), &sub.GetEventCounters());
        }
    }
}

TEST_F(StatisticsSetupModel, PcieEventsFollowPacketTypes)
{
    CStatisticsSetup s = New(100);
    ASSERT_EQ(s.GetSubSetupCount(), 1);
    std::vector<int> types;
    for (const CEventPattern* e : s.GetSubSetup(0)->GetEvents())
        types.push_back(e->GetPacketType());
    // The types stand in event order, so the first four events share packet type 1 and the fifth
    // has 16.
    EXPECT_EQ(types, (std::vector<int>{1, 1, 1, 1, 16, 21, 25, 26}));
}

TEST_F(StatisticsSetupModel, CapabilityTopBitTakesMarkedCharts)
{
    for (int bus : {0, 1, 3, 100}) {
        SCOPED_TRACE(bus);
        // The setup made here ends with this statement while the chart list is used further down,
        // so the model definition has to outlive the setups made from it.
        const auto* model = New(bus).GetModelDefinition()->GetStatisticsChartDefinitions();
        // Index 2 is taken next, so fewer than three charts must stop the test.
        ASSERT_GE(model->size(), 3u);
        // The bus models mark none of their charts: mark one for the test.
        CStatisticsChartDefinition* marked = (*model)[2];
        // The chart belongs to the model and is shared by the setups built from it, so its word is
        // kept to be put back.
        const std::uint32_t word = marked->GetOptionWord();
        // Bit 0x10 marks a chart that a sub setup takes only when its capability has the top bit,
        // 0x80000000.
        marked->SetOptionWord(word | 0x10);
        const CStatisticsSetup narrow = New(bus, 0);
        const CStatisticsSetup wide = New(bus, 0x80000000u);
        // Put back before the first check, so a failing one cannot leave the mark in the shared
        // model. Both setups took their chart lists while it was set.
        marked->SetOptionWord(word);
        const auto& narrowCharts = narrow.GetSubSetup(0)->GetChartDefinitions();
        EXPECT_EQ(narrowCharts.size(), model->size());   // one left out, "Customize" added
        // With five model charts, narrow gets 5 - 1 + 1 = 5 and wide gets 5 + 1 = 6.
        EXPECT_EQ(wide.GetSubSetup(0)->GetChartDefinitions().size(), model->size() + 1);
        // The size alone would also be right with the wrong chart dropped, so the missing one is
        // checked by name.
        for (const CStatisticsChartDefinition* c : narrowCharts)
            EXPECT_NE(c->GetName(), marked->GetName());
        // Left out, but counted among the built-in charts.
        EXPECT_EQ(narrow.GetSubSetup(0)->GetBuiltInChartCount(), model->size());
        EXPECT_EQ(narrow.GetSubSetup(0)->GetCapability(), 0u);
        EXPECT_EQ(wide.GetSubSetup(0)->GetCapability(), 0x80000000u);
    }
}

TEST_F(StatisticsSetupModel, SamplePeriodTable)
{
    // The rows sit where the step changes: from index 9 to 10 the period grows by 1000, from 18 to
    // 19 by 10000. Index 20 is the last with a period of its own. 0xFFFFFFFF would be -1 as a
    // signed number and must still end at the top, not at the bottom.
    const struct {
        std::uint32_t index;
        std::uint32_t period;
    } cases[] = {{0, 100}, {9, 1000}, {10, 2000}, {18, 10000}, {19, 20000}, {20, 30000},
                 // Past the table: held at its end.
                 {21, 30000}, {0xFFFFFFFFu, 30000}};
    // One setup takes the indexes in turn, so each call must fully replace the value set before.
    CStatisticsSetup s;
    for (const auto& c : cases) {
        s.SetSampleRateIndex(c.index);
        EXPECT_EQ(s.GetSamplePeriod(), c.period) << c.index;
    }
}

TEST_F(StatisticsSetupModel, ExpandExtFieldName)
{
    CStatisticsSetup s;
    s.SetExternalInputName(0, "A");
    // Setting input 2 without input 1 leaves a gap; the gap must read as an unnamed input.
    s.SetExternalInputName(2, "C");
    // The number after "EXT" selects the input. "EXT2" gives input 2, and "EXTRA" has no number
    // there and gives input 0. "EXT1" meets the unnamed input, "EXT-1" is below the range and "AD"
    // lacks the prefix, so these three come back unchanged.
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {{"EXT2", "C"}, {"EXTRA", "A"}, {"EXT1", "EXT1"}, {"EXT-1", "EXT-1"}, {"AD", "AD"}};
    for (const auto& c : cases)
        EXPECT_EQ(s.ExpandExtFieldName(c.name), c.expected) << c.name;
    // With two names set, index 2 lies just past them: the field name comes back as it was, and
    // reading input 5 gives an empty string.
    CStatisticsSetup two;
    two.SetExternalInputName(0, "A");
    two.SetExternalInputName(1, "B");
    EXPECT_EQ(two.ExpandExtFieldName("EXT2"), "EXT2");
    EXPECT_EQ(two.GetExternalInputName(5), "");
}

TEST_F(StatisticsSetupModel, EventEdits)
{
    // The steps build on each other: the setup starts with eight events, and the insert below
    // makes them nine, which shifts the limits for the later calls.
    CStatisticsSetup s = New(0);
    CSubStatisticsSetup& sub = *s.GetSubSetup(0);
    // "StatPCI1" belongs to event 1 and is refused as a duplicate, while giving event 0 the name
    // it already has is accepted.
    EXPECT_FALSE(sub.RenameEvent(0, "StatPCI1"));
    EXPECT_TRUE(sub.RenameEvent(0, "StatPCI0"));
    // With eight events the positions 0 to 8 are valid. Position 9 fails for its place, and the
    // next call fails for its name although its place is good.
    EXPECT_FALSE(sub.InsertEvent(9, "X", 0));
    EXPECT_FALSE(sub.InsertEvent(0, "StatPCI3", 0));
    // A position equal to the count appends. The new event gets as many fields as event 0, whose
    // index is the last argument.
    EXPECT_TRUE(sub.InsertEvent(8, "Last", 0));
    EXPECT_EQ(sub.GetEvents().back()->GetName(), "Last");
    EXPECT_EQ(sub.GetEvents().back()->GetFieldCount(), sub.GetEvent(0)->GetFieldCount());
    // Nine events now, so index 9 is one past the last.
    EXPECT_FALSE(sub.RemoveEvent(9, true));
    EXPECT_FALSE(sub.RemoveEvent(-1, true));
    // Page 1 uses StatPCI2: refused while the pages are kept in step.
    EXPECT_FALSE(sub.RemoveEvent(2, true));
    // This sub setup never went through InitForBus and has no events. Position 0 would fit an
    // empty list, yet the insert is refused, as the last argument names an event that is not
    // there.
    CSubStatisticsSetup empty(0);
    EXPECT_FALSE(empty.InsertEvent(0, "A", 0));
    // Renaming reaches the expressions of the other pages.
    EXPECT_TRUE(sub.RenameEvent(1, "Renamed"));
    // Page 1 keeps its counters but their equations follow the new name; on page 0 the counter's
    // own name follows it.
    EXPECT_EQ(sub.GetEventCounter(1)->GetCounter(1)->GetEquation(), "Renamed");
    EXPECT_EQ(sub.GetEventCounter(0)->GetCounter(1)->GetName(), "Renamed");
}

TEST_F(StatisticsSetupModel, RemovedEventLeavesNoPointerInPages)
{
    CStatisticsSetup s = New(0);
    CSubStatisticsSetup& sub = *s.GetSubSetup(0);
    // Kept for its address only. After the removal the pointer is compared and never followed,
    // since the event is gone.
    const CEventPattern* gone = sub.GetEvent(2);
    // With false the event goes even though the pages use it; the same call with true is refused
    // in EventEdits.
    ASSERT_TRUE(sub.RemoveEvent(2, false));
    for (const CStatisticsEventCounter* page : sub.GetEventCounters()) {
        for (const CEventPattern* e : page->GetUsedEvents())
            EXPECT_NE(e, gone);
    }
    // The accessors read the remaining events only (ASan watches the rest).
    CStatisticsEventCounter* page = sub.GetEventCounter(1);
    // UsesEvent gets the address of a removed event, so it may compare the pointer but not read
    // through it.
    EXPECT_FALSE(page->UsesEvent(gone));
    // The count is not pinned here; the call matters because it goes through the page's event
    // list, where a stale pointer would be read.
    EXPECT_GE(page->GetUsedEventCount(), 0);
    // The table keeps its 256 entries after an event has gone.
    EXPECT_EQ(page->GetTruthTable().size(), 256u);
    for (const CEventPattern* e : page->GetUsedEvents())
        EXPECT_FALSE(e->GetName().empty());
}

TEST_F(StatisticsSetupModel, CounterPageEdits)
{
    CStatisticsSetup s = New(0);
    CSubStatisticsSetup& sub = *s.GetSubSetup(0);
    // Two pages exist, so position 2 is the last valid one and sources are 0 and 1. The rows break
    // one condition each: position too high, position negative, name taken, source too high,
    // source negative.
    const struct {
        int position;
        const char* name;
        int source;
    } refused[] = {{3, "New", 0}, {-1, "New", 0}, {1, "Counter", 0}, {1, "New", 2}, {1, "New", -1}};
    for (const auto& r : refused)
        EXPECT_FALSE(sub.InsertEventCounterCopy(r.position, r.name, r.source)) << r.position << r.name << r.source;
    // Checked once after all five, so a refusal that had still added a page would show.
    EXPECT_EQ(sub.GetEventCounters().size(), 2u);
    ASSERT_TRUE(sub.InsertEventCounterCopy(2, "Copy", 1));
    // A copied page must belong to the sub setup that it was inserted into, like those made by
    // InitForBus.
    EXPECT_EQ(sub.GetEventCounter(2)->GetOwner(), &sub);
    EXPECT_EQ(sub.GetEventCounter(2)->GetCounterCount(), 8);
    // Unlike RenameEvent, which accepts an event's present name, this refuses it.
    EXPECT_FALSE(sub.RenameEventCounter(2, "Copy"));   // its own name
    EXPECT_FALSE(sub.RenameEventCounter(2, "Counter"));
    EXPECT_FALSE(sub.RenameEventCounter(3, "X"));
    EXPECT_TRUE(sub.RenameEventCounter(2, "Other"));
    EXPECT_FALSE(sub.RemoveEventCounter(3));
    EXPECT_TRUE(sub.RemoveEventCounter(2));
    EXPECT_EQ(sub.GetEventCounters().size(), 2u);
}

TEST_F(StatisticsSetupModel, ChartEditsBelowBuiltInCountAreRefused)
{
    // The top capability bit takes marked charts as well, so no built-in chart is left out and the
    // index of the first user chart equals the built-in count.
    CStatisticsSetup s = New(0, 0x80000000u);
    CSubStatisticsSetup& sub = *s.GetSubSetup(0);
    const int built = static_cast<int>(sub.GetBuiltInChartCount());
    const int count = static_cast<int>(sub.GetChartDefinitions().size());
    ASSERT_EQ(count, built + 1);
    // The unique_ptr keeps the chart through the two refused inserts, which must not take it over;
    // it is released only for the insert that succeeds.
    auto chart = std::make_unique<CStatisticsChartDefinition>();
    // Inserting is allowed from the built-in count up to the chart count. These two calls lie one
    // step outside either end.
    EXPECT_FALSE(sub.InsertChartDefinition(built - 1, chart.get()));
    EXPECT_FALSE(sub.InsertChartDefinition(count + 1, chart.get()));
    EXPECT_FALSE(sub.RemoveChartDefinition(built - 1));
    EXPECT_FALSE(sub.RenameChartDefinition(0, "X"));
    EXPECT_FALSE(sub.RemoveChartDefinition(count));
    EXPECT_TRUE(sub.InsertChartDefinition(count, chart.release()));
    // The chart was made without any pages; inserting it ties it to this sub setup's page list.
    EXPECT_EQ(sub.GetChartDefinition(count)->GetCounterPages(), &sub.GetEventCounters());
    EXPECT_TRUE(sub.RenameChartDefinition(built, "Mine"));
    EXPECT_EQ(sub.GetChartDefinition(built)->GetName(), "Mine");
    // The first call removes "Mine", then the chart inserted above moves down to the same index
    // and goes with the second.
    EXPECT_TRUE(sub.RemoveChartDefinition(built));
    EXPECT_TRUE(sub.RemoveChartDefinition(built));
    EXPECT_EQ(static_cast<int>(sub.GetChartDefinitions().size()), built);
}

TEST_F(StatisticsSetupModel, BuildCounterChart)
{
    CStatisticsSetup s = New(0);
    CStatisticsEventCounter* page = s.GetEventCounter(0, 1);
    // A disabled counter gets no chart element, so the chart below has 8 - 1 = 7 of them.
    page->GetCounter(1)->SetEnabled(false);
    ASSERT_TRUE(s.BuildCounterChart(0, 1));
    const CStatisticsChartDefinition* chart = s.GetSubSetup(0)->GetChartDefinition(0);
    ASSERT_EQ(chart->GetElementCount(), 7u);
    // Counter k takes slot k + 4: counter 0 has 4, the disabled counter 1 would have had 5, and
    // counters 2 to 7 have 6 to 11.
    const std::uint32_t slots[] = {4, 6, 7, 8, 9, 10, 11};
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(chart->GetElementAt(i)->GetCounterSlot(), slots[i]);
        EXPECT_EQ(chart->GetElementAt(i)->GetFlags(), 32u);
    }
    // The elements close up over the disabled counter, so element 1 stands for counter 2.
    EXPECT_EQ(chart->GetElementAt(1)->GetName(), "StatPCI2");
    // Page 2 and sub setup 3 are each one past the last, and a sub setup without pages has nothing
    // to build from.
    EXPECT_FALSE(s.BuildCounterChart(0, 2));
    EXPECT_FALSE(s.BuildCounterChart(3, 0));
    CSubStatisticsSetup bare(0);
    EXPECT_FALSE(bare.BuildCounterChart(0));
}

TEST_F(StatisticsSetupModel, CopyOutlivesOriginal)
{
    // Held on the heap so that reset really destroys it before the copies are checked; a pointer
    // still leading into it would then dangle.
    auto original = std::make_unique<CStatisticsSetup>(New(100));
    original->SetPcieWord(1, 7);
    original->SetNotes("n");
    CStatisticsSetup copy(*original);
    // Assignment is checked beside the copy constructor, as each has to rebind the owners, used
    // events and page lists by itself.
    CStatisticsSetup assigned;
    assigned = *original;
    original.reset();
    for (CStatisticsSetup* s : {&copy, &assigned}) {
        EXPECT_EQ(s->GetPcieWord(1), 7u);
        EXPECT_EQ(s->GetNotes(), "n");
        CSubStatisticsSetup& sub = *s->GetSubSetup(0);
        for (const CStatisticsEventCounter* page : sub.GetEventCounters()) {
            EXPECT_EQ(page->GetOwner(), &sub);
            // Looks the pointer up in this copy's own events; an event of the same name in the
            // destroyed original would not be found.
            for (const CEventPattern* e : page->GetUsedEvents())
                EXPECT_NE(std::find(sub.GetEvents().begin(), sub.GetEvents().end(), e), sub.GetEvents().end());
        }
        for (const CStatisticsChartDefinition* c : sub.GetChartDefinitions())
            EXPECT_EQ(c->GetCounterPages(), &sub.GetEventCounters());
        // Without this count the loop over the used events would also pass on a copy that had lost
        // them.
        EXPECT_EQ(sub.GetEventCounter(1)->GetUsedEventCount(), 8);
        // The copy must also be editable on its own, not just readable.
        EXPECT_TRUE(sub.InsertEvent(0, "New", 1));
    }
    // An assignment that cleared its target before reading the source would lose the sub setup
    // here.
    const CStatisticsSetup& self = assigned;   // assignment to itself
    assigned = self;
    EXPECT_EQ(assigned.GetSubSetupCount(), 1);
}

TEST_F(StatisticsSetupModel, InterfacesOutOfRangeGiveNothing)
{
    CStatisticsSetup s = New(0);
    // Both interfaces work on s itself through the pointer, so a refused call that still changed
    // something would show in s.
    CStatisticsSetupInterface si(&s);
    CStatisticsEventPatternInterface ei(&s);
    CStatisticsSetupInterface unbound;
    CStatisticsEventPatternInterface unboundEvents;
    // A copy taken before the calls, compared with s after them.
    const CStatisticsSetup before(s);
    // Each entry yields true when the call gave its empty result: zero, null, an empty string,
    // false from an edit, or -1 from ParseFieldText. Bus 0 has sub setups 0 to 2, events 0 to 7
    // and pages 0 and 1, so 3, 8 and 2 are the first indexes out of range; 99 and 999 lie far
    // outside.
    const std::vector<std::pair<const char*, std::function<bool()>>> calls = {
        {"GetSubSetupName", [&] { return si.GetSubSetupName(3).empty(); }},
        {"GetSamplingMode", [&] { return si.GetSamplingMode(-1) == 0; }},
        {"GetTimingFrequencyIndex", [&] { return si.GetTimingFrequencyIndex(3) == 0; }},
        {"SetTimingFrequencyIndex", [&] { return !si.SetTimingFrequencyIndex(3, 1); }},
        {"GetSubSetupOption", [&] { return si.GetSubSetupOption(3) == 0; }},
        {"SetSubSetupOption", [&] { return !si.SetSubSetupOption(3, 1); }},
        {"SetFilterValue", [&] { return !si.SetFilterValue(3, 1); }},
        {"GetAddressRangeEnd", [&] { return si.GetAddressRangeEnd(3) == 0; }},
        {"SetAddressRangeStart", [&] { return !si.SetAddressRangeStart(-1, 1); }},
        {"GetBuiltInChartCount", [&] { return si.GetBuiltInChartCount(3) == 0; }},
        {"GetChartDefinitions", [&] { return si.GetChartDefinitions(3) == nullptr; }},
        {"RemoveChartDefinition", [&] { return !si.RemoveChartDefinition(3, 0); }},
        {"RenameChartDefinition", [&] { return !si.RenameChartDefinition(0, 99, "x"); }},
        {"GetEventCounters", [&] { return si.GetEventCounters(3) == nullptr; }},
        {"GetEventCounterCount", [&] { return si.GetEventCounterCount(3) == 0; }},
        {"GetEventCounter", [&] { return si.GetEventCounter(0, 2) == nullptr; }},
        {"InsertEventCounterCopy", [&] { return !si.InsertEventCounterCopy(3, 0, "x", 0); }},
        {"RemoveEventCounter", [&] { return !si.RemoveEventCounter(0, 2); }},
        {"RenameEventCounter", [&] { return !si.RenameEventCounter(0, 2, "x"); }},
        {"GetPciTransferRateWord", [&] { return si.GetPciTransferRateWord(2) == 0; }},
        {"GetPciXRequesterWord", [&] { return si.GetPciXRequesterWord(4) == 0; }},
        {"unbound GetSubSetupCount", [&] { return unbound.GetSubSetupCount() == 0; }},
        {"unbound GetEventCounter", [&] { return unbound.GetEventCounter(0, 0) == nullptr; }},
        {"GetEvents", [&] { return ei.GetEvents(3) == nullptr; }},
        {"GetEventCount", [&] { return ei.GetEventCount(3) == 0; }},
        {"GetEventName", [&] { return ei.GetEventName(0, 8).empty(); }},
        {"GetEventPacketType", [&] { return ei.GetEventPacketType(0, 8) == 0; }},
        {"IsEventValid", [&] { return !ei.IsEventValid(0, 8); }},
        {"InsertEvent", [&] { return !ei.InsertEvent(3, 0, "x", 0); }},
        {"RemoveEvent", [&] { return !ei.RemoveEvent(0, 8, true); }},
        {"RenameEvent", [&] { return !ei.RenameEvent(0, 8, "x"); }},
        {"RemoveFieldColumn", [&] { return !ei.RemoveFieldColumn(3, 0); }},
        {"MoveFieldColumn", [&] { return !ei.MoveFieldColumn(3, 0, 1); }},
        {"GetFieldCount", [&] { return ei.GetFieldCount(0, 8) == 0; }},
        {"GetField", [&] { return ei.GetField(0, 0, 999) == nullptr; }},
        {"GetFieldDisplayName", [&] { return ei.GetFieldDisplayName(0, 0, 999).empty(); }},
        {"GetFieldHeaderText", [&] { return ei.GetFieldHeaderText(0, 0, 999).empty(); }},
        {"GetFieldText", [&] { return ei.GetFieldText(0, 0, 999, 0).empty(); }},
        {"GetFieldTooltipText", [&] { return ei.GetFieldTooltipText(0, 0, 999, nullptr).empty(); }},
        {"GetFieldDefinitionId", [&] { return ei.GetFieldDefinitionId(0, 0, 999) == 0; }},
        {"GetFieldChoiceList", [&] { std::vector<std::string> l; return !ei.GetFieldChoiceList(0, 0, 999, l); }},
        {"GetFieldOptionWord", [&] { return ei.GetFieldOptionWord(0, 0, 999) == 0; }},
        {"ParseFieldText", [&] { return ei.ParseFieldText(0, 0, 999, "1") == -1; }},
        {"PropagateField", [&] { return !ei.PropagateField(0, 0, 999); }},
        {"unbound GetModelDefinition", [&] { return unboundEvents.GetModelDefinition() == nullptr; }},
        {"unbound GetField", [&] { return unboundEvents.GetField(0, 0, 0) == nullptr; }},
    };
    // The lambdas run only here, in table order, and the name tells which entry failed.
    for (const auto& [name, call] : calls)
        EXPECT_TRUE(call()) << name;
    // Nothing changed.
    for (int i = 0; i < s.GetSubSetupCount(); ++i) {
        EXPECT_EQ(EventNames(*s.GetSubSetup(i)), EventNames(*before.GetSubSetup(i)));
        EXPECT_EQ(s.GetSubSetup(i)->GetEventCounters().size(), before.GetSubSetup(i)->GetEventCounters().size());
        EXPECT_EQ(s.GetSubSetup(i)->GetChartDefinitions().size(), before.GetSubSetup(i)->GetChartDefinitions().size());
    }
    // In range they forward.
    EXPECT_EQ(si.GetSubSetupName(1), "STANDARD");
    // Index 7 is the last event, right beside the 8 refused above.
    EXPECT_EQ(ei.GetEventName(0, 7), "StatPCI7");
    EXPECT_TRUE(ei.IsEventValid(0, 0));
}

} // namespace
