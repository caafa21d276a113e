// The statistics chart document in the program: a .sch file opens one
// window per view record and saves back byte for byte; refused files open
// nothing and show their text; reply 701 reaches its samples.
#include "app/ui/AppFixture.h"

#include "chart/cf_3DGridTickSeries.h"
#include "chart/cf_ChartData.h"
#include "chart/cf_ChartEngine.h"
#include "chart/cf_ChartView.h"
#include "chart/cf_TextStyle.h"
#include "chart/cf_DrawAttr.h"
#include "chart/doc/CStatisticsExport.h"
#include "chart/doc/StatisticsChartFile.h"
#include "chart/doc/ui/CStatisticsDoc.h"
#include "chart/doc/ui/CStatisticsView.h"
#include "comm/Message.h"
#include "model/CModelDefinition.h"
#include "panes/options/ui/CColorButton.h"
#include "panes/options/ui/CCustomizeChartPage.h"
#include "panes/options/ui/CCustomizeManager.h"
#include "panes/options/ui/CFontPickerButton.h"
#include "platform/Archive.h"
#include "platform/Files.h"
#include "resources/ResourceIds.h"
#include "statistics/CStatisticsChartDefinition.h"
#include "statistics/CStatisticsChartElementDefinition.h"
#include "support/BusModels.h"
#include "support/PinnedFont.h"
#include "support/WidgetImage.h"

#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPalette>

#include <algorithm>

namespace {

using qbtest::AppFixture;

class StatisticsChartDocumentTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        ASSERT_TRUE(Start({}));
        uikit::SetFileDialogResponder([this](const uikit::FileDialogRequest&) {
            return uikit::FileDialogResult{!chosen.empty(), chosen, 1};
        });
    }
    std::vector<CStatisticsDoc*> Docs() const { return DocumentsOf<CStatisticsDoc>(res::IDR_STATISTICS_CHART); }
    // A file of one view of the first chart, opened by File > Open: the
    // window's view (null when a step failed, which the step reports).
    CStatisticsView* OpenOneChart(const std::string& name)
    {
        chartdoc::ChartViewRecord shown;
        shown.chartIndex = 0;
        const std::vector<std::uint8_t> bytes = ChartFile({shown});
        const std::string path = env.Path(name);
        EXPECT_TRUE(plat::WriteFileAtomic(path, bytes.data(), bytes.size()));
        EXPECT_TRUE(OpenByFileMenu(path));
        EXPECT_EQ(Docs().size(), 1u);
        if (Docs().size() != 1)
            return nullptr;
        return dynamic_cast<CStatisticsView*>(Docs()[0]->Views()[0]);
    }

    // A PCI chart file of three views and two samples.
    static std::vector<std::uint8_t> ChartFile(std::vector<chartdoc::ChartViewRecord> views)
    {
        qbtest::RegisterBusModels();
        CStatisticsSetup setup;
        setup.InitForBus(CModelDefinition::kBusPci, 0);
        chartdoc::CStatisticsSamples doc;
        doc.SetStatisticsSetup(setup, 0, 1);
        doc.AddSample(chartdoc::Sample(doc.GetCounterCount(), 5));
        doc.AddSample(chartdoc::Sample(doc.GetCounterCount(), 9));
        plat::MemoryStream out;
        plat::Archive ar(out, plat::Archive::Mode::Store);
        chartdoc::StoreChartFile(ar, views, doc);
        return out.Bytes();
    }
    std::string chosen;
};

TEST_F(StatisticsChartDocumentTest, AFileOpensOneWindowPerViewAndSavesBackByteForByte)
{
    std::vector<chartdoc::ChartViewRecord> views(3);
    for (int k = 0; k < 3; ++k) {
        views[k].chartIndex = k;
        views[k].eChartType = 1 + 2 * k;
    }
    const std::vector<std::uint8_t> bytes = ChartFile(views);
    const std::string path = env.Path("three.sch");
    ASSERT_TRUE(plat::WriteFileAtomic(path, bytes.data(), bytes.size()));
    ASSERT_TRUE(OpenByFileMenu(path));
    ASSERT_EQ(Docs().size(), 1u);
    CStatisticsDoc* doc = Docs()[0];
    ASSERT_EQ(doc->Views().size(), 3u);
    for (int k = 0; k < 3; ++k) {
        auto* view = dynamic_cast<CStatisticsView*>(doc->Views()[k]);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->GetRecord(), views[k]) << k;
    }
    EXPECT_EQ(doc->Samples().GetSampleCount(), 2u);
    EXPECT_EQ(doc->Samples().GetPlayPosition(), 0u);
    EXPECT_FALSE(doc->IsLive());
    chosen = env.Path("again.sch");
    ASSERT_TRUE(doc->DoSave(chosen));
    EXPECT_EQ(plat::ReadFileBytes(chosen).value_or(std::vector<std::uint8_t>{}), bytes);
}

