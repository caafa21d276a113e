// The counters per statistics sample agree between the bus models (what
// the program parses), the 25x simulator (what it sends) and the data
// generator (what its chart files hold).
#include "model/CModelDefinition.h"
#include "statistics/CStatisticsCounterDefinition.h"
#include "plugins/simulator/StatisticsHW.h"
#include "support/BusModels.h"
#include "tools/simdata/SimDataFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace {

TEST(StatisticsCounterCount, TheSimulatorAndTheGeneratorTakeTheBusModelsCount)
{
    qbtest::RegisterBusModels();
    const int busTypes[3] = {CModelDefinition::kBusPci, CModelDefinition::kBusPcix, CModelDefinition::kBusVme};
    for (std::uint32_t mode = 0; mode < 3; ++mode) {
        const CModelDefinition* model = model::GetModelDefinition(busTypes[mode]);
        ASSERT_NE(model, nullptr);
        ASSERT_NE(model->GetStatisticsCounterDefinitions(), nullptr);
        const auto count = static_cast<std::uint32_t>(model->GetStatisticsCounterDefinitions()->size());
        EXPECT_GT(count, 12u) << mode;
        EXPECT_EQ(sim::CStatisticsHW::ModelCounterCount(mode), count) << "bus mode " << mode;
        EXPECT_EQ(simdata::ChartCounterCount(static_cast<int>(mode)), count) << "bus mode " << mode;
        for (int kind = 0; kind < simdata::ChartKindCount(static_cast<int>(mode)); ++kind)
            EXPECT_EQ(simdata::BuildChartScript(static_cast<int>(mode), kind, 2).counters, count) << mode << "/" << kind;
    }
    EXPECT_EQ(sim::CStatisticsHW::ModelCounterCount(3), 0u);
}

} // namespace

