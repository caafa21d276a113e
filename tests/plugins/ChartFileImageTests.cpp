// The generator's statistics chart files are chart files of the program:
// they load through its reader with the generator's samples, and the 25x
// board finds the sample count and the samples where it reads them.
#include "AnalyzerTestSupport.h"

#include "chart/doc/ChartFileError.h"
#include "chart/doc/StatisticsChartFile.h"
#include "model/CModelDefinition.h"
#include "platform/Archive.h"
#include "plugins/simulator/StatisticsHW.h"
#include "tools/simdata/PcieTraffic.h"
#include "tools/simdata/SimDataFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Wraps the bytes in a memory stream and a loading archive and runs the program's own reader over
// them. A ChartFileError passes through to the caller, so both tests catch it and report its text.
chartdoc::ChartFileContents Loaded(const std::vector<std::uint8_t>& bytes)
{
    plat::MemoryStream in(bytes);
    plat::Archive ar(in, plat::Archive::Mode::Load);
    return chartdoc::LoadChartFile(ar);
}

// The copy through memcpy allows odd positions; 698, for one, is not a multiple of 4. The bytes
// are taken in host order, so the value is little-endian on a little-endian host. Nothing is
// range-checked here: the caller must know that four bytes follow the position.
std::uint32_t Le32At(const std::vector<std::uint8_t>& b, std::size_t at)
{
    std::uint32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

TEST(GeneratedChartFiles, ParallelBusChartsAreVersionOneTwoWithTheSamplesAtTheBoardsOffset)
{
    struct Case {
        int busMode;
        int modelBus;
        std::uint32_t views;
        std::uint32_t countAt;   // where the 25x board reads the sample count
    };
    // The VME chart has one view more, and that moves its sample count by 92 bytes, from 698 to
    // 790. The PCI Express test below uses the same 92 bytes per view.
    const Case cases[] = {{simdata::kPci, CModelDefinition::kBusPci, 7, 698},
                          {simdata::kPcix, CModelDefinition::kBusPcix, 7, 698},
                          {simdata::kVme, CModelDefinition::kBusVme, 8, 790}};
    const std::string folder = simtest::MakeDataFolder();
    for (const Case& c : cases)
        for (int kind = 0; kind < simdata::ChartKindCount(c.busMode); ++kind) {
            SCOPED_TRACE(testing::Message() << "bus " << c.busMode << " kind " << kind);
            // Five samples are asked for; the count at the board's offset and the wrap of the
            // ticks below both rest on this number.
            const simdata::ChartScript chart = simdata::BuildChartScript(c.busMode, kind, 5);
            const std::vector<std::uint8_t> image = simdata::ChartFileImage(c.busMode, chart);
            // The samples start right behind the 4-byte count, so the data offset is 702 for PCI
            // and PCI-X and 794 for VME.
            ASSERT_EQ(simdata::ChartDataOffset(c.busMode), c.countAt + 4);
            // A counter takes 8 bytes per sample. The size is asserted before the raw reads below,
            // because Le32At would otherwise run past the end of a short image.
            ASSERT_GT(image.size(), c.countAt + 4 + 5 * chart.counters * 8);
            // The program's reader takes the file whole.
            chartdoc::ChartFileContents loaded;
            try {
                loaded = Loaded(image);
            } catch (const chartdoc::ChartFileError& e) {
                FAIL() << e.what();
            }
            EXPECT_EQ(loaded.major, 1u);
            EXPECT_EQ(loaded.minor, 2u);
            ASSERT_EQ(loaded.views.size(), c.views);
            for (std::uint32_t j = 0; j < c.views; ++j) {
                EXPECT_GE(loaded.views[j].chartIndex, 0) << j;
                // The types count up from 1 with the view: view 0 has type 1 and view 7 has type
                // 8, so the modulo does not wrap with seven or eight views.
                EXPECT_EQ(loaded.views[j].eChartType, static_cast<std::int32_t>(1 + j % 9)) << j;
            }
            EXPECT_EQ(loaded.setup.GetBusType(), c.modelBus);
            EXPECT_EQ(loaded.subSetup, kind);
            EXPECT_EQ(loaded.counterCount, chart.counters);
            EXPECT_EQ(loaded.samples, chart.samples);
            // Where the board reads: the sample count, the counter count
            // just before it, and sample 0 at the data offset.
            EXPECT_EQ(Le32At(image, c.countAt - 4), chart.counters);
            EXPECT_EQ(Le32At(image, c.countAt), 5u);
            // Compares the low 32 bits of the 8-byte slots of sample 0. Counter 2 of a PCI chart,
            // for example, is at 698 + 4 + 16 = 718.
            for (std::uint32_t k = 0; k < chart.counters; ++k)
                ASSERT_EQ(Le32At(image, c.countAt + 4 + 8 * k), static_cast<std::uint32_t>(chart.samples[0][k])) << k;
            // And the board's own reader replays them.
            simtest::WriteBytes(folder, simdata::ChartFileName(c.busMode, kind), image);
            sim::CStatisticsHW hw;
            ASSERT_TRUE(hw.OpenChart(folder, static_cast<std::uint32_t>(c.busMode), static_cast<std::uint32_t>(kind)));
            EXPECT_EQ(hw.SampleCount(), 5u);
            // Ticks beyond the last sample start over: with five samples, tick 4 is the last one
            // and tick 6 replays sample 1.
            for (std::uint32_t tick : {0u, 4u, 6u}) {
                ASSERT_TRUE(hw.ReadSample(tick, chart.counters));
                for (std::uint32_t k = 0; k < chart.counters; ++k)
                    ASSERT_EQ(hw.Counter(static_cast<int>(k)), static_cast<std::uint32_t>(chart.samples[tick % 5][k]))
                        << "tick " << tick << " counter " << k;
            }
        }
}

TEST(GeneratedChartFiles, ThePciExpressChartIsVersionOneThreeWithItsMarkers)
{
    simdata::PcieTrafficOptions o;
    o.packets = 400;
    const simdata::ChartScript chart = simdata::BuildPcieChartScript(simdata::BuildPcieTrace(o), 4);
    const std::vector<std::uint8_t> image = simdata::PcieChartFileImage(chart);
    chartdoc::ChartFileContents loaded;
    try {
        loaded = Loaded(image);
    } catch (const chartdoc::ChartFileError& e) {
        FAIL() << e.what();
    }
    EXPECT_EQ(loaded.major, 1u);
    EXPECT_EQ(loaded.minor, 3u);
    EXPECT_EQ(loaded.views.size(), simdata::kPcieChartViews);
    EXPECT_EQ(loaded.setup.GetBusType(), CModelDefinition::kBusPcie);
    EXPECT_EQ(loaded.counterCount, simdata::kPcieChartCounters);
    EXPECT_EQ(loaded.samples, chart.samples);
    // The start text as the 27x board searches it: once, with its length
    // byte, followed by the counter count and the sample count.
    const std::string start = "STATISTICS CHART DATA START";
    const auto at = std::search(image.begin(), image.end(), start.begin(), start.end());
    // The position below is computed from this iterator, so the test must stop here if the text is
    // not found.
    ASSERT_NE(at, image.end());
    const auto p = static_cast<std::size_t>(at - image.begin());
    // The fixed parts before the views take 1 + 29 + 12 bytes, the views 92 bytes apiece, and 8
    // more bytes follow. The last 1 is the length byte, which puts p on the first letter.
    EXPECT_EQ(p, 1 + 29 + 12 + simdata::kPcieChartViews * 92 + 8 + 1);
    // The length byte holds 27, the number of characters in the start text.
    EXPECT_EQ(image[p - 1], 27);
    // The second search begins one byte after the first hit. Another copy of the text further on
    // would make the place of the counts ambiguous.
    EXPECT_EQ(std::search(at + 1, image.end(), start.begin(), start.end()), image.end());
    // The text is 27 bytes long, so the counter count is at p + 27, the sample count at p + 31 and
    // the first sample at p + 35.
    EXPECT_EQ(Le32At(image, p + 27), 84u);
    EXPECT_EQ(Le32At(image, p + 31), 4u);
    // Sample 1 begins after 84 counters of 8 bytes, so its counter 13 is 8 * 97 = 776 bytes into
    // the sample data. This catches a wrong sample stride, which a look at sample 0 would miss.
    EXPECT_EQ(Le32At(image, p + 35 + 8 * (84 + 13)), static_cast<std::uint32_t>(chart.samples[1][13]));
}

} // namespace
