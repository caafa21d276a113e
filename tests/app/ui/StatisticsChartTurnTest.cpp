// A saved statistics chart as the user meets it in the program: File > Open
// brings up the play control on it, a double click and a drag turn its 3-D
// chart (the angles stay through later paints and go into the saved file),
// and the status bar says how to turn it while the pointer is over it.
#include "app/ui/AppFixture.h"

#include "app/ui/MainFrame.h"
#include "chart/cf_ChartView.h"
#include "chart/doc/StatisticsChartFile.h"
#include "chart/doc/ui/CStatisticsChartPlayDlg.h"
#include "chart/doc/ui/CStatisticsDoc.h"
#include "chart/doc/ui/CStatisticsOptionGeometryPropPg.h"
#include "chart/doc/ui/CStatisticsOptionsPropSheet.h"
#include "chart/doc/ui/CStatisticsView.h"
#include "chart/ui/CStatisticsChartCtrl.h"
#include "model/CModelDefinition.h"
#include "platform/Archive.h"
#include "platform/Files.h"
#include "support/BoardRecord.h"
#include "support/BusModels.h"
#include "uikit/MdiChildFrame.h"
#include "uikit/StatusBar.h"

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QSlider>
#include <QTest>

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

using qbtest::AppFixture;

class StatisticsChartTurnTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        ASSERT_TRUE(Start({}));
    }
    // Writes a PCI chart file with one 3-D column chart of these samples.
    std::string WriteChart(int samples, const char* name = "turn.sch")
    {
        qbtest::RegisterBusModels();
        CStatisticsSetup setup;
        setup.InitForBus(CModelDefinition::kBusPci, 0);
        chartdoc::CStatisticsSamples doc;
        doc.SetStatisticsSetup(setup, 0, 1);
        for (int i = 0; i < samples; ++i)
            doc.AddSample(chartdoc::Sample(doc.GetCounterCount(), 40 + 10 * i));
        chartdoc::ChartViewRecord view;
        view.chartIndex = 0;
        view.eChartType = 3;
        view.eDisplayMode = 2;
        plat::MemoryStream out;
        plat::Archive ar(out, plat::Archive::Mode::Store);
        chartdoc::StoreChartFile(ar, {view}, doc);
        const std::string path = env.Path(name);
        const std::vector<std::uint8_t> bytes = out.Bytes();
        EXPECT_TRUE(plat::WriteFileAtomic(path, bytes.data(), bytes.size()));
        return path;
    }
    // File > Open, answered with path; the document opened.
    CStatisticsDoc* OpenByMenu(const std::string& path)
    {
        uikit::SetFileDialogResponder([path](const uikit::FileDialogRequest&) {
            uikit::FileDialogResult r;
            r.accepted = true;
            r.path = path;
            return r;
        });
        if (!ChooseMenu({"File", "Open..."}))
            return nullptr;
        const auto docs = DocumentsOf<CStatisticsDoc>(res::IDR_STATISTICS_CHART);
        return docs.empty() ? nullptr : docs.back();
    }
    static CStatisticsView* View(CStatisticsDoc* doc)
    {
        return dynamic_cast<CStatisticsView*>(doc->Views().at(0));
    }
    // The two view angles of the first view record of a chart file, read
    // from its bytes: the file's name text (a length byte and 29
    // characters), the two version words and the view count come first;
    // the angles are the doubles at 72 and 80 of the record.
    static std::pair<double, double> StoredAngles(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
        const std::size_t record = 1 + 29 + 4 + 4 + 4;
        double x = 0, y = 0;
        if (bytes.size() >= record + 88) {
            std::memcpy(&x, bytes.data() + record + 72, sizeof x);
            std::memcpy(&y, bytes.data() + record + 80, sizeof y);
        }
        return {x, y};
    }
};