TEST_F(StatisticsChartDocumentTest, RefusedFilesOpenNoDocumentAndShowTheirText)
{
    std::vector<std::uint8_t> other = ChartFile({chartdoc::ChartViewRecord{}});
    other[3] = 'X';
    std::vector<std::uint8_t> newer = ChartFile({chartdoc::ChartViewRecord{}});
    newer[34] = 4;   // minor version
    const std::vector<std::uint8_t> good = ChartFile({chartdoc::ChartViewRecord{}});
    const std::vector<std::uint8_t> cut(good.begin(), good.begin() + 200);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"other.sch", other, "This is not a Statistics Chart file!"},
        {"newer.sch", newer, "Unknown version of the Statistics Chart file!"},
        {"cut.sch", std::vector<std::uint8_t>(cut.begin(), cut.end()), "Failed to open document\n"},
    };
    for (const Case& c : cases) {
        boxes.clear();
        const std::string path = env.Path(c.name);
        ASSERT_TRUE(plat::WriteFileAtomic(path, c.bytes.data(), c.bytes.size()));
        ASSERT_TRUE(OpenByFileMenu(path));
        EXPECT_TRUE(Docs().empty()) << c.name;
        ASSERT_EQ(boxes.size(), 1u) << c.name;
        EXPECT_EQ(boxes[0].text.rfind(c.text, 0), 0u) << c.name << ": " << boxes[0].text;
    }
}

TEST_F(StatisticsChartDocumentTest, Reply701AddsSamplesAndOtherRepliesAreNotTaken)
{
    const std::vector<std::uint8_t> bytes = ChartFile({chartdoc::ChartViewRecord{}});
    const std::string path = env.Path("one.sch");
    ASSERT_TRUE(plat::WriteFileAtomic(path, bytes.data(), bytes.size()));
    ASSERT_TRUE(OpenByFileMenu(path));
    ASSERT_EQ(Docs().size(), 1u);
    CStatisticsDoc* doc = Docs()[0];
    const std::uint32_t n = doc->Samples().GetCounterCount();
    std::vector<std::uint32_t> words(1 + n, 7);
    words[0] = 1;
    auto* reply = new CMessage(701, 0, static_cast<std::uint32_t>(words.size() * 4), words.data());
    EXPECT_TRUE(doc->OnDeviceMessage(reply));
    EXPECT_EQ(doc->Samples().GetSampleCount(), 3u);
    EXPECT_EQ(doc->Samples().GetPlayPosition(), 2u);
    CMessage other(702, 0, static_cast<std::uint32_t>(words.size() * 4), words.data());
    EXPECT_FALSE(doc->OnDeviceMessage(&other));
    EXPECT_EQ(doc->Samples().GetSampleCount(), 3u);
}

