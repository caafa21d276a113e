// Repaints of the statistics chart control against fresh controls, pixel by
// pixel, for each of the 18 chart type and display mode pairs: a second
// paint of the same chart, a paint after new data and a new legend, after a
// new width, drawn on a painter of another font (a printer page), after
// changes small and large with the last image let go (painted again only
// where the chart changed). Whatever the control or the chart keeps from
// one paint to the next must not show in the next one.
#include "chart/cf_ChartData.h"
#include "chart/cf_DataPoint.h"
#include "chart/cf_DataSet.h"
#include "chart/cf_DrawAttr.h"
#include "chart/ui/CStatisticsChartCtrl.h"
#include "chart/ui/bf_QtDisplay.h"
#include "tools/chartscenes/ChartScenes.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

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

// A chart as a list of values per set, its fill colours, view angles and
// title, made into a control from scratch.
struct Model {
    std::vector<std::vector<double>> values;
    std::vector<bf_Color> fills, lines;   // 0: the set's own
    double angleX = 0, angleY = 0;
    bool turned = false;
    std::string title = "Element Rate";

    void Make(CStatisticsChartCtrl& c, const ChartPair& pair) const
    {
        c.CreateChartView(pair.chartType, pair.displayMode, 1);
        Refill(c);
        if (turned)
            c.SetViewAngles(angleX, angleY);
        c.SetTitle(title);
        for (std::size_t set = 0; set < values.size(); ++set) {
            c.AddLegendLine("Element " + std::to_string(set + 1) + " (12.5)");
            c.AddLegendDetail("L:1.0, A:12.5, H:40.0");
        }
    }
    // The values and colours, as a statistics window fills its chart.
    void Refill(CStatisticsChartCtrl& c) const
    {
        c.ClearData(1);
        for (std::size_t set = 0; set < values.size(); ++set)
            for (double v : values[set])
                c.AddValue(static_cast<int>(set) + 1, v);
        for (std::size_t set = 0; set < fills.size(); ++set)
            if (fills[set] != 0)
                c.GetDataSetAttributes(static_cast<int>(set) + 1)->SetFillColor(fills[set]);
        for (std::size_t set = 0; set < lines.size(); ++set)
            if (lines[set] != 0)
                c.GetDataSetAttributes(static_cast<int>(set) + 1)->SetLineColor(lines[set]);
    }
};

