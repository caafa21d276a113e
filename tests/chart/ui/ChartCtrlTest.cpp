// The chart control windows on Qt's offscreen platform: painting through
// an image of at least 1 x 1, the axis numbers, the overlay title and
// legend, turning a 3-D chart with the mouse, the one error box of a
// failing paint and the print scale.
#include "chart/cf_ChartData.h"
#include "chart/cf_ChartView.h"
#include "chart/cf_DataPoint.h"
#include "chart/cf_DrawAttr.h"
#include "chart/ui/CChartCtrl.h"
#include "chart/ui/CStatisticsChartCtrl.h"
#include "chart/ui/bf_QtDisplay.h"
#include "platform/Log.h"
#include "uikit/MessageBox.h"

#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <vector>

namespace {

void Fill(CChartCtrl& c, int type, int mode)
{
    c.CreateChartView(type, mode, 1);
    for (int set = 1; set <= 2; ++set)
        for (int i = 0; i < 5; ++i)
            c.AddValue(set, 10.0 * set + i);
}

// The 2-D column chart as the plain control draws it: no title, no legend.
QImage PlainChart(const QSize& size)
{
    CChartCtrl plain;
    Fill(plain, 3, 1);
    return plain.Render(size);
}

int DifferentPixels(const QImage& a, const QImage& b, const QRect& area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                ++n;
    return n;
}

class ChartCtrl : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bf_QtDisplay::LoadFonts());
        uikit::SetMessageBoxResponder([this](const uikit::MessageBoxRequest& r) {
            boxes.push_back(r);
            return uikit::IDOK;
        });
    }
    void TearDown() override { uikit::SetMessageBoxResponder({}); }
    std::vector<uikit::MessageBoxRequest> boxes;
};

TEST_F(ChartCtrl, ZeroSizePaintsThroughOnePixel)
{
    CChartCtrl c;
    Fill(c, 3, 2);
    const QImage none = c.Render(QSize(0, 0));
    EXPECT_EQ(none.size(), QSize(1, 1));
    EXPECT_EQ(c.Render(QSize(0, 40)).size(), QSize(1, 40));
    c.resize(0, 0);
    c.show();
    QApplication::processEvents();
    c.repaint();
    EXPECT_EQ(c.GetFailureCount(), 0);
    EXPECT_TRUE(boxes.empty());
    // At a usual size the chart draws something.
    const QImage chart = c.Render(QSize(300, 200));
    QImage blank(300, 200, QImage::Format_RGB32);
    blank.fill(c.GetBackgroundColor());
    EXPECT_GT(DifferentPixels(chart, blank, chart.rect()), 500);
}

TEST_F(ChartCtrl, AxisNumbersOutsideOneToSevenMeanAxisTwo)
{
    CChartCtrl c;
    Fill(c, 3, 2);
    c.ShowAxis(2, 1);
    ASSERT_TRUE(c.IsAxisShown(2));
    c.ShowAxis(0, 0);
    EXPECT_FALSE(c.IsAxisShown(2));
    c.ShowAxis(8, 1);
    EXPECT_TRUE(c.IsAxisShown(2));
    c.ShowAxis(4, 0);
    EXPECT_FALSE(c.IsAxisShown(4));
    EXPECT_TRUE(c.IsAxisShown(2));
    c.ShowAxis(-3, 2);   // anything but 1 hides
    EXPECT_FALSE(c.IsAxisShown(2));
    EXPECT_EQ(CChartCtrl::AxisNumber(7), 7);
    EXPECT_EQ(CChartCtrl::AxisNumber(8), 2);
}

