// Counter pages: the truth table over the enabled counters, the used-event
// limit, and the "One To One" page following inserted and removed events.

#include "StatisticsTestSupport.h"

#include "setup/CEventPattern.h"
#include "statistics/model/CStatisticsEventCounter.h"

namespace {

// Exercises counter pages on a small PCI setup: the truth table, the limit of eight used events,
// renaming, copying, and the page that mirrors the event list. SetUp builds the setup, names two
// events and keeps pointers to a sub-setup and its page 1; a test then changes equations, flags or
// events and reads the page back. The pointers lead into setup_, so setup_ has to stay in place
// during a test, and page_ is no longer usable once its page is removed.
class CounterPage : public statstest::Fixture {
protected:
    // A PCI sub-setup whose events 0 and 1 are A and B; page 1 counts A,
    // then B, its other counters disabled.
    void SetUp() override
    {
        statstest::Fixture::SetUp();
        setup_ = New(0);
        sub_ = setup_.GetSubSetup(0);
        // A failed ASSERT in SetUp also skips the test body, so no test runs against events that
        // kept their old names.
        ASSERT_TRUE(sub_->RenameEvent(0, "A"));
        ASSERT_TRUE(sub_->RenameEvent(1, "B"));
        page_ = sub_->GetEventCounter(1);
        for (int k = 2; k < 8; ++k)
            page_->GetCounter(k)->SetEnabled(false);
    }

    std::vector<bool> Flags(const CStatisticsEventCounter& page)
    {
        std::vector<bool> flags;
        for (int k = 0; k < page.GetCounterCount(); ++k)
            flags.push_back(page.GetCounter(k)->IsEnabled());
        return flags;
    }
    std::vector<std::string> Names(const CStatisticsEventCounter& page)
    {
        std::vector<std::string> names;
        for (int k = 0; k < page.GetCounterCount(); ++k)
            names.push_back(page.GetCounter(k)->GetName());
        return names;
    }

    CStatisticsSetup setup_;
    CSubStatisticsSetup* sub_ = nullptr;
    CStatisticsEventCounter* page_ = nullptr;
};

TEST_F(CounterPage, TruthTableBitsFollowEnabledCounters)
{
    const std::vector<std::uint8_t> table = page_->GetTruthTable();
    ASSERT_EQ(table.size(), 256u);
    // The first used event has the highest index bit: A is 128 and B is 64. An entry has bit k set
    // when counter k counts that combination, so 192 (A and B) gives 1 + 2 = 3, and 63 holds
    // neither event and gives 0.
    const struct {
        std::size_t combination;
        std::uint8_t entry;
    } cases[] = {{192, 3}, {128, 1}, {64, 2}, {0, 0}, {255, 3}, {63, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(table[c.combination], c.entry) << c.combination;
    EXPECT_EQ(page_->GetUsedEventCount(), 2);

    // Without counter 0, B is the only used event and counter 1 takes bit 0.
    page_->GetCounter(0)->SetEnabled(false);
    const std::vector<std::uint8_t> one = page_->GetTruthTable();
    // B has moved up to index bit 128, so bit 64 no longer selects anything.
    EXPECT_EQ(one[128], 1);
    EXPECT_EQ(one[64], 0);
    EXPECT_EQ(page_->GetUsedEventCount(), 1);
    EXPECT_EQ(page_->GetUsedEvents()[0]->GetName(), "B");
    // All counters decide whether an event is used.
    EXPECT_TRUE(page_->UsesEvent(sub_->GetEvent(0)));
}

TEST_F(CounterPage, NinthEventFailsTheTable)
{
    // PCI starts with events 0 to 7, so index 8 appends a ninth.
    ASSERT_TRUE(sub_->InsertEvent(8, "X", 0));
    for (int k = 0; k < 8; ++k)
        page_->GetCounter(k)->SetEnabled(true);
    EXPECT_TRUE(page_->BuildTruthTable(true));
    // Counters 0 to 6 use seven events; this equation brings in StatPCI7 and X, which makes nine
    // for a table with eight index bits.
    page_->GetCounter(7)->SetEquation("StatPCI7+X");
    EXPECT_FALSE(page_->BuildTruthTable(true));
    EXPECT_EQ(page_->GetUsedEvents().size(), 8u);
    EXPECT_LT(page_->FindOrAddUsedEvent("X"), 0);
    EXPECT_EQ(page_->FindOrAddUsedEvent("A"), 0);
}

TEST_F(CounterPage, OneToOneFollowsInsertedEvent)
{
    CStatisticsEventCounter* one = sub_->GetEventCounter(0);
    // Counter 3 counts StatPCI3. After the insertion at 2 that event sits at 4, and the cleared
    // flag has to move there with it.
    one->GetCounter(3)->SetEnabled(false);
    ASSERT_TRUE(sub_->InsertEvent(2, "New", 0));
    EXPECT_EQ(Flags(*one), (std::vector<bool>{true, true, true, true, false, true, true, true}));
    EXPECT_EQ(Names(*one), (std::vector<std::string>{"A", "B", "New", "StatPCI2", "StatPCI3", "StatPCI4",
                                                     "StatPCI5", "StatPCI6"}));
    EXPECT_EQ(sub_->GetEvents().size(), 9u);   // StatPCI7 has no counter
}

TEST_F(CounterPage, OneToOneFollowsRemovedEvent)
{
    // This removes the page that page_ points to, so the rest of the test works through one,
    // fetched afterwards.
    ASSERT_TRUE(sub_->RemoveEventCounter(1));
    CStatisticsEventCounter* one = sub_->GetEventCounter(0);
    one->GetCounter(4)->SetEnabled(false);
    ASSERT_TRUE(sub_->RemoveEvent(2, true));
    // StatPCI4 takes its cleared flag from 4 to 3. The last counter has no event left and ends up
    // disabled, with an empty name and equation.
    EXPECT_EQ(Flags(*one), (std::vector<bool>{true, true, true, false, true, true, true, false}));
    EXPECT_EQ(Names(*one), (std::vector<std::string>{"A", "B", "StatPCI3", "StatPCI4", "StatPCI5", "StatPCI6",
                                                     "StatPCI7", ""}));
    EXPECT_TRUE(one->GetCounter(7)->GetEquation().empty());
}

TEST_F(CounterPage, RenameReachesWholeNamesOnly)
{
    // AB and A1 contain the letter A but are longer names, so a plain text replacement would
    // damage them.
    page_->GetCounter(0)->SetEquation("AB+A*(A)");
    page_->GetCounter(1)->SetEquation("A1+A");
    page_->RenameEvent("A", "C");
    EXPECT_EQ(page_->GetCounter(0)->GetEquation(), "AB+C*(C)");
    EXPECT_EQ(page_->GetCounter(1)->GetEquation(), "A1+C");
    EXPECT_EQ(page_->GetCounter(0)->GetName(), "C");
}

TEST_F(CounterPage, CopyHasNoOwnerUntilPlaced)
{
    CStatisticsEventCounter copy(*page_);
    EXPECT_EQ(copy.GetOwner(), nullptr);
    EXPECT_TRUE(copy.GetUsedEvents().empty());
    EXPECT_EQ(copy.GetCounterCount(), 8);
    // The const reference makes the next line a real self-assignment without the compiler seeing
    // the same name on both sides.
    const CStatisticsEventCounter& self = copy;   // assignment to itself
    copy = self;
    EXPECT_EQ(copy.GetName(), "Counter");
}

} // namespace
