// The counters per statistics sample agree between the bus models (what
// the program parses), the 25x simulator (what it sends) and the data
// generator (what its chart files hold).
#include "model/CModelDefinition.h"
#include "statistics/CStatisticsCounterDefinition.h"
#include "plugins/simulator/StatisticsHW.h"
#include "support/BusModels.h"
#include "tools/simdata/SimDataFiles.h"

#include <gtest/gtest.h>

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

TEST(GeneratedChartCounts, PartsNeverExceedTheirWholesAndTheCountsMove)
{
    qbtest::RegisterBusModels();
    const int busTypes[3] = {CModelDefinition::kBusPci, CModelDefinition::kBusPcix, CModelDefinition::kBusVme};
    const std::uint64_t clocksPerSecond[3] = {1000000000000ull / 15000, 1000000000000ull / 15000,
                                              1000000000000ull / 10000};
    for (int bus = 0; bus < 3; ++bus)
        for (int kind = 0; kind < simdata::ChartKindCount(bus); ++kind) {
            SCOPED_TRACE(testing::Message() << "bus " << bus << " kind " << kind);
            const simdata::ChartScript chart = simdata::BuildChartScript(bus, kind, 64);
            ASSERT_EQ(chart.samples.size(), 64u);
            std::set<std::uint64_t> busyValues, efficiencies;
            for (std::size_t j = 0; j < chart.samples.size(); ++j) {
                SCOPED_TRACE(j);
                const ChartCounts c(busTypes[bus], chart.samples[j]);
                for (std::uint64_t v : chart.samples[j])
                    ASSERT_LT(v, 1ull << 32);   // the board sends 32-bit counters
                const std::uint64_t total = c("Total");
                EXPECT_EQ(total, clocksPerSecond[bus]);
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
                    EXPECT_EQ(bytes, data * (bus == 0 ? 4 : 8));   // 32-bit PCI, 64-bit PCI-X data phases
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
                    EXPECT_EQ(c.Sum({"BusXferRate2ESST", "BusXferRate2EVME", "BusXferRateMBLT", "BusXferRateBLT",
                                     "BusXferRateSCT"}),
                              c.Sum({"BusXferRateBL0", "BusXferRateBL1", "BusXferRateBL2", "BusXferRateBL3",
                                     "BusXferRateBLUnknown"}));
                    for (int r = 0; r < 4; ++r)
                        EXPECT_LE(c("BusRequest" + std::to_string(r)), transfers);
                }
            }
            // A live chart's legend moves: the load and the efficiency differ from sample to sample.
            EXPECT_GT(busyValues.size(), 48u);
            EXPECT_GT(efficiencies.size(), 16u);
        }
}

} // namespace
