// Repaints of the statistics chart control against fresh controls, pixel by
// pixel, for each of the 18 chart type and display mode pairs: a second
// paint of the same chart, a paint after new data and a new legend, after a
// new width, drawn on a painter of another font (a printer page). Whatever the control or the chart keeps
// from one paint to the next must not show in the next one.
#include "chart/ui/CStatisticsChartCtrl.h"
#include "chart/ui/bf_QtDisplay.h"
#include "tools/chartscenes/ChartScenes.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <string>

namespace {

struct Content {
    double base;       // the values' offset
    int sets;
    std::string name;  // the legend's names
};

void Fill(CStatisticsChartCtrl& c, const Content& content)
{
    for (int set = 1; set <= content.sets; ++set)
        for (int v = 0; v < 20; ++v)
            c.AddValue(set, content.base + (set * 7 + v * 3) % 40);
    c.SetTitle(content.name + " Rate");
    for (int set = 1; set <= content.sets; ++set) {
        c.AddLegendLine(content.name + " " + std::to_string(set) + " (" + std::to_string(set * 3) + ".5)");
        c.AddLegendDetail("L:1.0, A:" + std::to_string(set) + ".5, H:40.0");
    }
}

// The control drawn on a painter of its own font, as on a printer page.
QImage DrawnWith(CStatisticsChartCtrl& c, const QFont& font, const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    QPainter painter(&image);
    painter.setFont(font);
    c.DrawOn(painter, image.rect(), 96);
    return image;
}

QImage Fresh(const ChartPair& pair, const Content& content, const QSize& size, const QFont* font = nullptr)
{
    CStatisticsChartCtrl c;
    c.CreateChartView(pair.chartType, pair.displayMode, 1);
    Fill(c, content);
    return font ? DrawnWith(c, *font, size) : c.Render(size);
}

int Differences(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return n;
}

class ChartRepaint : public testing::TestWithParam<ChartPair> {};

TEST_P(ChartRepaint, EveryRepaintIsThatOfAFreshControl)
{
    ASSERT_TRUE(bf_QtDisplay::LoadFonts());
    const ChartPair pair = GetParam();
    const Content first{5, 16, "Element"}, second{11, 9, "Counter with a longer name"};
    const QSize size(800, 600), narrower(640, 600);

    CStatisticsChartCtrl c;
    c.CreateChartView(pair.chartType, pair.displayMode, 1);
    Fill(c, first);
    const QImage once = c.Render(size);
    EXPECT_EQ(Differences(c.Render(size), once), 0) << "the same chart painted again";
    EXPECT_EQ(Differences(once, Fresh(pair, first, size)), 0) << "the first paint";

    c.ClearData(1);
    c.ClearLegend();
    Fill(c, second);
    const QImage expected = Fresh(pair, second, size);
    EXPECT_EQ(Differences(c.Render(size), expected), 0) << "new data and legend";
    EXPECT_EQ(Differences(c.Render(size), expected), 0) << "new data and legend, painted again";

    EXPECT_EQ(Differences(c.Render(narrower), Fresh(pair, second, narrower)), 0) << "a new width";

    QFont font;
    font.setPixelSize(19);
    EXPECT_EQ(Differences(DrawnWith(c, font, size), Fresh(pair, second, size, &font)), 0) << "another font";
}

INSTANTIATE_TEST_SUITE_P(Pairs, ChartRepaint, testing::ValuesIn(ChartPairs()),
                         [](const testing::TestParamInfo<ChartPair>& info) { return info.param.name; });

} // namespace