TEST_F(ChartCtrl, OverlayTitleAndLegend)
{
    CChartCtrl plain;
    CStatisticsChartCtrl over;
    Fill(plain, 3, 1);
    Fill(over, 3, 1);
    const QSize size(400, 300);
    const QImage base = plain.Render(size);
    // No title, no legend: exactly the chart.
    EXPECT_EQ(DifferentPixels(base, over.Render(size), QRect(QPoint(0, 0), size)), 0);
    over.SetTitle("Mine");
    const QImage titled = over.Render(size);
    EXPECT_GT(DifferentPixels(base, titled, QRect(0, 0, 400, 30)), 20);
    EXPECT_EQ(DifferentPixels(base, titled, QRect(0, 40, 400, 260)), 0);
    over.SetTitle("");
    over.AddLegendLine("Reads (12.5)");
    over.AddLegendDetail("L:1.0, A:2.0, H:3.0");
    const QImage legend = over.Render(size);
    EXPECT_EQ(DifferentPixels(base, legend, QRect(0, 0, 400, 30)), 0);
    EXPECT_GT(DifferentPixels(base, legend, QRect(260, 0, 140, 300)), 20);
    // The legend box is in data set 1's colour.
    const auto rows = CStatisticsChartCtrl::LayoutLegend(over.GetLegendLines(), over.GetLegendDetails(),
                                                         QFontMetrics(QFont()), 400);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].colour, 0);
    EXPECT_EQ(rows[1].colour, -1);
    EXPECT_GE(rows[0].box, 400 * 13 / 20);
    over.ClearLegend();
    EXPECT_TRUE(over.GetLegendLines().empty());
}

// In a low window a legend that fits below a title reaching over it keeps
// below it: the rows the title takes hold no legend box or text there.
TEST_F(ChartCtrl, ALongLegendKeepsBelowTheTitle)
{
    CStatisticsChartCtrl over;
    Fill(over, 3, 1);
    const QSize size(400, 140);
    const QImage base = PlainChart(size);
    // A title wide enough to reach over the legend column (from 65 % of the width).
    over.SetTitle("Link Utilization of Both Link Directions");
    const QImage titled = over.Render(size);
    int titleBottom = -1;
    for (int y = 0; y < size.height(); ++y)
        if (DifferentPixels(base, titled, QRect(0, y, size.width(), 1)) > 0)
            titleBottom = y;
    ASSERT_GT(titleBottom, 0);
    ASSERT_LT(titleBottom, 40);
    // Four lines: wherever the column is centred on the height, its first
    // box would reach into the title.
    for (const char* line : {"Reads (12.5)", "Writes (3.5)", "Retries (1.0)", "Aborts (0)"})
        over.AddLegendLine(line);
    const QImage legend = over.Render(size);
    const QRect band(size.width() * 13 / 20, 0, size.width() - size.width() * 13 / 20, titleBottom + 1);
    EXPECT_EQ(DifferentPixels(titled, legend, band), 0);
    EXPECT_GT(DifferentPixels(titled, legend, QRect(band.left(), titleBottom + 1, band.width(), size.height() - titleBottom - 1)),
              20);
}