namespace {

// The generated chart samples as the bus model names their counters: every
// sample is one second of traffic whose parts never exceed their wholes,
// and the counts change from sample to sample.
class ChartCounts {
public:
    ChartCounts(int busType, const std::vector<std::uint64_t>& sample) : sample_(sample)
    {
        const CModelDefinition* model = model::GetModelDefinition(busType);
        for (const auto& d : *model->GetStatisticsCounterDefinitions())
            names_.push_back(d->GetName());
    }
    std::uint64_t operator()(const std::string& name) const
    {
        for (std::size_t k = 0; k < names_.size(); ++k)
            if (names_[k] == name)
                return sample_[k];
        ADD_FAILURE() << "no counter " << name;
        return 0;
    }
    std::uint64_t Sum(std::initializer_list<const char*> names) const
    {
        std::uint64_t sum = 0;
        for (const char* n : names)
            sum += (*this)(n);
        return sum;
    }

private:
    const std::vector<std::uint64_t>& sample_;
    std::vector<std::string> names_;
};

// A sample as the bus model names its counters: its parts never exceed
// their wholes. total: the sample's clocks; the busy clocks and the
// efficiency (data per mille of busy clocks) go to busyValues and
// efficiencies. A counter at its top (0xFFFFFFFF: over a long period the
// 32-bit byte and latency counters overflow, and the board holds them
// there) takes part only in the bounds, not in the sums it belongs to.
void ExpectConsistentSample(int busType, const std::vector<std::uint64_t>& sample, std::uint64_t clocks,
                            std::set<std::uint64_t>& busyValues, std::set<std::uint64_t>& efficiencies)
{
    const int bus = busType == CModelDefinition::kBusPci ? 0 : busType == CModelDefinition::kBusPcix ? 1 : 2;
    const ChartCounts c(busType, sample);
    for (std::uint64_t v : sample)
        ASSERT_LT(v, 1ull << 32);   // the board sends 32-bit counters
    auto whole = [&](std::initializer_list<const char*> names) {
        for (const char* n : names)
            if (c(n) == 0xFFFFFFFFu)
                return false;
        return true;
    };
    const std::uint64_t total = c("Total");
    EXPECT_EQ(total, clocks);
    const std::uint64_t transfers = c("NoTransfers");
    EXPECT_GT(transfers, 0u);
    EXPECT_LE(c("NoEventSamples"), total);
    for (int e = 0; e < 8; ++e)
        EXPECT_LE(c("EvExp" + std::to_string(e)), transfers);
    if (bus != 2) {
        const std::uint64_t busy = c("Transactions"), data = c("Data"), burst = c("DataBurst"),
                            retry = c("Retry");
        busyValues.insert(busy);
        efficiencies.insert(data * 1000 / busy);
        EXPECT_LE(busy, total);
        EXPECT_LE(data + retry, busy);   // Overhead >= 0
        EXPECT_LE(burst, data);
        EXPECT_GT(data, 0u);
        EXPECT_EQ(c("TransactionsNoHwMask"), busy);
        EXPECT_EQ(c("DataNoHwMask"), data);
        EXPECT_EQ(c("BurstDataNoHwMask"), burst);
        EXPECT_EQ(c("RetriesNoHwMask"), retry);
        // Every address phase is one clock at least, every data phase one.
        EXPECT_LE(transfers + data, busy);
        const std::uint64_t lengths = c.Sum({"BurstLenSingle", "BurstLen2_7", "BurstLen8_31",
                                             "BurstLen32_63", "BurstLen64_127", "BurstLen128_511",
                                             "BurstLenGt512"});
        EXPECT_LE(lengths + retry, transfers);
        EXPECT_GE(data, lengths);   // a burst has one data phase at least
        EXPECT_EQ(data - c("BurstLenSingle"), burst);
        const std::uint64_t commands =
            bus == 0 ? c.Sum({"IntAck", "Special", "IoRd", "IoWr", "MemRd", "MemWr", "CfgRd", "CfgWr",
                              "MRdMul", "MRdLn", "MWrInv"})
                     : c.Sum({"IntAck", "Special", "IoRd", "IoWr", "MemRdDW", "MemWr", "AMRdBlk",
                              "AMWrBlk", "CfgRd", "CfgWr", "SpComp", "MRdBlk", "MWrBlk"});
        EXPECT_LE(commands, transfers);   // Reserved >= 0
        EXPECT_GE(c("WaitStates"), c("InitialWaitStates") + c("DecodeSpeed"));
        EXPECT_LE(c("WaitStates"), busy - data);
        EXPECT_LE(c("MasterAbort") + c("TargetAbort"), transfers);
        EXPECT_LE(c("NumberReq"), transfers);
        EXPECT_LE(c("NumberGnt"), transfers);
        const std::uint64_t bytes = c.Sum({"BusXferRate0", "BusXferRate1", "BusXferRate2", "BusXferRate3",
                                           "BusXferRateUnknown"});
        if (whole({"BusXferRate0", "BusXferRate1", "BusXferRate2", "BusXferRate3", "BusXferRateUnknown"})) {
            EXPECT_EQ(bytes, data * (bus == 0 ? 4 : 8));   // 32-bit PCI, 64-bit PCI-X data phases
        }
        if (bus == 0) {
            EXPECT_LE(c("TargetDisconWithoutData"), retry);
            EXPECT_EQ(c("NoBursts"), retry + lengths - c("TargetDisconWithoutData"));
        } else {
            EXPECT_LE(c("NoBusXferSpComp"), bytes);
            EXPECT_LE(c("SplitResponse"), transfers);
            EXPECT_EQ(c("NoBursts"), retry + lengths);
        }
    } else {
        const std::uint64_t dtb = c("DTB"), data = c("Data"), block = c("BlockData"), retry = c("Retry");
        busyValues.insert(dtb);
        efficiencies.insert(data * 1000 / dtb);
        EXPECT_LE(dtb, total);
        EXPECT_LE(data + retry, dtb);
        EXPECT_LE(block, data);
        EXPECT_EQ(c("DTBNoHwMask"), dtb);
        EXPECT_EQ(c("DataNoHwMask"), data);
        EXPECT_EQ(c("BlockDataNoHwMask"), block);
        EXPECT_EQ(c("RetryNoHwMask"), retry);
        const std::uint64_t blocks = c.Sum({"BlockLenGt128", "BlockLen32_127", "BlockLen8_31",
                                            "BlockLen2_7", "BlockLenSingle", "BlockLenNull", "RMW"});
        EXPECT_EQ(blocks, transfers);
        EXPECT_EQ(c("NoBlocks"), blocks);
        EXPECT_LE(c("BussError"), c("BlockLenNull"));
        EXPECT_LE(c("AStoDTACK"), dtb);
        if (whole({"BusXferRate2ESST", "BusXferRate2EVME", "BusXferRateMBLT", "BusXferRateBLT", "BusXferRateSCT",
                   "BusXferRateBL0", "BusXferRateBL1", "BusXferRateBL2", "BusXferRateBL3", "BusXferRateBLUnknown"})) {
            EXPECT_EQ(c.Sum({"BusXferRate2ESST", "BusXferRate2EVME", "BusXferRateMBLT", "BusXferRateBLT",
                             "BusXferRateSCT"}),
                      c.Sum({"BusXferRateBL0", "BusXferRateBL1", "BusXferRateBL2", "BusXferRateBL3",
                             "BusXferRateBLUnknown"}));
        }
        for (int r = 0; r < 4; ++r)
            EXPECT_LE(c("BusRequest" + std::to_string(r)), transfers);
    }
}

TEST(GeneratedChartCounts, PartsNeverExceedTheirWholesAndTheCountsMove)
{
    qbtest::RegisterBusModels();
    const int busTypes[3] = {CModelDefinition::kBusPci, CModelDefinition::kBusPcix, CModelDefinition::kBusVme};
    // A file sample is 100 ms of the bus clock: 15000 ps on PCI and PCI-X, 10000 on VME.
    const std::uint64_t clocksPerTenth[3] = {100000000000ull / 15000, 100000000000ull / 15000,
                                             100000000000ull / 10000};
    for (int bus = 0; bus < 3; ++bus)
        for (int kind = 0; kind < simdata::ChartKindCount(bus); ++kind) {
            SCOPED_TRACE(testing::Message() << "bus " << bus << " kind " << kind);
            const simdata::ChartScript chart = simdata::BuildChartScript(bus, kind, 64);
            ASSERT_EQ(chart.samples.size(), 64u);
            std::set<std::uint64_t> busyValues, efficiencies;
            for (std::size_t j = 0; j < chart.samples.size(); ++j) {
                SCOPED_TRACE(j);
                ExpectConsistentSample(busTypes[bus], chart.samples[j], clocksPerTenth[bus], busyValues, efficiencies);
            }
            // A live chart's legend moves: the load and the efficiency differ from sample to sample.
            EXPECT_GT(busyValues.size(), 48u);
            EXPECT_GT(efficiencies.size(), 16u);
        }
}

// Every sample period the statistics options offer: the board adds up as
// many file samples in a row as the period's clocks hold (the clocks the
// program sends for it: period x 10^9 / clock period in ps), each counter
// held at 0xFFFFFFFF, and sample j of the run is the sum from file sample
// j x that many on (the file's count taken round). Each such sample is
// consistent with the clocks the program sent, and the samples move.
TEST(GeneratedChartCounts, EverySamplePeriodGivesConsistentSamples)
{
    qbtest::RegisterBusModels();
    const int busTypes[3] = {CModelDefinition::kBusPci, CModelDefinition::kBusPcix, CModelDefinition::kBusVme};
    const std::uint64_t clockPs[3] = {15000, 15000, 10000};
    const std::uint64_t periods[] = {100,  200,  300,  400,  500,  600,  700,  800,  900,  1000, 2000,
                                     3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000, 20000, 30000};
    for (int bus = 0; bus < 3; ++bus)
        for (int kind = 0; kind < simdata::ChartKindCount(bus); ++kind) {
            const simdata::ChartScript chart = simdata::BuildChartScript(bus, kind, simdata::kParallelChartSamples);
            const std::size_t m = chart.samples.size();
            const std::uint64_t tenth = chart.samples[0][1];
            for (const std::uint64_t period : periods) {
                SCOPED_TRACE(testing::Message() << "bus " << bus << " kind " << kind << " period " << period);
                const std::uint64_t clocks = period * 1000000000ull / clockPs[bus];
                ASSERT_LT(clocks, 1ull << 32);
                const std::uint64_t step = clocks / tenth;
                EXPECT_EQ(step, period / 100);
                std::set<std::uint64_t> busyValues, efficiencies;
                for (std::uint64_t j = 0; j < 8; ++j) {
                    SCOPED_TRACE(j);
                    std::vector<std::uint64_t> sum(chart.counters, 0);
                    for (std::uint64_t i = 0; i < step; ++i)
                        for (std::size_t k = 0; k < sum.size(); ++k)
                            sum[k] += chart.samples[(j * step + i) % m][k] & 0xFFFFFFFFu;
                    for (std::uint64_t& v : sum)
                        v = std::min<std::uint64_t>(v, 0xFFFFFFFFu);
                    sum[1] = clocks;   // the word the board sends: the program's clocks
                    ExpectConsistentSample(busTypes[bus], sum, clocks, busyValues, efficiencies);
                }
                EXPECT_GE(busyValues.size(), 7u);
            }
        }
}

} // namespace