TEST_F(StatisticsChartTurnTest, FileOpenShowsThePlayControlOnTheChart)
{
    ASSERT_EQ(Frame()->GetChartPlayDialog(), nullptr);
    CStatisticsDoc* doc = OpenByMenu(WriteChart(6));
    ASSERT_NE(doc, nullptr);
    CStatisticsChartPlayDlg* play = Frame()->GetChartPlayDialog();
    ASSERT_NE(play, nullptr);
    EXPECT_TRUE(play->isVisible());
    EXPECT_EQ(play->GetDocument(), doc);
    EXPECT_EQ(play->windowTitle().toStdString(), "Chart Play Control for " + doc->GetTitle() + " : 6 samples");
    EXPECT_EQ(play->Slider()->maximum(), 5);
    EXPECT_EQ(play->Slider()->value(), 0);
    EXPECT_TRUE(play->Slider()->isEnabled());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(StatisticsChartTurnTest, ADragTurnsTheChartAndTheFileKeepsTheAngles)
{
    CStatisticsDoc* doc = OpenByMenu(WriteChart(6));
    ASSERT_NE(doc, nullptr);
    CStatisticsView* view = View(doc);
    ASSERT_NE(view, nullptr);
    view->window()->show();
    CStatisticsChartCtrl* ctrl = view->GetChartCtrl();
    ctrl->resize(400, 300);
    ASSERT_EQ(ctrl->size(), QSize(400, 300));
    const cf_ChartView& chart = *ctrl->GetChartView();
    const QImage before = ctrl->Render(ctrl->size());
    const double x0 = chart.GetViewAngleX(), y0 = chart.GetViewAngleY();

    // A plain drag does not turn it: the double click starts the turn.
    QTest::mousePress(ctrl, Qt::LeftButton, {}, QPoint(50, 50));
    QTest::mouseMove(ctrl, QPoint(300, 200));
    QTest::mouseRelease(ctrl, Qt::LeftButton, {}, QPoint(300, 200));
    EXPECT_EQ(chart.GetViewAngleX(), x0);
    EXPECT_EQ(chart.GetViewAngleY(), y0);

    // Double click, drag to (100, 200), let go: X = 200 x 90 / 300 = 60,
    // Y = 100 x -90 / 400 = -22.5.
    QTest::mouseDClick(ctrl, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseMove(ctrl, QPoint(60, 120));
    QTest::mouseMove(ctrl, QPoint(100, 200));
    QTest::mouseRelease(ctrl, Qt::LeftButton, {}, QPoint(100, 200));
    EXPECT_DOUBLE_EQ(chart.GetViewAngleX(), 60.0);
    EXPECT_DOUBLE_EQ(chart.GetViewAngleY(), -22.5);

    // The next paints keep them: a repaint, a new play position, a new sample.
    const QImage turned = ctrl->Render(ctrl->size());
    EXPECT_NE(turned, before);
    EXPECT_DOUBLE_EQ(chart.GetViewAngleX(), 60.0);
    EXPECT_DOUBLE_EQ(chart.GetViewAngleY(), -22.5);
    doc->SetPlayPosition(3);
    ctrl->repaint();
    EXPECT_DOUBLE_EQ(chart.GetViewAngleX(), 60.0);
    EXPECT_DOUBLE_EQ(chart.GetViewAngleY(), -22.5);
    EXPECT_DOUBLE_EQ(view->GetRecord().dViewXAngle, 60.0);
    EXPECT_DOUBLE_EQ(view->GetRecord().dViewYAngle, -22.5);

    // Save As writes them into the file's view record.
    const std::string saved = env.Path("turned.sch");
    uikit::SetFileDialogResponder([saved](const uikit::FileDialogRequest&) {
        uikit::FileDialogResult r;
        r.accepted = true;
        r.path = saved;
        return r;
    });
    ASSERT_TRUE(ChooseMenu({"File", "Save As..."}));
    ASSERT_TRUE(plat::FileExists(saved));
    const auto [x, y] = StoredAngles(saved);
    EXPECT_DOUBLE_EQ(x, 60.0);
    EXPECT_DOUBLE_EQ(y, -22.5);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(StatisticsChartTurnTest, TheStatusBarSaysHowToTurnAThreeDChart)
{
    CStatisticsDoc* doc = OpenByMenu(WriteChart(3));
    ASSERT_NE(doc, nullptr);
    CStatisticsView* view = View(doc);
    view->window()->show();
    CStatisticsChartCtrl* ctrl = view->GetChartCtrl();
    uikit::StatusBar* bar = Frame()->GetStatusBar();
    QEvent enter(QEvent::Enter), leave(QEvent::Leave);
    QApplication::sendEvent(ctrl, &enter);
    EXPECT_EQ(bar->MessageText().toStdString(), CStatisticsView::kTurnHint);
    QApplication::sendEvent(ctrl, &leave);
    EXPECT_EQ(bar->MessageText().toStdString(), "Ready");
    // A 2-D chart does not turn: no word of it.
    chartdoc::ChartViewRecord flat = view->GetRecord();
    flat.eDisplayMode = 1;
    view->SetRecord(flat);
    QApplication::sendEvent(ctrl, &enter);
    EXPECT_NE(bar->MessageText().toStdString(), CStatisticsView::kTurnHint);
}

// The PCI Express simulator replays recorded counters: a live chart says so
// in its title; the 25x simulator's, a board's and a file's charts do not.
TEST_F(StatisticsChartTurnTest, ALiveChartOfThePcieSimulatorSaysItsCountersAreRecorded)
{
    CStatisticsDoc* doc = OpenByMenu(WriteChart(3));
    ASSERT_NE(doc, nullptr);
    CStatisticsView* view = View(doc);
    auto title = [&] {
        doc->UpdateAllViews();
        return uikit::MdiChildFrame::FrameOf(view)->windowTitle().toStdString();
    };
    const std::string plain = title();
    const std::string note = CStatisticsView::kRecordedNote;
    ASSERT_TRUE(SendBoardRecord(qbtest::SimulatorBoardRecord(4, kProductXmc)));
    EXPECT_EQ(title(), plain);   // a file's samples are no live run
    doc->SetLive(true);
    EXPECT_EQ(title(), plain + note);
    ASSERT_TRUE(SendBoardRecord(qbtest::SimulatorBoardRecord(0, kProductPci)));
    EXPECT_EQ(title(), plain);
    HwInfo_T board = qbtest::SimulatorBoardRecord(4, kProductXmc);
    board.capabilityFlags &= ~kHwCapSimulator;
    ASSERT_TRUE(SendBoardRecord(board));
    EXPECT_EQ(title(), plain);
}

TEST_F(StatisticsChartTurnTest, TheGeometryPageTakesTypedAngles)
{
    CStatisticsDoc* doc = OpenByMenu(WriteChart(3));
    ASSERT_NE(doc, nullptr);
    CStatisticsView* view = View(doc);
    view->window()->show();
    bool ran = false;
    modalAnswer = [&](QDialog& dialog) -> std::optional<int> {
        auto* sheet = qobject_cast<CStatisticsOptionsPropSheet*>(&dialog);
        if (!sheet)
            return QDialog::Rejected;
        ran = true;
        sheet->show();
        sheet->SetActivePage(1);
        CStatisticsOptionGeometryPropPg& g = sheet->GeometryPage();
        QLineEdit* x = g.Edit(2);
        QLineEdit* y = g.Edit(3);
        EXPECT_FALSE(x->isReadOnly());
        EXPECT_FALSE(y->isReadOnly());
        EXPECT_TRUE(g.Edit(0)->isReadOnly());
        x->setFocus();
        x->selectAll();
        QTest::keyClicks(x, "70");
        QTest::keyClick(x, Qt::Key_Return);
        EXPECT_EQ(g.XAngleSlider()->value(), 70);
        EXPECT_DOUBLE_EQ(view->GetChart().GetViewAngleX(), 70.0);   // shown at once
        y->selectAll();
        QTest::keyClicks(y, "-45");
        QTest::keyClick(y, Qt::Key_Return);
        EXPECT_EQ(g.YAngleSlider()->value(), -45);
        EXPECT_DOUBLE_EQ(view->GetChart().GetViewAngleY(), -45.0);
        EXPECT_EQ(g.RefusedAngle(), "");
        // An angle outside the range, or no number, does not take: the box
        // shows the angle again and says why.
        for (const char* bad : {"95", "ab", "-5"}) {
            x->selectAll();
            QTest::keyClicks(x, bad);
            QTest::keyClick(x, Qt::Key_Return);
            EXPECT_EQ(g.XAngleSlider()->value(), 70) << bad;
            EXPECT_EQ(x->text(), "70") << bad;
            EXPECT_EQ(g.RefusedAngle(), "The angle is a whole number of degrees from 0 to 90.") << bad;
        }
        EXPECT_DOUBLE_EQ(view->GetChart().GetViewAngleX(), 70.0);
        sheet->accept();
        return dialog.result();
    };
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20), view->mapToGlobal(QPoint(20, 20)));
    bool chosen = false;
    CStatisticsView::SetMenuHook([&](QMenu& menu) { chosen = ChooseFromMenu(&menu, "Options..."); });
    QApplication::sendEvent(view, &event);
    CStatisticsView::SetMenuHook({});
    modalAnswer = {};
    ASSERT_TRUE(chosen);
    ASSERT_TRUE(ran);
    EXPECT_DOUBLE_EQ(view->GetRecord().dViewXAngle, 70.0);
    EXPECT_DOUBLE_EQ(view->GetRecord().dViewYAngle, -45.0);
}

} // namespace
