/*
 * Exercises the sharing of one set of field, counter and chart tables among all live
 * CPCIModelDefinition objects. The first test follows the use count as objects come and go on one
 * thread and checks that the tables outlive the object that came first. The second keeps one
 * object alive and reads its tables from another thread while short-lived objects raise and lower
 * the count.
 */
#include "PciTestSupport.h"

#include <atomic>
#include <memory>
#include <set>
#include <thread>

namespace {

// Definitions are counted by pointer, so one that stands in several of the nine table and mode
// combinations counts once. The totals expected below are therefore numbers of objects, not of
// table entries.
std::set<const CFieldDefinition*> AllDefinitions(const CModelDefinition& model)
{
    std::set<const CFieldDefinition*> all;
    for (int t = 0; t < 3; ++t)
        for (int m = 0; m < 3; ++m)
            for (const CFieldDefinition* d : *model.GetFieldDefinitions(t, m, 0))
                all.insert(d);
    return all;
}

} // namespace

// Under AddressSanitizer a definition deleted twice, or never, fails the run.
TEST(PciModelLifecycle, ObjectsShareTablesAndTheLastOneFreesThem)
{
    auto first = std::make_unique<CPCIModelDefinition>();
    EXPECT_EQ(first->GetModelUseCount(), 1);
    const CFieldDefinitionArray* table = first->GetFieldDefinitions(kList, kClock, 0);
    // A copy of the entries, not of the address, because the comparison after first.reset() must
    // not depend on the object being destroyed.
    const CFieldDefinitionArray copy = *table;
    // "MAbort" of the trace stands in five tables.
    const CFieldDefinition* mabort = first->FindFieldDefinition(kList, kTransfer, "MAbort", 0);
    int tables = 0;
    // Six combinations are tried and five must return the very same pointer, so equal names in
    // separate objects would not do.
    for (int t : {kList, kWave})
        for (int m : {kTransfer, kStandard, kClock})
            tables += first->FindFieldDefinition(t, m, "MAbort", 0) == mabort;
    EXPECT_EQ(tables, 5);

    auto second = std::make_unique<CPCIModelDefinition>();
    EXPECT_EQ(second->GetModelUseCount(), 2);
    EXPECT_EQ(second->GetFieldDefinitions(kList, kClock, 0), table);
    EXPECT_EQ(*second->GetFieldDefinitions(kList, kClock, 0), copy);
    EXPECT_EQ(second->GetStatisticsCounterDefinitions(), first->GetStatisticsCounterDefinitions());

    // The object that came first goes first: the tables must belong to the group of users and not
    // to their creator.
    first.reset();
    EXPECT_EQ(second->GetModelUseCount(), 1);
    EXPECT_EQ(*second->GetFieldDefinitions(kList, kClock, 0), copy);
    EXPECT_EQ(AllDefinitions(*second).size(), 274u);
    second.reset();

    CPCIModelDefinition third;   // builds afresh
    EXPECT_EQ(third.GetModelUseCount(), 1);
    EXPECT_EQ(AllDefinitions(third).size(), 274u);
    EXPECT_EQ(third.GetStatisticsCounterDefinitions()->size(), 55u);
    EXPECT_EQ(third.GetStatisticsChartDefinitions()->size(), 7u);
}

// A reader thread walks the tables of the long-lived model while the GUI
// thread creates and destroys further objects of the class.
TEST(PciModelLifecycle, ReadersNeedNoLockWhileObjectsComeAndGo)
{
    CPCIModelDefinition mainFrameModel;
    std::atomic<bool> stop{false};
    std::atomic<long> seen{0};
    std::thread reader([&] {
        std::array<std::uint32_t, 10> sample{};
        std::string text;
        // The body runs before stop is tested, so even a reader that starts late makes one full
        // pass and the check on seen holds.
        do {
            for (int t = 0; t < 3; ++t)
                for (int m = 0; m < 3; ++m)
                    for (CFieldDefinition* d : *mainFrameModel.GetFieldDefinitions(t, m, 0)) {
                        seen += d->GetBitCount() > 0;
                        // Table 0, the event table, is only asked for bit counts; list and wave
                        // definitions also format the zeroed sample.
                        if (t > 0)
                            d->FormatValue(text, sample, 0, 0, nullptr, nullptr, {});
                    }
        } while (!stop.load());
    });
    for (int i = 0; i < 50; ++i) {
        auto other = std::make_unique<CPCIModelDefinition>();
        EXPECT_EQ(other->GetFieldDefinitions(kEvent, kClock, 0), mainFrameModel.GetFieldDefinitions(kEvent, kClock, 0));
        auto another = std::make_unique<CPCIModelDefinition>();
        // mainFrameModel, other and another make three. Both temporaries die at the end of each
        // pass, which brings the count back to 1.
        EXPECT_EQ(another->GetModelUseCount(), 3);
    }
    stop = true;
    // The reader uses locals of this test by reference, so it must end before they go out of
    // scope.
    reader.join();
    EXPECT_GT(seen.load(), 0);
    EXPECT_EQ(mainFrameModel.GetModelUseCount(), 1);
}