TEST_F(StatisticsChartDocumentTest, SaveAsOffersSixTypesAndWritesTheKindOfTheFilterInUse)
{
    const std::vector<std::uint8_t> bytes = ChartFile({chartdoc::ChartViewRecord{}});
    const std::string path = env.Path("one.sch");
    ASSERT_TRUE(plat::WriteFileAtomic(path, bytes.data(), bytes.size()));
    ASSERT_TRUE(OpenByFileMenu(path));
    ASSERT_EQ(Docs().size(), 1u);
    CStatisticsDoc* doc = Docs()[0];
    std::vector<uikit::FileDialogRequest> requests;
    uikit::FileDialogResult answer;
    uikit::SetFileDialogResponder([&](const uikit::FileDialogRequest& r) {
        requests.push_back(r);
        return answer;
    });

    // The binary filter under a ".txt" name: ".sch" is appended, the
    // document takes the new path.
    answer = {true, env.Path("copy.txt"), 1};
    ASSERT_TRUE(doc->DoSave("", true));
    ASSERT_EQ(requests.size(), 1u);
    const uikit::FileDialogRequest& r = requests[0];
    EXPECT_EQ(r.title, "Save As");
    EXPECT_EQ(r.fileName, path);
    EXPECT_EQ(r.filterIndex, 1);
    EXPECT_EQ(r.defaultExtension, "sch");
    const std::vector<std::pair<std::string, std::string>> filters = {
        {"Chart Binary Files (.sch)", "*.sch"},
        {"Chart Ascii Files (.sca)", "*.sca"},
        {"Counter Ascii Files (.sca)", "*.sca"},
        {"Chart Comma Separated Value Files (.csv)", "*.csv"},
        {"Counter Comma Separated Value Files (.csv)", "*.csv"},
        {"All Files (*.*)", "*.*"}};
    ASSERT_EQ(r.filters.size(), filters.size());
    for (std::size_t k = 0; k < filters.size(); ++k) {
        EXPECT_EQ(r.filters[k].name, filters[k].first);
        EXPECT_EQ(r.filters[k].pattern, filters[k].second);
    }
    // The hook: the filter's extension in place of another one.
    ASSERT_TRUE(r.filterChanged);
    struct Hook {
        int filter;
        std::string name, extension, renamed;
    };
    for (const Hook& h : std::vector<Hook>{{2, "run.sch", "sca", "run.sca"}, {5, "run.SCA", "csv", "run.csv"},
                                           {1, "run.csv", "sch", "run.sch"}, {4, "run.CSV", "csv", "run.CSV"},
                                           {6, "run.sca", "", "run.sca"}}) {
        const uikit::FileDialogFilterChange c = r.filterChanged(h.filter, h.name);
        EXPECT_EQ(c.defaultExtension, h.extension) << h.filter;
        EXPECT_EQ(c.fileName, h.renamed) << h.filter;
    }
    EXPECT_EQ(plat::ReadFileBytes(env.Path("copy.txt.sch")).value_or(std::vector<std::uint8_t>{}), bytes);
    EXPECT_FALSE(plat::FileExists(env.Path("copy.txt")));
    EXPECT_EQ(doc->GetPathName(), env.Path("copy.txt.sch"));

    // Filter 4: the chart values as comma-separated values; the path stays.
    answer = {true, env.Path("values.csv"), 4};
    ASSERT_TRUE(doc->DoSave("", true));
    const chartdoc::ExportSnapshot snapshot = chartdoc::TakeExportSnapshot(doc->Samples());
    const chartdoc::CStatisticsExport expected(chartdoc::kExportChartCsv, snapshot);
    std::string text;
    for (const std::string& line : expected.GetHeadingLines())
        text += line + "\r\n";
    for (std::size_t k = 0; k < expected.GetSampleCount(); ++k)
        text += expected.GetSampleLine(k) + "\r\n";
    const std::vector<std::uint8_t> written = plat::ReadFileBytes(env.Path("values.csv")).value_or(std::vector<std::uint8_t>{});
    EXPECT_EQ(std::string(written.begin(), written.end()), text);
    EXPECT_EQ(doc->GetPathName(), env.Path("copy.txt.sch"));

    // The document's own path is refused with its message; a cancelled
    // dialog saves nothing.
    boxes.clear();
    answer = {true, env.Path("copy.txt.sch"), 1};
    EXPECT_FALSE(doc->DoSave("", true));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Cannot save chart file as " + env.Path("copy.txt.sch") +
                                 "\nDestination and source file names are equal!");
    EXPECT_EQ(boxes[0].caption, "Trace Save As Error");
    answer = {false, env.Path("never.sch"), 1};
    EXPECT_FALSE(doc->DoSave("", true));
    EXPECT_FALSE(plat::FileExists(env.Path("never.sch")));
}

// The share of an image's pixels that are not the background colour.
double ShareNotBackground(const QImage& image, QRgb background)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    std::size_t off = 0;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            off += (rgb.pixel(x, y) & 0xFFFFFFu) != (background & 0xFFFFFFu);
    return static_cast<double>(off) / (static_cast<double>(rgb.width()) * rgb.height());
}

