// The statistics chart control's renders of the 18 chart type and display
// mode pairs at four sizes and eight view angles, each painted twice, against
// the table of their pixel hashes (tests/chart/golden/ctrl_render_hashes.txt,
// written by the control before it kept anything from one paint to the
// next). Every paint, the first after a turn or a new size as the second of
// the same chart, must come out as that table says; the table guards
// against change, the repaint tests compare with a fresh control.
#include "chart/ui/CStatisticsChartCtrl.h"
#include "chart/ui/bf_QtDisplay.h"
#include "support/PinnedFont.h"
#include "tools/chartscenes/ChartScenes.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>

namespace {

// FNV-1a over the pixels, row by row (the padding left out), and the size.
std::uint64_t PixelHash(const QImage& image)
{
    std::uint64_t h = 1469598103934665603ULL;
    auto add = [&h](std::uint8_t b) {
        h ^= b;
        h *= 1099511628211ULL;
    };
    for (int v : {image.width(), image.height()})
        for (int k = 0; k < 4; ++k)
            add(static_cast<std::uint8_t>(v >> (8 * k)));
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        for (int x = 0; x < image.width() * 4; ++x)
            add(row[x]);
    }
    return h;
}

void Fill(CStatisticsChartCtrl& c, int type, int mode)
{
    c.CreateChartView(type, mode, 1);
    for (int set = 1; set <= 16; ++set)
        for (int v = 0; v < 20; ++v)
            c.AddValue(set, 5.0 + (set * 7 + v * 3) % 40);
    c.SetTitle("Transfer Rate");
    for (int set = 1; set <= 16; ++set) {
        c.AddLegendLine("Element " + std::to_string(set) + " (12.5)");
        c.AddLegendDetail("L:1.0, A:12.5, H:40.0");
    }
}

std::map<std::string, std::string> ReadTable(const std::string& path)
{
    std::map<std::string, std::string> table;
    std::ifstream in(path);
    std::string key, hash;
    while (in >> key >> hash)
        table[key] = hash;
    return table;
}

class ChartRenderHashes : public testing::TestWithParam<ChartPair> {};

TEST_P(ChartRenderHashes, EveryRenderIsThatOfTheTable)
{
    ASSERT_TRUE(bf_QtDisplay::LoadFonts());
    // The title and the legend are drawn in the application's font: the
    // table's, DejaVu Sans of 9 points, whatever the machine's default.
    const qbtest::PinnedFont font(9);
    ASSERT_TRUE(font.Loaded());
    const std::map<std::string, std::string> table =
        ReadTable(std::string(QB_TEST_SOURCE_DIR) + "/tests/chart/golden/ctrl_render_hashes.txt");
    const QSize sizes[4] = {{160, 120}, {400, 300}, {640, 480}, {1024, 576}};
    const double angles[8][2] = {{20, -30}, {0, 0}, {90, -90}, {45, -45}, {10, -80}, {75, -5}, {33, -60}, {20, -30}};
    std::map<std::string, std::string> got;
    const ChartPair pair = GetParam();
    {
        for (const QSize& size : sizes) {
            CStatisticsChartCtrl c;
            Fill(c, pair.chartType, pair.displayMode);
            for (int a = 0; a < 8; ++a) {
                c.SetViewAngles(angles[a][0], angles[a][1]);
                const std::uint64_t first = PixelHash(c.Render(size));
                const std::uint64_t again = PixelHash(c.Render(size));
                char key[96], hash[24];
                std::snprintf(key, sizeof key, "%s/%dx%d/%d", pair.name.c_str(), size.width(), size.height(), a);
                std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(first));
                got[key] = hash;
                EXPECT_EQ(first, again) << key << ": painted again";
            }
        }
    }
    ASSERT_EQ(table.size(), 18u * 4 * 8) << "the table of hashes";
    int wrong = 0;
    for (const auto& [key, hash] : got) {
        const auto it = table.find(key);
        ASSERT_NE(it, table.end()) << key;
        wrong += it->second != hash ? 1 : 0;
        EXPECT_EQ(it->second, hash) << key;
    }
    EXPECT_EQ(wrong, 0) << "renders unlike the table";
}

INSTANTIATE_TEST_SUITE_P(Pairs, ChartRenderHashes, testing::ValuesIn(ChartPairs()),
                         [](const testing::TestParamInfo<ChartPair>& info) { return info.param.name; });

} // namespace
