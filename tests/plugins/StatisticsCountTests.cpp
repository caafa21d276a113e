// The counters per statistics sample agree between the bus models (what
// the program parses), the 25x simulator (what it sends) and the data
// generator (what its chart files hold).
#include "model/CModelDefinition.h"
#include "plugins/simulator/StatisticsHW.h"
#include "support/BusModels.h"
#include "tools/simdata/SimDataFiles.h"

#include <gtest/gtest.h>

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