TEST_F(StatisticsChartDocumentTest, ALoadedFilePaintsItsChartThroughTheChartLibrary)
{
    chartdoc::ChartViewRecord shown;
    shown.chartIndex = 0;
    const std::vector<std::uint8_t> bytes = ChartFile({shown, chartdoc::ChartViewRecord{}});
    const std::string path = env.Path("paint.sch");
    ASSERT_TRUE(plat::WriteFileAtomic(path, bytes.data(), bytes.size()));
    ASSERT_TRUE(OpenByFileMenu(path));
    ASSERT_EQ(Docs().size(), 1u);
    CStatisticsDoc* doc = Docs()[0];
    ASSERT_EQ(doc->Views().size(), 2u);
    auto* chart = dynamic_cast<CStatisticsView*>(doc->Views()[0]);
    auto* none = dynamic_cast<CStatisticsView*>(doc->Views()[1]);
    ASSERT_TRUE(chart && none);
    for (CStatisticsView* v : {chart, none})
        v->resize(400, 300);
    ASSERT_TRUE(WaitFor([&] { return chart->isVisible() && chart->width() >= 100 && chart->height() >= 100; }));
    const QRgb background = chart->palette().color(QPalette::Base).rgb();
    // What the window paints is the chart library's picture of its chart:
    // walls, axes and columns cover a good part of it.
    const QImage painted = qbtest::WidgetImage(*chart).convertToFormat(QImage::Format_RGB32);
    const QImage rendered = chart->RenderChart(chart->size());
    EXPECT_EQ(painted, rendered);
    EXPECT_GT(ShareNotBackground(painted, background), 0.10);
    // A view that shows no chart draws nothing.
    EXPECT_EQ(ShareNotBackground(none->RenderChart(QSize(400, 300)), background), 0.0);
    // Without samples nothing is drawn either.
    doc->Samples().Clear();
    EXPECT_EQ(ShareNotBackground(chart->RenderChart(QSize(400, 300)), background), 0.0);
}

TEST_F(StatisticsChartDocumentTest, TheLegendColumnShowsEachElementInItsDataSetsColour)
{
    // The legend is laid out in the application's font: one the test loads.
    const qbtest::PinnedFont font(9);
    ASSERT_TRUE(font.Loaded());
    CStatisticsView* view = OpenOneChart("legend.sch");
    ASSERT_NE(view, nullptr);
    const QSize size(400, 300);
    const int h = QFontMetrics(QFont()).height();
    const int x = size.width() * 3 / 4 + h / 2;
    for (int legend : {1, 2}) {
        chartdoc::ChartViewRecord r;   // the file's view, with the legend
        r.chartIndex = 0;
        r.eChartLegend = legend;
        view->SetRecord(r);
        const QImage image = view->RenderChart(size);
        chartdoc::ChartOverlay overlay;
        cf_ChartView probe(3, 2, 1);
        ASSERT_TRUE(chartdoc::FillStatisticsChart(probe, Docs()[0]->Samples(), r, &overlay));
        ASSERT_GE(overlay.legend.size(), 2u);
        EXPECT_EQ(overlay.details.size(), legend == 2 ? overlay.legend.size() : 0u);
        // The column is centred on the height and closes its lines up when
        // it would be taller than the chart: every line's box is in the
        // picture, at three quarters of the width (or further left when the
        // column needs the room), top to bottom in data set order.
        int checked = 0, lastY = -1;
        for (std::size_t i = 0; i < overlay.legend.size(); ++i) {
            const bf_Color c = view->GetChart().GetDataSetAttributes(static_cast<int>(i) + 1)->GetFillColor();
            const QRgb colour = qRgb(BF_GetR(c), BF_GetG(c), BF_GetB(c));
            int foundY = -1;
            for (int y = lastY + 1; y < size.height() && foundY < 0; ++y)
                for (int px = size.width() * 3 / 5; px <= x && foundY < 0; ++px)
                    if (image.pixel(px, y) == colour && image.pixel(px + h - 2, y) == colour)
                        foundY = y;
            EXPECT_GT(foundY, lastY) << legend << " line " << i;
            if (foundY < 0)
                break;
            lastY = foundY + h - 1;
            ++checked;
        }
        EXPECT_EQ(checked, static_cast<int>(overlay.legend.size())) << legend;
    }
}

