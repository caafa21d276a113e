// The statistics chart control's renders read from their pixels, for every
// chart type and display mode the render hashes cover, independent of that
// table: over the chart, the title in ink at the top and the legend column
// with a box in each data set's colour, set 1 at the top, in the palette's
// order written out here by hand, each box followed by its text. The chart
// itself is read in the scene tests; what the legend's text and the chart
// look like at each size and angle stays guarded by the hashes only.
#include "chart/ui/CStatisticsChartCtrl.h"
#include "chart/ui/bf_QtDisplay.h"
#include "support/PinnedFont.h"
#include "tools/chartscenes/ChartScenes.h"
#include "SceneImage.h"

#include <QImage>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace charttest;

constexpr QRgb kPalette[16] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x800000, 0x000080,
                               0x008000, 0xFF8000, 0x0080FF, 0x8000FF, 0xA4C8F0, 0x808080, 0xFFFF64, 0xC0DCC0};

class ChartControlPixels : public testing::TestWithParam<ChartPair> {};

TEST_P(ChartControlPixels, TitleAndALegendBoxInEachSetsColourInOrder)
{
    ASSERT_TRUE(bf_QtDisplay::LoadFonts());
    const qbtest::PinnedFont font(9);
    ASSERT_TRUE(font.Loaded());
    const ChartPair pair = GetParam();
    for (const QSize size : {QSize(640, 480), QSize(1024, 576)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        CStatisticsChartCtrl c;
        c.CreateChartView(pair.chartType, pair.displayMode, 1);
        for (int set = 1; set <= 16; ++set)
            for (int v = 0; v < 20; ++v)
                c.AddValue(set, 5.0 + (set * 7 + v * 3) % 40);
        c.SetTitle("Transfer Rate");
        for (int set = 1; set <= 16; ++set) {
            c.AddLegendLine("Element " + std::to_string(set) + " (12.5)");
            c.AddLegendDetail("L:1.0, A:12.5, H:40.0");
        }
        const QImage image = c.Render(size);
        ASSERT_EQ(image.size(), size);

        // Set 1's box: the highest red square in the right half.
        Component first;
        for (const Component& r : ComponentsOf(image, kPalette[0], 25))
            if (r.box.left > size.width() / 2 && std::abs(r.box.Width() - r.box.Height()) <= 1 &&
                (first.pixels == 0 || r.box.top < first.box.top))
                first = r;
        ASSERT_GT(first.pixels, 0) << "no legend box of set 1";
        // Down the boxes' middle: a box of each colour in order, evenly spaced.
        const int x = static_cast<int>(first.box.CentreX());
        std::vector<PixelRun> boxes;
        // (The chart may run on under the legend: a box is a run at least of
        // the first box's height whose colour also spans its width; where the
        // chart's colour behind it is the box's own, the run is longer.)
        auto spans = [&](const PixelRun& r) {
            const int y = (r.from + r.to) / 2;
            for (int xx = first.box.left; xx <= first.box.right; ++xx)
                if (At(image, xx, y) != r.colour)
                    return false;
            return true;
        };
        for (const PixelRun& r : RunsDown(image, x, first.box.top))
            if (r.Length() >= first.box.Height() - 1 && r.colour != 0xFFFFFF && r.colour != 0x000000 &&
                spans(r))
                boxes.push_back(r);
        ASSERT_GE(boxes.size(), 16u);
        for (int set = 0; set < 16; ++set) {
            EXPECT_EQ(boxes[set].colour, kPalette[set]) << "box of set " << set + 1;
            const auto exact = [&](int k) { return std::abs(boxes[k].Length() - first.box.Height()) <= 1; };
            if (set >= 2 && exact(set) && exact(set - 1) && exact(1))
                EXPECT_NEAR(boxes[set].from - boxes[set - 1].from, boxes[1].from - boxes[0].from, 1) << set + 1;
            // The legend line's text to the right of its box.
            int ink = 0;
            for (int y = boxes[set].from; y <= boxes[set].to; ++y)
                for (int xx = first.box.right + 2; xx < std::min(size.width(), first.box.right + 60); ++xx)
                    ink += qGray(At(image, xx, y)) < 100 ? 1 : 0;
            EXPECT_GT(ink, 10) << "text of set " << set + 1;
        }
        // The title: a line of ink at the top, left of the legend.
        Box title;
        for (int y = 0; y < first.box.top + 4; ++y)
            for (int xx = 0; xx < first.box.left - 4; ++xx)
                if (qGray(At(image, xx, y)) < 100)
                    title.Add(xx, y);
        ASSERT_FALSE(title.Empty()) << "no title";
        EXPECT_GT(title.Width(), 40);
        EXPECT_LT(title.Height(), 20);
    }
}

INSTANTIATE_TEST_SUITE_P(Pairs, ChartControlPixels, testing::ValuesIn(ChartPairs()),
                         [](const testing::TestParamInfo<ChartPair>& info) { return info.param.name; });

} // namespace
