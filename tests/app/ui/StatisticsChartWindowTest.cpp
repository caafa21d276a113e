// The statistics chart windows in the program: titles, the choice of
// another chart, the profile settings per chart, printing, and the play
// control with the main frame's replay timer 471.
#include "app/ui/AppFixture.h"

#include "app/ui/MainFrame.h"
#include "chart/doc/StatisticsChartFile.h"
#include "chart/doc/ui/CStatisticsChartPlayDlg.h"
#include "chart/doc/ui/CStatisticsChartViewDlg.h"
#include "chart/doc/ui/CStatisticsDoc.h"
#include "chart/doc/ui/CStatisticsView.h"
#include "chart/ui/CStatisticsChartCtrl.h"
#include "model/CModelDefinition.h"
#include "platform/Archive.h"
#include "platform/Files.h"
#include "resources/ResourceIds.h"
#include "statistics/CStatisticsChartDefinition.h"
#include "support/BusModels.h"
#include "support/PdfText.h"
#include "uikit/MdiChildFrame.h"

#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QPdfWriter>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <algorithm>

namespace {

using qbtest::AppFixture;

class StatisticsChartWindowTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        ASSERT_TRUE(Start({}));
    }
    void TearDown() override
    {
        CStatisticsView::SetMenuHook({});
        AppFixture::TearDown();
    }
    std::vector<CStatisticsDoc*> Docs() const { return DocumentsOf<CStatisticsDoc>(res::IDR_STATISTICS_CHART); }

    // A PCI chart file of these views and samples, opened from File > Open.
    CStatisticsDoc* Open(std::vector<chartdoc::ChartViewRecord> views, int samples, const char* name = "c.sch")
    {
        qbtest::RegisterBusModels();
        CStatisticsSetup setup;
        setup.InitForBus(CModelDefinition::kBusPci, 0);
        chartdoc::CStatisticsSamples doc;
        doc.SetStatisticsSetup(setup, 0, 1);
        for (int i = 0; i < samples; ++i)
            doc.AddSample(chartdoc::Sample(doc.GetCounterCount(), 5 + i));
        plat::MemoryStream out;
        plat::Archive ar(out, plat::Archive::Mode::Store);
        chartdoc::StoreChartFile(ar, views, doc);
        const std::string path = env.Path(name);
        const std::vector<std::uint8_t> bytes = out.Bytes();
        if (!plat::WriteFileAtomic(path, bytes.data(), bytes.size()) || !OpenByFileMenu(path))
            return nullptr;
        const auto docs = Docs();
        return docs.empty() ? nullptr : docs.back();
    }
    static CStatisticsView* View(CStatisticsDoc* doc, int k = 0)
    {
        return dynamic_cast<CStatisticsView*>(doc->Views().at(static_cast<std::size_t>(k)));
    }
    static std::string Title(CStatisticsView* view)
    {
        return uikit::MdiChildFrame::FrameOf(view)->windowTitle().toStdString();
    }
    void Popup(CStatisticsView* view, const QString& caption)
    {
        bool chosen = false;
        CStatisticsView::SetMenuHook([&](QMenu& menu) {
            for (QAction* a : menu.actions())
                if (!a->isSeparator() && Caption(a) == caption) { a->trigger(); chosen = true; }
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20), view->mapToGlobal(QPoint(20, 20)));
        QApplication::sendEvent(view, &event);
        CStatisticsView::SetMenuHook({});
        ASSERT_TRUE(chosen) << caption.toStdString();
    }
    CStatisticsChartPlayDlg* PlayControl(CStatisticsView* view)
    {
        Popup(view, QStringLiteral("Chart Play Control..."));
        return Frame()->GetChartPlayDialog();
    }
    static chartdoc::ChartViewRecord Showing(int chart, int type = 3)
    {
        chartdoc::ChartViewRecord r;
        r.chartIndex = chart;
        r.eChartType = type;
        return r;
    }
};

TEST_F(StatisticsChartWindowTest, TitlesNameTheChartOrTheWindowNumber)
{
    CStatisticsDoc* doc = Open({Showing(0), Showing(1)}, 3);
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->Views().size(), 2u);
    const std::string name0 = doc->Samples().GetChartDefinition(0)->GetName();
    EXPECT_EQ(View(doc, 0)->GetChartTitle(), ": " + name0);
    EXPECT_EQ(Title(View(doc, 0)), doc->GetTitle() + ": " + name0);
    // Two windows of a document without a chart: numbered.
    CStatisticsDoc* none = Open({chartdoc::ChartViewRecord{}, chartdoc::ChartViewRecord{}}, 1, "none.sch");
    ASSERT_NE(none, nullptr);
    ASSERT_EQ(none->Views().size(), 2u);
    EXPECT_EQ(View(none, 0)->GetChartTitle(), "");
    EXPECT_EQ(Title(View(none, 1)), none->GetTitle() + ":2");
    EXPECT_EQ(View(none, 0)->ProfileSection(), "Chart");
    EXPECT_EQ(View(doc, 0)->ProfileSection(), "Chart: " + name0);
}