// The time axis of a chart window, from a screenshot: its tick labels
// ("1" to "5", the sample times) are written in the chart font, each digit
// as tall and as wide as that font draws it, not a few pixels high.
TEST_F(StatisticsChartDocumentTest, TickLabelsAreWrittenInTheChartFontAtItsSize)
{
    CStatisticsView* view = OpenOneChart("ticks.sch");
    ASSERT_NE(view, nullptr);
    const QSize size(480, 360);
    const QImage image = view->RenderChart(size).convertToFormat(QImage::Format_RGB32);
    image.save(QStringLiteral(QB_TEST_BUILD_DIR "/chart-ticks.png"));
    // The chart font: the window's font, at least the smallest chart text size.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(std::max(QFontInfo(view->font()).pixelSize(), CStatisticsView::kMinChartTextPixels));
    const QFontMetrics metrics(font);
    // The small dark blobs of the lower quarter (lines and walls are larger):
    // one per label digit.
    const auto dark = [&](int x, int y) { return QColor(image.pixel(x, y)).lightness() < 110; };
    std::vector<std::vector<bool>> seen(size.width(), std::vector<bool>(size.height(), false));
    std::vector<QRect> blobs;
    for (int y = size.height() * 3 / 4; y < size.height(); ++y)
        for (int x = 0; x < size.width() * 3 / 4; ++x) {
            if (seen[x][y] || !dark(x, y))
                continue;
            QRect box(x, y, 1, 1);
            std::vector<QPoint> stack{{x, y}};
            seen[x][y] = true;
            while (!stack.empty()) {
                const QPoint p = stack.back();
                stack.pop_back();
                box |= QRect(p, QSize(1, 1));
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = p.x() + dx, ny = p.y() + dy;
                        if (nx >= 0 && ny >= 0 && nx < size.width() && ny < size.height() && !seen[nx][ny] &&
                            dark(nx, ny)) {
                            seen[nx][ny] = true;
                            stack.push_back({nx, ny});
                        }
                    }
            }
            if (box.width() < 30 && box.height() < 30)
                blobs.push_back(box);
        }
    // The axis title "Time in s" writes in the lower quarter too.
    const cf_3DTextMarker* title = view->GetChart().GetTickSeries(2)->GetTitleMarker();
    const QRect titleBox(QPoint(title->LastTextPosition().x, title->LastTextPosition().y),
                         QSize(metrics.horizontalAdvance(QStringLiteral("Time in s")), metrics.height()));
    blobs.erase(std::remove_if(blobs.begin(), blobs.end(), [&](const QRect& b) { return titleBox.intersects(b); }),
                blobs.end());
    ASSERT_GE(blobs.size(), 5u) << "the time labels 1 to 5";
    const int digitHeight = metrics.tightBoundingRect(QStringLiteral("12345")).height();
    int digits = 0;
    for (const QRect& b : blobs) {
        if (b.height() < 3)
            continue;   // a stray pixel of a line
        EXPECT_NEAR(b.height(), digitHeight, 1) << "label at " << b.x() << "," << b.y();
        EXPECT_LE(b.width(), metrics.horizontalAdvance(QLatin1Char('5')) + 1);
        ++digits;
    }
    EXPECT_GE(digits, 5);
}

// While samples come in, the legend follows the newest one: its lines
// carry the values of the sample just received.
TEST_F(StatisticsChartDocumentTest, TheLegendFollowsTheSamplesAsTheyArrive)
{
    chartdoc::ChartViewRecord shown;
    shown.chartIndex = 0;
    const std::vector<std::uint8_t> bytes = ChartFile({shown});
    const std::string path = env.Path("live.sch");
    ASSERT_TRUE(plat::WriteFileAtomic(path, bytes.data(), bytes.size()));
    ASSERT_TRUE(OpenByFileMenu(path));
    ASSERT_EQ(Docs().size(), 1u);
    CStatisticsDoc* doc = Docs()[0];
    const std::uint32_t n = doc->Samples().GetCounterCount();
    std::vector<std::vector<std::string>> legends;
    for (std::uint32_t step : {1u, 3u}) {
        std::vector<std::uint32_t> words(1 + n);
        words[0] = 1;
        for (std::uint32_t k = 1; k <= n; ++k)
            words[k] = 100 + step * k * k;
        ASSERT_TRUE(doc->OnDeviceMessage(new CMessage(701, 0, static_cast<std::uint32_t>(words.size() * 4), words.data())));
        chartdoc::ChartOverlay overlay;
        cf_ChartView probe(3, 2, 1);
        ASSERT_TRUE(chartdoc::FillStatisticsChart(probe, doc->Samples(), shown, &overlay));
        legends.push_back(overlay.legend);
    }
    ASSERT_EQ(legends.size(), 2u);
    ASSERT_FALSE(legends[0].empty());
    EXPECT_NE(legends[0], legends[1]) << legends[0][0] << " stays " << legends[1][0];
}