// A statistics control keeps its last render: after each change below, made
// between two renders of one control, its render must be that of a fresh
// control with the same change, and a render with no change in between
// must be the same image again.
TEST_F(ChartCtrl, AKeptRenderIsNeverOneOfAnOlderChart)
{
    struct Change {
        const char* what;
        std::function<void(CStatisticsChartCtrl&)> make;
    };
    auto setUp = [](CStatisticsChartCtrl& c) {
        Fill(c, 3, 2);
        c.SetTitle("Rate");
        c.AddLegendLine("Reads (12.5)");
        c.AddLegendDetail("L:1.0, A:2.0, H:3.0");
        c.AddLegendLine("Writes (3.5)");
    };
    const std::vector<Change> changes = {
        {"a value written into its data point",
         [](CStatisticsChartCtrl& c) { c.GetChartData()->FindDataSet(2)->GetPoint(3)->y += 1; }},
        {"a new value", [](CStatisticsChartCtrl& c) { c.AddValue(1, 17); }},
        {"a fill colour through the attributes handed out",
         [](CStatisticsChartCtrl& c) { c.GetDataSetAttributes(1)->SetFillColor(BF_RGB(1, 200, 3)); }},
        {"a line colour", [](CStatisticsChartCtrl& c) { c.GetDataSetAttributes(2)->SetLineColor(BF_RGB(250, 0, 0)); }},
        {"the view angles", [](CStatisticsChartCtrl& c) { c.SetViewAngles(40, -50); }},
        {"an axis hidden", [](CStatisticsChartCtrl& c) { c.ShowAxis(2, 0); }},
        {"the title", [](CStatisticsChartCtrl& c) { c.SetTitle("Rates"); }},
        // (No more legend lines than data sets: the legend's boxes ask for
        // their sets' attributes, which makes the sets missing.)
        {"a legend line", [](CStatisticsChartCtrl& c) {
             c.ClearLegend();
             c.AddLegendLine("Reads (1.0)");
             c.AddLegendDetail("L:1.0, A:2.0, H:3.0");
             c.AddLegendLine("Writes (3.5)");
         }},
        {"the legend cleared", [](CStatisticsChartCtrl& c) { c.ClearLegend(); }},
        {"the background", [](CStatisticsChartCtrl& c) { c.SetBackgroundColor(QColor(250, 250, 200)); }},
        {"the text colour", [](CStatisticsChartCtrl& c) {
             QPalette p = c.palette();
             p.setColor(QPalette::Text, QColor(0, 0, 200));
             c.setPalette(p);
         }},
        {"the chart type", [](CStatisticsChartCtrl& c) { c.SetChartType(8); }},
    };
    const QSize size(400, 300);
    CStatisticsChartCtrl kept;
    setUp(kept);
    kept.Render(size);
    std::vector<const Change*> made;
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        change.make(kept);
        made.push_back(&change);
        CStatisticsChartCtrl fresh;
        setUp(fresh);
        for (const Change* c : made)
            c->make(fresh);
        const QImage expected = fresh.Render(size);
        const QImage image = kept.Render(size);
        EXPECT_EQ(DifferentPixels(image, expected, image.rect()), 0);
        EXPECT_EQ(DifferentPixels(kept.Render(size), expected, image.rect()), 0) << "painted again";
    }
    // A new size is painted for that size.
    CStatisticsChartCtrl fresh;
    setUp(fresh);
    for (const Change* c : made)
        c->make(fresh);
    const QImage wider = kept.Render(QSize(420, 300));
    EXPECT_EQ(DifferentPixels(wider, fresh.Render(QSize(420, 300)), wider.rect()), 0);
    EXPECT_EQ(kept.GetFailureCount(), 0);
}

// The image of a render still held by its caller is never painted over by
// the next render of a changed chart; once let go, its pixels are those the
// next changed render paints (no new image of the whole area each frame).
TEST_F(ChartCtrl, AHeldRenderIsNeverPaintedOver)
{
    const QSize size(400, 300);
    CStatisticsChartCtrl c;
    Fill(c, 3, 2);
    cf_DataPoint* point = c.GetChartData()->FindDataSet(1)->GetPoint(1);
    const QImage held = c.Render(size);
    const QImage copy = held.copy();
    point->y += 20;
    QImage next = c.Render(size);
    EXPECT_NE(held.constBits(), next.constBits());
    EXPECT_EQ(DifferentPixels(held, copy, held.rect()), 0);
    EXPECT_GT(DifferentPixels(held, next, held.rect()), 0);
    // Let go: the next changed render paints into the same pixels, and is
    // that of a fresh control.
    const uchar* bits = next.constBits();
    next = QImage();
    point->y -= 20;
    const QImage again = c.Render(size);
    EXPECT_EQ(again.constBits(), bits);
    EXPECT_EQ(DifferentPixels(again, copy, again.rect()), 0);
}

// A chart that draws the same with any background (a pie of no data, its
// axis hidden): a new background is still painted.
TEST_F(ChartCtrl, AKeptRenderHasTheBackgroundOfItsTime)
{
    const QSize size(200, 150);
    CStatisticsChartCtrl c;
    c.CreateChartView(5, 1, 1);
    c.ShowAxis(7, 0);
    c.Render(size);
    c.SetBackgroundColor(QColor(10, 20, 30));
    const QImage image = c.Render(size);
    EXPECT_EQ(image.pixel(2, 2), qRgb(10, 20, 30));
    EXPECT_EQ(image.pixel(197, 147), qRgb(10, 20, 30));
}