TEST_F(StatisticsChartWindowTest, ChoosingAnotherChartLeavesAPieForAColumnChart)
{
    CStatisticsDoc* doc = Open({Showing(0, 5)}, 4);
    ASSERT_NE(doc, nullptr);
    CStatisticsView* view = View(doc);
    // A chart that is no pie chart.
    int other = -1;
    for (int k = 1; const CStatisticsChartDefinition* c = doc->Samples().GetChartDefinition(k); ++k)
        if (!(c->GetOptionWord() & 0x1)) { other = k; break; }
    ASSERT_GT(other, 0);
    doc->SetPlayPosition(3);
    std::vector<std::string> offered;
    modalAnswer = [&](QDialog& dialog) -> std::optional<int> {
        auto* d = qobject_cast<CStatisticsChartViewDlg*>(&dialog);
        if (!d) return QDialog::Rejected;
        EXPECT_EQ(d->windowTitle(), "Startistics Chart View");
        EXPECT_EQ(d->List()->currentRow(), 0);
        for (int i = 0; i < d->List()->count(); ++i) offered.push_back(d->List()->item(i)->text().toStdString());
        d->List()->setCurrentRow(other);
        emit d->List()->itemDoubleClicked(d->List()->item(other));
        return dialog.result();
    };
    Popup(view, QStringLiteral("Statistics Chart..."));
    modalAnswer = {};
    ASSERT_FALSE(offered.empty());
    EXPECT_EQ(offered[0], doc->Samples().GetChartDefinition(0)->GetName());
    EXPECT_EQ(view->GetRecord().chartIndex, other);
    EXPECT_EQ(view->GetRecord().eChartType, 3);
    EXPECT_EQ(doc->Samples().GetPlayPosition(), 0u);
    EXPECT_EQ(Title(view), doc->GetTitle() + ": " + doc->Samples().GetChartDefinition(other)->GetName());
}

TEST_F(StatisticsChartWindowTest, ProfileSettingsFollowTheChart)
{
    CStatisticsDoc* doc = Open({Showing(0)}, 2);
    ASSERT_NE(doc, nullptr);
    CStatisticsView* view = View(doc);
    chartdoc::ChartViewRecord r = view->GetRecord();
    r.eChartType = 7;
    r.eChartLegend = 2;
    r.iPerspectivePos = 33;
    view->SetRecord(r);
    doc->Samples().GetChartDefinition(0)->SetVisibleSamples(9);
    view->SaveChartSettings();
    const std::string section = view->ProfileSection();
    EXPECT_EQ(appbase::FrameServices().GetProfileInt(section, "iPerspectivePos  ", 0), 33u);
    EXPECT_EQ(appbase::FrameServices().GetProfileInt(section, "VisibleSamples", 0), 9u);
    view->SetRecord(Showing(-1));
    doc->Samples().GetChartDefinition(0)->SetVisibleSamples(5);
    view->LoadChartSettings(0);
    EXPECT_EQ(view->GetRecord().eChartType, 7);
    EXPECT_EQ(view->GetRecord().eChartLegend, 2);
    EXPECT_EQ(view->GetRecord().iPerspectivePos, 33);
    EXPECT_EQ(doc->Samples().GetChartDefinition(0)->GetVisibleSamples(), 9u);
}

TEST_F(StatisticsChartWindowTest, PrintsOnePageHeadedWithThePath)
{
    CStatisticsDoc* doc = Open({Showing(0)}, 3, "printed.sch");
    ASSERT_NE(doc, nullptr);
    const std::string pdf = env.Path("chart.pdf");
    {
        QPdfWriter writer(QString::fromStdString(pdf));
        writer.setResolution(300);
        EXPECT_EQ(View(doc)->Print(writer), 1);
    }
    const std::string text = qbtest::PdfText(pdf);
    EXPECT_NE(text.find(doc->GetPathName()), std::string::npos) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), 1) << text;
}