// The dark pixels of a rectangle of an image, as connected blobs (eight
// neighbours): one per glyph of a label, a decimal point its own small one.
std::vector<QRect> DarkBlobs(const QImage& image, const QRect& area)
{
    const QRect r = area.intersected(image.rect());
    const auto dark = [&](int x, int y) { return QColor(image.pixel(x, y)).lightness() < 110; };
    std::vector<std::vector<bool>> seen(r.width(), std::vector<bool>(r.height(), false));
    std::vector<QRect> blobs;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            if (seen[x - r.left()][y - r.top()] || !dark(x, y))
                continue;
            QRect box(x, y, 1, 1);
            std::vector<QPoint> stack{{x, y}};
            seen[x - r.left()][y - r.top()] = true;
            while (!stack.empty()) {
                const QPoint p = stack.back();
                stack.pop_back();
                box |= QRect(p, QSize(1, 1));
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const QPoint n(p.x() + dx, p.y() + dy);
                        if (r.contains(n) && !seen[n.x() - r.left()][n.y() - r.top()] && dark(n.x(), n.y())) {
                            seen[n.x() - r.left()][n.y() - r.top()] = true;
                            stack.push_back(n);
                        }
                    }
            }
            blobs.push_back(box);
        }
    return blobs;
}

// The value axis of a chart window, from a screenshot: a chart of maximum 10
// at a quarter scale runs from 0 to 2.5, so its left axis reads 0, 0.5, 1,
// 1.5, 2 and 2.5 (ten steps of 0.25, every second one labelled). Each label
// is written in the chart font: its digits as tall as that font draws them,
// its width that of its text, and a decimal point as a dot of its own on
// the digits' baseline.
TEST_F(StatisticsChartDocumentTest, ValueAxisLabelsAreReadableWithTheirDecimalPoint)
{
    chartdoc::ChartViewRecord shown;
    shown.chartIndex = 0;
    shown.eMaxScaleIdx = 4;   // a quarter
    const std::vector<std::uint8_t> bytes = ChartFile({shown});
    const std::string path = env.Path("values.sch");
    ASSERT_TRUE(plat::WriteFileAtomic(path, bytes.data(), bytes.size()));
    ASSERT_TRUE(OpenByFileMenu(path));
    ASSERT_EQ(Docs().size(), 1u);
    CStatisticsDoc* doc = Docs()[0];
    auto* view = dynamic_cast<CStatisticsView*>(doc->Views()[0]);
    ASSERT_NE(view, nullptr);
    // One element, the raw count of slot 1, which holds 1 and then 2.
    CStatisticsChartDefinition* chart = doc->Samples().GetChartDefinition(0);
    ASSERT_NE(chart, nullptr);
    chart->RemoveAllElements();
    chart->SetMaxValue(10);
    auto* element = new CStatisticsChartElementDefinition;
    element->SetName("Count");
    element->SetCounterSlot(1);
    element->SetFlags(0x40);
    chart->SetElementAt(0, element);
    doc->Samples().Clear();
    for (std::uint64_t v : {1u, 2u}) {
        chartdoc::Sample s(doc->Samples().GetCounterCount(), 0);
        s[1] = v;
        doc->Samples().AddSample(s);
    }
    const QSize size(480, 360);
    const QImage image = view->RenderChart(size).convertToFormat(QImage::Format_RGB32);
    image.save(QStringLiteral(QB_TEST_BUILD_DIR "/chart-values.png"));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(std::max(QFontInfo(view->font()).pixelSize(), CStatisticsView::kMinChartTextPixels));
    const QFontMetrics metrics(font);
    const int digitHeight = metrics.tightBoundingRect(QStringLiteral("0123456789")).height();
    ASSERT_GE(digitHeight, 8);

    const cf_3DGridTickSeries* axis = view->GetChart().GetTickSeries(4);
    ASSERT_NE(axis, nullptr);
    std::vector<std::string> labels;
    std::vector<QPoint> at;
    for (int i = 1; i <= axis->GetCount(); ++i) {
        const cf_3DTextMarker* tick = axis->GetTick(i);
        if (tick->IsTextShown() && tick->GetText()) {
            labels.push_back(tick->GetText()->text);
            at.emplace_back(tick->LastTextPosition().x, tick->LastTextPosition().y);
        }
    }
    const std::vector<std::string> expected = {"0", "0.5", "1", "1.5", "2", "2.5"};
    ASSERT_EQ(labels, expected);
    for (std::size_t k = 0; k < labels.size(); ++k) {
        const QString text = QString::fromStdString(labels[k]);
        // The label's own box as the font lays the text out at its place.
        const QRect box(at[k], QSize(metrics.horizontalAdvance(text), metrics.height()));
        ASSERT_TRUE(image.rect().contains(box)) << labels[k];
        std::vector<QRect> blobs = DarkBlobs(image, box);
        ASSERT_FALSE(blobs.empty()) << labels[k] << " is not written";
        QRect ink;
        for (const QRect& b : blobs)
            ink |= b;
        const QRect tight = metrics.tightBoundingRect(text);
        EXPECT_NEAR(ink.height(), digitHeight, 1) << labels[k];
        EXPECT_NEAR(ink.width(), tight.width(), 2) << labels[k];
        // One blob per glyph; the point is a small one on the baseline.
        EXPECT_EQ(blobs.size(), static_cast<std::size_t>(text.size())) << labels[k];
        const bool hasPoint = text.contains(QLatin1Char('.'));
        const auto point = std::find_if(blobs.begin(), blobs.end(), [&](const QRect& b) {
            return b.width() <= 3 && b.height() <= 3 && std::abs(b.bottom() - ink.bottom()) <= 1;
        });
        EXPECT_EQ(point != blobs.end(), hasPoint) << labels[k];
    }
}