TEST_F(ChartCtrl, DragTurnsThreeDChartsOnly)
{
    CStatisticsChartCtrl c;
    Fill(c, 3, 1);
    c.resize(400, 300);
    c.show();
    const double x0 = c.GetChartView()->GetViewAngleX(), y0 = c.GetChartView()->GetViewAngleY();
    QTest::mouseDClick(&c, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(c.IsDragging());
    QMouseEvent move(QEvent::MouseMove, QPointF(200, 150), QPointF(200, 150), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(&c, &move);
    EXPECT_EQ(c.GetChartView()->GetViewAngleX(), x0);
    EXPECT_EQ(c.GetChartView()->GetViewAngleY(), y0);
    QTest::mouseRelease(&c, Qt::LeftButton, {}, QPoint(200, 150));
    EXPECT_FALSE(c.IsDragging());

    CStatisticsChartCtrl d3;
    Fill(d3, 3, 2);
    d3.resize(400, 300);
    d3.show();
    QTest::mouseDClick(&d3, Qt::LeftButton, {}, QPoint(10, 10));
    QMouseEvent turn(QEvent::MouseMove, QPointF(100, 150), QPointF(100, 150), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(&d3, &turn);
    EXPECT_DOUBLE_EQ(d3.GetChartView()->GetViewAngleX(), 150 * 90.0 / 300);
    EXPECT_DOUBLE_EQ(d3.GetChartView()->GetViewAngleY(), 100 * -90.0 / 400);
    QTest::mouseRelease(&d3, Qt::LeftButton, {}, QPoint(100, 150));
    // Without dragging a move changes nothing.
    QMouseEvent later(QEvent::MouseMove, QPointF(300, 30), QPointF(300, 30), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(&d3, &later);
    EXPECT_DOUBLE_EQ(d3.GetChartView()->GetViewAngleX(), 45.0);
}

class FailingCtrl : public CStatisticsChartCtrl {
protected:
    void DrawOverlay(QPainter&, const QRect&) override { throw std::bad_alloc(); }
};

TEST_F(ChartCtrl, RepeatedFailingPaintsShowOneBox)
{
    std::vector<std::string> logged;
    auto old = plat::SetLogSink([&](plat::LogLevel, const std::string& text) { logged.push_back(text); });
    FailingCtrl c;
    Fill(c, 3, 2);
    for (int i = 0; i < 3; ++i)
        c.Render(QSize(200, 100));
    plat::SetLogSink(old);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Caught a Resource Exception!");
    EXPECT_EQ(boxes[0].type, uikit::MB_OK);
    EXPECT_EQ(c.GetFailureCount(), 3);
    EXPECT_EQ(logged.size(), 2u);
}

TEST_F(ChartCtrl, PrintScaleFollowsThePrinter)
{
    CStatisticsChartCtrl c;
    EXPECT_EQ(c.GetPrintScale(), 7);
    c.PreparePrinting(1200);
    EXPECT_EQ(c.GetPrintScale(), 4);
    c.PreparePrinting(600);
    EXPECT_EQ(c.GetPrintScale(), 2);
    c.PreparePrinting(96);
    EXPECT_EQ(c.GetPrintScale(), 1);
    Fill(c, 3, 2);
    QTemporaryDir dir;
    QPdfWriter pdf(dir.filePath("chart.pdf"));
    pdf.setResolution(600);
    c.PreparePrinting(pdf.resolution());
    QPainter painter(&pdf);
    c.PrintChart(painter, QRect(300, 300, pdf.width() - 600, pdf.height() - 600), pdf.resolution());
    painter.end();
    EXPECT_EQ(c.GetFailureCount(), 0);
    EXPECT_GT(QFileInfo(dir.filePath("chart.pdf")).size(), 1000);
}

} // namespace