TEST_F(StatisticsChartWindowTest, PlayControlStepsAndReplays)
{
    CStatisticsDoc* doc = Open({Showing(0)}, 10);
    ASSERT_NE(doc, nullptr);
    CStatisticsChartPlayDlg* play = PlayControl(View(doc));
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->GetDocument(), doc);
    EXPECT_EQ(play->windowTitle().toStdString(), "Chart Play Control for " + doc->GetTitle() + " : 10 samples");
    EXPECT_EQ(play->Slider()->maximum(), 9);
    EXPECT_EQ(play->Slider()->tickInterval(), 1);
    // "..>" from 7 by 3: the last sample; "<.." from 2 by 3: the first.
    doc->SetPlayPosition(7);
    play->UpdateControls(doc);
    play->StepSpin()->setValue(3);
    play->GetButton(CStatisticsChartPlayDlg::kForward)->click();
    EXPECT_EQ(doc->Samples().GetPlayPosition(), 9u);
    EXPECT_EQ(play->Slider()->value(), 9);
    doc->SetPlayPosition(2);
    play->GetButton(CStatisticsChartPlayDlg::kBack)->click();
    EXPECT_EQ(doc->Samples().GetPlayPosition(), 0u);
    play->GetButton(CStatisticsChartPlayDlg::kLast)->click();
    EXPECT_EQ(doc->Samples().GetPlayPosition(), 9u);
    play->Slider()->setValue(4);
    EXPECT_EQ(doc->Samples().GetPlayPosition(), 4u);
    play->GetButton(CStatisticsChartPlayDlg::kFirst)->click();
    EXPECT_EQ(doc->Samples().GetPlayPosition(), 0u);

    // ">" twice: the replay starts and stops.
    play->GetButton(CStatisticsChartPlayDlg::kPlay)->click();
    EXPECT_TRUE(Frame()->IsChartPlaying());
    EXPECT_EQ(Frame()->GetChartPlayPeriod(), 100u);
    EXPECT_EQ(play->GetButton(CStatisticsChartPlayDlg::kPlay)->text(), "||");
    EXPECT_FALSE(play->Slider()->isEnabled());
    EXPECT_FALSE(play->GetButton(CStatisticsChartPlayDlg::kLast)->isEnabled());
    // The window renaming itself leaves the replay running.
    View(doc)->OnUpdate();
    EXPECT_TRUE(Frame()->IsChartPlaying());
    play->GetButton(CStatisticsChartPlayDlg::kPlay)->click();
    EXPECT_FALSE(Frame()->IsChartPlaying());
    EXPECT_EQ(play->GetButton(CStatisticsChartPlayDlg::kPlay)->text(), ">");
    EXPECT_TRUE(play->Slider()->isEnabled());

    // At 100 ms it runs to the last sample, stops and attaches again.
    doc->SetPlayPosition(6);
    play->UpdateControls(doc);
    play->GetButton(CStatisticsChartPlayDlg::kPlay)->click();
    ASSERT_TRUE(Frame()->IsChartPlaying());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Frame()->IsChartPlaying(); }, 5000));
    EXPECT_EQ(doc->Samples().GetPlayPosition(), 9u);
    EXPECT_EQ(play->Slider()->value(), 9);
    EXPECT_TRUE(play->Slider()->isEnabled());
    EXPECT_EQ(play->GetButton(CStatisticsChartPlayDlg::kPlay)->text(), ">");
}

TEST_F(StatisticsChartWindowTest, OneSampleUnpinnedCloseAndClosingThePlayedDocument)
{
    CStatisticsDoc* one = Open({Showing(0)}, 1, "one.sch");
    ASSERT_NE(one, nullptr);
    CStatisticsChartPlayDlg* play = PlayControl(View(one));
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->Slider()->minimum(), 0);
    EXPECT_EQ(play->Slider()->maximum(), 0);
    EXPECT_EQ(play->Slider()->tickInterval(), 0);

    CStatisticsDoc* doc = Open({Showing(0)}, 10, "ten.sch");
    ASSERT_NE(doc, nullptr);
    play = PlayControl(View(doc));
    ASSERT_EQ(play->GetDocument(), doc);
    // An unpinned dialog closes after ">"; the replay goes on.
    play->Pin()->setChecked(false);
    play->IntervalCombo()->setCurrentIndex(9);   // 1000ms
    QPointer<CStatisticsChartPlayDlg> watched(play);
    play->GetButton(CStatisticsChartPlayDlg::kPlay)->click();
    EXPECT_TRUE(Frame()->IsChartPlaying());
    EXPECT_EQ(Frame()->GetChartPlayPeriod(), 1000u);
    QApplication::processEvents();
    EXPECT_TRUE(watched.isNull());
    EXPECT_EQ(Frame()->GetChartPlayDialog(), nullptr);
    // Closing the document being replayed stops the replay first.
    answer = uikit::IDNO;
    uikit::MdiChildFrame::FrameOf(View(doc))->close();
    QApplication::processEvents();
    const std::vector<CStatisticsDoc*> left = Docs();
    EXPECT_EQ(std::count(left.begin(), left.end(), doc), 0);
    EXPECT_FALSE(Frame()->IsChartPlaying());
    EXPECT_EQ(Frame()->GetChartPlayDocument(), nullptr);
    QTest::qWait(250);
}

} // namespace