// The legend column of a 480 pixel chart window fits inside it: legend 2
// adds "L:…, A:…, H:…" detail lines, and a long element name wraps at its
// blanks; no text runs over the right edge.
TEST_F(StatisticsChartDocumentTest, TheLegendColumnFitsOrWrapsInsideTheChart)
{
    chartdoc::ChartViewRecord shown;
    shown.chartIndex = 0;
    shown.eChartLegend = 2;
    const std::vector<std::uint8_t> bytes = ChartFile({shown});
    const std::string path = env.Path("fit.sch");
    ASSERT_TRUE(plat::WriteFileAtomic(path, bytes.data(), bytes.size()));
    ASSERT_TRUE(OpenByFileMenu(path));
    ASSERT_EQ(Docs().size(), 1u);
    CStatisticsDoc* doc = Docs()[0];
    auto* view = dynamic_cast<CStatisticsView*>(doc->Views()[0]);
    ASSERT_NE(view, nullptr);
    CStatisticsChartDefinition* chart = doc->Samples().GetChartDefinition(0);
    ASSERT_NE(chart, nullptr);
    ASSERT_GE(chart->GetElementCount(), 1u);
    chart->GetElementAt(0)->SetName("Memory read transactions of every initiator on the bus");
    const QSize size(480, 360);
    const QImage image = view->RenderChart(size).convertToFormat(QImage::Format_RGB32);
    image.save(QStringLiteral(QB_TEST_BUILD_DIR "/chart-legend-fit.png"));
    const QFontMetrics metrics{QFont()};
    const int h = metrics.height();
    // Right of the chart's box (the last 40 % of the width) only the
    // legend writes; nothing of it touches the image's right edge.
    const std::vector<QRect> blobs = DarkBlobs(image, QRect(size.width() * 3 / 5, 0, size.width() * 2 / 5, size.height()));
    ASSERT_FALSE(blobs.empty());
    int right = 0;
    for (const QRect& b : blobs)
        right = std::max(right, b.right());
    EXPECT_LT(right, size.width() - 2) << "the legend runs off the right edge";
    // The long name takes more than one line: the first legend line's
    // colour box is followed by text on at least two lines before the next
    // line's box.
    const bf_Color c1 = view->GetChart().GetDataSetAttributes(1)->GetFillColor();
    const QRgb first = qRgb(BF_GetR(c1), BF_GetG(c1), BF_GetB(c1));
    int boxX = -1, boxY = -1;
    for (int y = 0; y < size.height() && boxY < 0; ++y)
        for (int x = size.width() * 3 / 5; x < size.width() && boxY < 0; ++x)
            if (image.pixel(x, y) == first) {
                boxX = x;
                boxY = y;
            }
    ASSERT_GE(boxY, 0) << "the first legend box";
    std::vector<int> textRows;
    for (const QRect& b : blobs)
        if (b.left() > boxX + h && b.top() >= boxY - 2 && b.top() < boxY + 3 * h)
            textRows.push_back(b.top());
    ASSERT_FALSE(textRows.empty());
    const auto [lo, hi] = std::minmax_element(textRows.begin(), textRows.end());
    EXPECT_GE(*hi - *lo, h - 2) << "the long name wraps onto a second line";
}