// Every render of a chart changed a little (one value up or down, moved
// within the range or out of it, a new sample, a fill or line colour, the
// angles, the title), its last image let go, against a fresh control's render of the
// same chart. Where only a part of the chart changed, only that part is
// painted again; elsewhere the last image stays.
TEST_P(ChartRepaint, AChangedRepaintIsThatOfAFreshControl)
{
    ASSERT_TRUE(bf_QtDisplay::LoadFonts());
    const ChartPair pair = GetParam();
    const QSize size(640, 480);
    Model model;
    model.values.assign(8, {});
    model.fills.assign(8, 0);
    model.lines.assign(8, 0);
    for (int set = 0; set < 8; ++set)
        for (int v = 0; v < 12; ++v)
            model.values[static_cast<std::size_t>(set)].push_back(5.0 + ((set + 1) * 7 + v * 3) % 40);
    CStatisticsChartCtrl c;
    model.Make(c, pair);
    QImage image = c.Render(size);
    std::mt19937 random(static_cast<unsigned>(pair.chartType * 10 + pair.displayMode));
    int partial = 0;
    for (int step = 0; step < 40; ++step) {
        const int kind = static_cast<int>(random() % 21);
        const std::size_t set = random() % model.values.size();
        std::vector<double>& values = model.values[set];
        const std::size_t at = random() % values.size();
        const int point = static_cast<int>(at) + 1;
        std::string what;
        if (kind < 12 && values[at] > 5 && values[at] < 44) {
            // Written into the data point, as the chart's frames are timed
            // (within the range: the chart is not told).
            const double by = random() % 2 ? 1 : -1;
            values[at] += by;
            c.GetChartData()->FindDataSet(static_cast<int>(set) + 1)->GetPoint(point)->y += by;
            what = "a value moved by one";
        } else if (kind < 15) {
            values[at] = 5.0 + static_cast<double>(random() % 40);
            model.Refill(c);
            what = "a value moved within the range";
        } else if (kind == 15) {
            values[at] = 90;
            model.Refill(c);
            what = "a value out of the range";        } else if (kind == 16) {
            values.push_back(20);
            c.AddValue(static_cast<int>(set) + 1, 20);
            what = "a new sample";
        } else if (kind == 17) {
            model.fills[set] = BF_RGB(random() % 256, random() % 256, random() % 256) | 1;
            c.GetDataSetAttributes(static_cast<int>(set) + 1)->SetFillColor(model.fills[set]);
            what = "a fill colour";
        } else if (kind == 18) {
            model.turned = true;
            model.angleX = 10 + static_cast<double>(random() % 60);
            model.angleY = -10 - static_cast<double>(random() % 60);
            c.SetViewAngles(model.angleX, model.angleY);
            what = "the view angles";
        } else if (kind == 19) {
            // (The legend's boxes show the fill colours, not the lines'.)
            model.lines[set] = BF_RGB(random() % 256, random() % 256, random() % 256) | 1;
            c.GetDataSetAttributes(static_cast<int>(set) + 1)->SetLineColor(model.lines[set]);
            what = "a line colour";
        } else {
            model.title = "Rate " + std::to_string(step);
            c.SetTitle(model.title);
            what = "the title";
        }
        SCOPED_TRACE(testing::Message() << "step " << step << ": " << what << " (set " << set + 1 << ", point "
                                        << point << ")");
        image = QImage();   // let go, as the paint event does
        image = c.Render(size);
        const QRect box = c.GetLastPaintedBox();
        if (box != image.rect())
            ++partial;
        CStatisticsChartCtrl fresh;
        model.Make(fresh, pair);
        // Where the pixels differ, and whether they lie in the box painted.
        const QImage want = fresh.Render(size);
        QRect differ;
        int inside = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                if (image.pixel(x, y) != want.pixel(x, y)) {
                    differ |= QRect(x, y, 1, 1);
                    inside += box.contains(x, y) ? 1 : 0;
                }
        ASSERT_TRUE(differ.isNull()) << "painted " << box.x() << "," << box.y() << " " << box.width() << "x"
                                     << box.height() << "; differ in " << differ.x() << "," << differ.y() << " "
                                     << differ.width() << "x" << differ.height() << ", " << inside
                                     << " pixels in the box";
    }
    // The columns and bars change in part with each value.
    if (pair.name == "preview_column3d" || pair.name == "preview_bar3d" || pair.name == "preview_stack3d" ||
        pair.name == "preview_column2d") {
        EXPECT_GE(partial, 10);
    }
    RecordProperty("PartialRepaints", partial);
}

// One value in the front row of a 3-D column chart moved (9 to 19): only the box around its column is
// painted again, and the rest of the last image, where something else was
// put, is left as it was.
TEST(ChartPartialRepaint, OnlyTheChangedColumnIsPaintedAgain)
{
    ASSERT_TRUE(bf_QtDisplay::LoadFonts());
    const QSize size(1920, 1080);
    CStatisticsChartCtrl c;
    c.CreateChartView(3, 2, 1);
    Fill(c, {5, 16, "Element"});
    QImage image = c.Render(size);
    const QImage before = image.copy();
    image = QImage();
    c.GetChartData()->FindDataSet(16)->GetPoint(5)->y += 10;
    image = c.Render(size);
    const QRect box = c.GetLastPaintedBox();
    ASSERT_FALSE(box.isEmpty());
    EXPECT_LT(1LL * box.width() * box.height(), 1LL * size.width() * size.height() / 20);
    CStatisticsChartCtrl fresh;
    fresh.CreateChartView(3, 2, 1);
    Fill(fresh, {5, 16, "Element"});
    fresh.GetChartData()->FindDataSet(16)->GetPoint(5)->y += 10;
    const QImage expected = fresh.Render(size);
    EXPECT_EQ(Differences(image, expected), 0);
    // The pixels that differ from the last frame all lie in the box.
    int outside = 0, inside = 0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            if (before.pixel(x, y) != expected.pixel(x, y))
                ++(box.contains(x, y) ? inside : outside);
    EXPECT_GT(inside, 0);
    EXPECT_EQ(outside, 0);
    // Nothing changed: nothing painted, the same image.
    const uchar* bits = image.constBits();
    image = QImage();
    image = c.Render(size);
    EXPECT_TRUE(c.GetLastPaintedBox().isEmpty());
    EXPECT_EQ(image.constBits(), bits);
}

INSTANTIATE_TEST_SUITE_P(Pairs, ChartRepaint, testing::ValuesIn(ChartPairs()),
                         [](const testing::TestParamInfo<ChartPair>& info) { return info.param.name; });

} // namespace