// The Statistic Chart page reaches an open chart window: by default the
// walls, the palette and the texts are the page's defaults (the texts in the
// window's font); a font and wall colours chosen there and applied repaint
// the window with them.
TEST_F(StatisticsChartDocumentTest, TheChartPagesFontAndWallColoursReachAnOpenChart)
{
    CStatisticsView* view = OpenOneChart("walls.sch");
    ASSERT_NE(view, nullptr);
    const QSize size(480, 360);
    const QImage before = view->RenderChart(size).convertToFormat(QImage::Format_RGB32);
    cf_ChartView& chart = view->GetChart();
    ASSERT_NE(chart.GetEngine(), nullptr);
    // The page's default colours (left wall 16, floor 17, back wall 18; palette 1-16 from 0-15).
    EXPECT_EQ(chart.GetEngine()->GetLeftWallColor(), 0xB4B4B4u);
    EXPECT_EQ(chart.GetEngine()->GetFloorColor(), 0x808080u);
    EXPECT_EQ(chart.GetEngine()->GetBackWallColor(), 0xE6E6E6u);
    EXPECT_EQ(chart.GetData().GetPaletteColor(1), 0xD751BCu);
    EXPECT_EQ(chart.GetData().GetPaletteColor(16), 0xD1CE98u);
    EXPECT_EQ(chart.GetAxisLabelTextStyle(1)->GetFontDescription().faceName, "SystemVariable");

    const auto count = [](const QImage& image, QRgb rgb) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixel(x, y) == rgb ? 1 : 0;
        return n;
    };
    // Colours as the page stores them: 0x00BBGGRR.
    const struct {
        int swatch;
        std::uint32_t color;
        QRgb drawn;
    } walls[] = {{16, 0x0000F0, qRgb(0xF0, 0, 0)}, {17, 0x00F000, qRgb(0, 0xF0, 0)}, {18, 0xF00000, qRgb(0, 0, 0xF0)}};
    for (const auto& w : walls)
        EXPECT_EQ(count(before, w.drawn), 0) << w.swatch;

    ASSERT_TRUE(ChooseMenu({"Tools", "Customize..."}));
    CCustomizeManager* dialog = Frame()->GetCustomizeManager();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->ActivatePage(dialog->GetChartPage()));
    for (const auto& w : walls) {
        const std::uint32_t color = w.color;
        CColorButton::SetColorDialogResponder([color](CColorButton&) { return std::optional<std::uint32_t>(color); });
        dialog->GetChartPage()->Swatch(w.swatch)->ChooseColor();
    }
    CColorButton::SetColorDialogResponder({});
    CFontPickerButton::SetFontDialogResponder(
        [](CFontPickerButton&, const QFont&) { return QFont(QStringLiteral("Times New Roman"), 20, QFont::Bold); });
    dialog->GetChartPage()->FontButton()->click();
    CFontPickerButton::SetFontDialogResponder({});
    dialog->ApplyButton()->click();

    EXPECT_EQ(chart.GetEngine()->GetLeftWallColor(), 0x0000F0u);
    EXPECT_EQ(chart.GetEngine()->GetFloorColor(), 0x00F000u);
    EXPECT_EQ(chart.GetEngine()->GetBackWallColor(), 0xF00000u);
    // 20 points at the screen's resolution, as a character height.
    const int pixels = (20 * view->logicalDpiY() + 36) / 72;
    for (cf_TextStyle* style : {chart.GetAxisLabelTextStyle(1), chart.GetAxisLabelTextStyle(4),
                                chart.GetAxisTitleStyle(2), chart.GetCaptionStyle(1)}) {
        ASSERT_NE(style, nullptr);
        EXPECT_EQ(style->GetFontDescription().faceName, "Times New Roman");
        EXPECT_EQ(style->GetFontDescription().height, -pixels);
        EXPECT_GE(style->GetFontDescription().weight, 600);
    }
    EXPECT_EQ(view->GetChartFont().faceName, "Times New Roman");
    const QImage after = view->RenderChart(size).convertToFormat(QImage::Format_RGB32);
    after.save(QStringLiteral(QB_TEST_BUILD_DIR "/chart-walls.png"));
    for (const auto& w : walls)
        EXPECT_GT(count(after, w.drawn), 200) << w.swatch;
    // The tick labels of the time axis ("1" ... ) grow with the font: the
    // lower quarter of the window changed beyond the walls.
    int changed = 0;
    for (int y = size.height() * 3 / 4; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            if (before.pixel(x, y) != after.pixel(x, y) && QColor(after.pixel(x, y)).lightness() < 110)
                ++changed;
    EXPECT_GT(changed, 50);

    // Cancel takes the page's stored values (its defaults) back to the window.
    dialog->CancelButton()->click();
    EXPECT_EQ(chart.GetEngine()->GetLeftWallColor(), 0xB4B4B4u);
    EXPECT_EQ(chart.GetAxisLabelTextStyle(1)->GetFontDescription().faceName, "SystemVariable");
    const QImage back = view->RenderChart(size).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(back, before);
}

} // namespace
