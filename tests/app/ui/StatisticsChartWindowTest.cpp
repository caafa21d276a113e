// The statistics chart windows in the program: titles, the choice of
// another chart, the profile settings per chart, printing, and the play
// control with the main frame's replay timer 471.
#include "app/ui/AppFixture.h"

#include "app/ui/MainFrame.h"
#include "chart/doc/StatisticsChartFile.h"
#include "chart/doc/ui/CStatisticsChartPlayDlg.h"
#include "uikit/PushPinButton.h"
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
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <algorithm>

namespace {

using qbtest::AppFixture;

// Writes small PCI chart files, opens them through the program's own File > Open and drives the
// resulting windows, their popup menu, the options sheet and the play control as a user would.
// Open builds the file and hands back the newest document, View picks one of its windows, and
// Popup runs a menu command on that window. A command that brings up a modal dialog finishes it
// inside Popup, so modalAnswer has to be set before Popup is called. The main frame holds the play
// control and the replay state, so tests ask Frame() for both.
class StatisticsChartWindowTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        ASSERT_TRUE(Start({}));
    }
    void TearDown() override
    {
        // The menu hook is static and would outlive the fixture, so it is emptied before the
        // windows go down with the base class.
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
        // The setup goes in before the samples, because the loop below asks the document for its
        // counter count to build each one.
        doc.SetStatisticsSetup(setup, 0, 1);
        // Sample i is made with 5 + i, so ten samples run from 5 to 14 and no two are alike.
        for (int i = 0; i < samples; ++i)
            doc.AddSample(chartdoc::Sample(doc.GetCounterCount(), 5 + i));
        plat::MemoryStream out;
        plat::Archive ar(out, plat::Archive::Mode::Store);
        chartdoc::StoreChartFile(ar, views, doc);
        const std::string path = env.Path(name);
        const std::vector<std::uint8_t> bytes = out.Bytes();
        // The menu is not tried when the write fails. Either failure gives null, which callers
        // must test before using the document.
        if (!plat::WriteFileAtomic(path, bytes.data(), bytes.size()) || !OpenByFileMenu(path))
            return nullptr;
        const auto docs = Docs();
        // Some tests open a second file while the first is still open, so the last document in the
        // list is taken as the one just opened.
        return docs.empty() ? nullptr : docs.back();
    }
    static CStatisticsView* View(CStatisticsDoc* doc, int k = 0)
    {
        // A window index past the end throws from at(), and a view of another class comes back as
        // null.
        return dynamic_cast<CStatisticsView*>(doc->Views().at(static_cast<std::size_t>(k)));
    }
    static std::string Title(CStatisticsView* view)
    {
        // This is the caption of the surrounding child frame, document title included, not just
        // the chart part that GetChartTitle returns.
        return uikit::MdiChildFrame::FrameOf(view)->windowTitle().toStdString();
    }
    // Runs one command of the window's popup menu by its caption. The hook receives the menu and
    // triggers the matching action, so the command has run to its end by the time sendEvent
    // returns.
    void Popup(CStatisticsView* view, const QString& caption)
    {
        bool chosen = false;
        CStatisticsView::SetMenuHook([&](QMenu& menu) {
            for (QAction* a : menu.actions())
                if (!a->isSeparator() && Caption(a) == caption) { a->trigger(); chosen = true; }
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20), view->mapToGlobal(QPoint(20, 20)));
        QApplication::sendEvent(view, &event);
        // The hook refers to locals of this function, so it must be gone before the function
        // returns.
        CStatisticsView::SetMenuHook({});
        // A failed ASSERT here leaves only Popup, not the test that called it; callers check a
        // result of their own, such as a non-null dialog or a flag set in the dialog.
        ASSERT_TRUE(chosen) << caption.toStdString();
    }
    CStatisticsChartPlayDlg* PlayControl(CStatisticsView* view)
    {
        Popup(view, QStringLiteral("Chart Play Control..."));
        // The dialog belongs to the frame, not to the view, so a later call for another document's
        // window can change which document it plays.
        return Frame()->GetChartPlayDialog();
    }
    // A view record for one chart, with the other fields at their defaults. Type 3 is the column
    // chart, 5 the pie, and chart -1 stands for no chart.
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
    // The separator is part of the chart title itself, so the window caption is simply the
    // document title followed by it.
    EXPECT_EQ(View(doc, 0)->GetChartTitle(), ": " + name0);
    EXPECT_EQ(Title(View(doc, 0)), doc->GetTitle() + ": " + name0);
    // Two windows of a document without a chart: numbered.
    CStatisticsDoc* none = Open({chartdoc::ChartViewRecord{}, chartdoc::ChartViewRecord{}}, 1, "none.sch");
    ASSERT_NE(none, nullptr);
    ASSERT_EQ(none->Views().size(), 2u);
    // Default records name no chart. The chart title is then empty, the second window is told
    // apart by ":2", and both the caption and the profile section do without a chart name.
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
    // Starts at 1 because chart 0 is the one on show, and ends when the lookup returns null after
    // the last chart. Bit 0 of the option word marks a pie chart; if every other chart had it,
    // other would stay -1 and the next check would fail.
    for (int k = 1; const CStatisticsChartDefinition* c = doc->Samples().GetChartDefinition(k); ++k)
        if (!(c->GetOptionWord() & 0x1)) { other = k; break; }
    ASSERT_GT(other, 0);
    // Moves off sample 0 so that the return to 0 after the new choice can be seen.
    doc->SetPlayPosition(3);
    std::vector<std::string> offered;
    // Called while Popup is still running, which is why it may refer to locals of the test. A
    // dialog of another class is rejected, and offered then stays empty and fails the test.
    modalAnswer = [&](QDialog& dialog) -> std::optional<int> {
        auto* d = qobject_cast<CStatisticsChartViewDlg*>(&dialog);
        if (!d) return QDialog::Rejected;
        EXPECT_EQ(d->windowTitle(), "Startistics Chart View");
        EXPECT_EQ(d->List()->currentRow(), 0);
        for (int i = 0; i < d->List()->count(); ++i) offered.push_back(d->List()->item(i)->text().toStdString());
        d->List()->setCurrentRow(other);
        // The double click on the row is what accepts the choice, so no button is pressed; the
        // dialog's result is ready on the next line.
        emit d->List()->itemDoubleClicked(d->List()->item(other));
        return dialog.result();
    };
    Popup(view, QStringLiteral("Statistics Chart..."));
    modalAnswer = {};
    ASSERT_FALSE(offered.empty());
    EXPECT_EQ(offered[0], doc->Samples().GetChartDefinition(0)->GetName());
    EXPECT_EQ(view->GetRecord().chartIndex, other);
    // The pie type 5 does not suit the new chart, so the window falls back to type 3, the column
    // chart.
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
    // The number of visible samples lives in the chart definition, not in the view record, so it
    // is set, saved and later checked separately.
    doc->Samples().GetChartDefinition(0)->SetVisibleSamples(9);
    view->SaveChartSettings();
    const std::string section = view->ProfileSection();
    // The two blanks at the end of this key are part of its name; without them the lookup would
    // ask for another key.
    EXPECT_EQ(appbase::FrameServices().GetProfileInt(section, "iPerspectivePos  ", 0), 33u);
    EXPECT_EQ(appbase::FrameServices().GetProfileInt(section, "VisibleSamples", 0), 9u);
    // Wipes what was just saved, from the record and from the definition, so that the checks below
    // can pass only on values read back from the profile.
    view->SetRecord(Showing(-1));
    doc->Samples().GetChartDefinition(0)->SetVisibleSamples(5);
    // The chart is passed as an argument because the record now names none.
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
    // The extracted text has one form feed per page, so a single one agrees with the page count of
    // 1 that Print returned.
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
    // Positions count from 0, so ten samples end at 9.
    EXPECT_EQ(play->Slider()->maximum(), 9);
    EXPECT_EQ(play->Slider()->tickInterval(), 1);
    // "..>" from 7 by 3: the last sample; "<.." from 2 by 3: the first.
    doc->SetPlayPosition(7);
    play->UpdateControls(doc);
    play->StepSpin()->setValue(3);
    // 7 + 3 would be 10, past the end, so the step stops at 9.
    play->GetButton(CStatisticsChartPlayDlg::kForward)->click();
    EXPECT_EQ(doc->Samples().GetPlayPosition(), 9u);
    EXPECT_EQ(play->Slider()->value(), 9);
    doc->SetPlayPosition(2);
    // The controls are not updated first, so the slider still stands at 9. The step counts from
    // the document's position: 2 - 3 is below zero and stops at 0, where counting from the slider
    // would give 6.
    play->GetButton(CStatisticsChartPlayDlg::kBack)->click();
    EXPECT_EQ(doc->Samples().GetPlayPosition(), 0u);
    play->GetButton(CStatisticsChartPlayDlg::kLast)->click();
    EXPECT_EQ(doc->Samples().GetPlayPosition(), 9u);
    // Setting the slider moves the document too, so the two follow each other in both directions.
    play->Slider()->setValue(4);
    EXPECT_EQ(doc->Samples().GetPlayPosition(), 4u);
    play->GetButton(CStatisticsChartPlayDlg::kFirst)->click();
    EXPECT_EQ(doc->Samples().GetPlayPosition(), 0u);

    // ">" twice: the replay starts and stops.
    play->GetButton(CStatisticsChartPlayDlg::kPlay)->click();
    EXPECT_TRUE(Frame()->IsChartPlaying());
    // 100 ms is the period when no interval has been picked in the dialog.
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
    // Three steps lead from 6 to 9, about 300 ms at this period; 5000 ms is only the upper limit.
    // The wait keeps the event loop running, without which the timer could not fire.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Frame()->IsChartPlaying(); }, 5000));
    EXPECT_EQ(doc->Samples().GetPlayPosition(), 9u);
    EXPECT_EQ(play->Slider()->value(), 9);
    EXPECT_TRUE(play->Slider()->isEnabled());
    EXPECT_EQ(play->GetButton(CStatisticsChartPlayDlg::kPlay)->text(), ">");
}

// The play control's tips come with the "DialogToolTips" option only.
TEST_F(StatisticsChartWindowTest, PlayControlTipsOnlyWithTheDialogToolTipsOption)
{
    for (int on : {0, 1}) {
        // Set before the dialog is made; each round checks a dialog created under its own value of
        // the option.
        app->SetDialogToolTips(on);
        CStatisticsDoc* doc = Open({Showing(0)}, 10, on ? "tips-on.sch" : "tips-off.sch");
        ASSERT_NE(doc, nullptr);
        CStatisticsChartPlayDlg* play = PlayControl(View(doc));
        ASSERT_NE(play, nullptr);
        const std::pair<QWidget*, const char*> tips[] = {
            {play->GetButton(CStatisticsChartPlayDlg::kPlay), "Play or pause the replay"},
            {play->GetButton(CStatisticsChartPlayDlg::kFirst), "Go to the first sample"},
            {play->GetButton(CStatisticsChartPlayDlg::kForwardPage), "Step on by the visible samples"},
            {play->Slider(), "The sample shown last"},
        };
        for (const auto& [control, text] : tips) {
            const std::string tip = control->toolTip().toStdString();
            // With the option on, the tip need only contain the text; with it off, it must be
            // empty.
            if (on)
                EXPECT_NE(tip.find(text), std::string::npos) << tip;
            else
                EXPECT_EQ(tip, "") << text;
        }
        // The push pin keeps its own "Pin" without the option.
        const std::string pin = play->Pin()->toolTip().toStdString();
        if (on)
            EXPECT_NE(pin.find("Keep the dialog open after play"), std::string::npos) << pin;
        else
            EXPECT_EQ(pin, "Pin");
        // The dialog is made once per frame: closed, the next one is made anew.
        QPointer<CStatisticsChartPlayDlg> watched(play);
        play->close();
        // A closed dialog is destroyed through a deferred delete, and those events are sent by
        // hand here, in up to 20 tries. If the dialog survived, the second round would test the
        // one made without tips.
        for (int i = 0; i < 20 && watched; ++i)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(watched.isNull());
    }
    app->SetDialogToolTips(0);
}

TEST_F(StatisticsChartWindowTest, OneSampleUnpinnedCloseAndClosingThePlayedDocument)
{
    CStatisticsDoc* one = Open({Showing(0)}, 1, "one.sch");
    ASSERT_NE(one, nullptr);
    CStatisticsChartPlayDlg* play = PlayControl(View(one));
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->Slider()->minimum(), 0);
    EXPECT_EQ(play->Slider()->maximum(), 0);
    // With one sample the slider has the single position 0, and the tick interval is 0 as there is
    // nothing to step over.
    EXPECT_EQ(play->Slider()->tickInterval(), 0);

    CStatisticsDoc* doc = Open({Showing(0)}, 10, "ten.sch");
    ASSERT_NE(doc, nullptr);
    // The first document is still open; the play control now has to follow the second one.
    play = PlayControl(View(doc));
    ASSERT_EQ(play->GetDocument(), doc);
    // An unpinned dialog closes after ">"; the replay goes on.
    play->Pin()->setChecked(false);
    // At one second a step, the ten samples take long enough that the replay is still running when
    // the dialog has gone and the document is closed.
    play->IntervalCombo()->setCurrentIndex(9);   // 1000ms
    QPointer<CStatisticsChartPlayDlg> watched(play);
    play->GetButton(CStatisticsChartPlayDlg::kPlay)->click();
    EXPECT_TRUE(Frame()->IsChartPlaying());
    EXPECT_EQ(Frame()->GetChartPlayPeriod(), 1000u);
    QApplication::processEvents();
    // The frame must forget the dialog as well as destroy it, or it would hand out a dead pointer;
    // the next check covers that.
    EXPECT_TRUE(watched.isNull());
    EXPECT_EQ(Frame()->GetChartPlayDialog(), nullptr);
    // Closing the document being replayed stops the replay first.
    answer = uikit::IDNO;
    uikit::MdiChildFrame::FrameOf(View(doc))->close();
    QApplication::processEvents();
    const std::vector<CStatisticsDoc*> left = Docs();
    // The document may be destroyed by now, so its address is only compared with those still
    // listed and never followed.
    EXPECT_EQ(std::count(left.begin(), left.end(), doc), 0);
    EXPECT_FALSE(Frame()->IsChartPlaying());
    EXPECT_EQ(Frame()->GetChartPlayDocument(), nullptr);
    QTest::qWait(250);
}

} // namespace

#include "chart/cf_ChartView.h"
#include "chart/doc/ui/CChartOptionsAxisGridPropPg.h"
#include "chart/doc/ui/CChartOptionsMaximumScalePropPg.h"
#include "chart/doc/ui/CChartOptionsMiscPropPg.h"
#include "chart/doc/ui/CStatisticsOptionChartTypePropPg.h"
#include "chart/doc/ui/CStatisticsOptionGeometryPropPg.h"
#include "chart/doc/ui/CStatisticsOptionsPropSheet.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

namespace {

// placeholder
class StatisticsChartOptionsTest : public StatisticsChartWindowTest {
protected:
    // The options sheet from the window's menu, run by f.
    void Options(CStatisticsView* view, std::function<void(CStatisticsOptionsPropSheet&)> f)
    {
        // The function is copied into the answer and runs on the open sheet. It should finish with
        // accept or reject, since the result returned below is whatever it left in the dialog. An
        // ASSERT that fails inside it ends only that function.
        modalAnswer = [f](QDialog& dialog) -> std::optional<int> {
            auto* sheet = qobject_cast<CStatisticsOptionsPropSheet*>(&dialog);
            if (!sheet) return QDialog::Rejected;
            f(*sheet);
            return dialog.result();
        };
        Popup(view, QStringLiteral("Options..."));
        modalAnswer = {};
    }
};

TEST_F(StatisticsChartOptionsTest, PagesShowTheWindowsSettingsAndOkTakesThem)
{
    CStatisticsDoc* doc = Open({Showing(0)}, 4);
    ASSERT_NE(doc, nullptr);
    CStatisticsView* view = View(doc);
    CStatisticsChartDefinition* def = doc->Samples().GetChartDefinition(0);
    def->SetUnit("MB/s");
    def->SetMaxValue(266);
    // Clearing bit 0 before the sheet opens is what makes the pie type and its preview come up
    // disabled.
    def->SetOptionWord(def->GetOptionWord() & ~0x1u);   // no pie chart
    const bool pie = false;
    // The checks sit in a function that would be skipped without a word if the sheet never opened;
    // this flag makes that case fail.
    bool ran = false;
    Options(view, [&](CStatisticsOptionsPropSheet& s) {
        ran = true;
        EXPECT_EQ(s.windowTitle(), "Statistics Options");
        ASSERT_EQ(s.PageCount(), 5);
        const char* titles[5] = {"Chart Type", "Geometry", "Maximum Scale", "Axis/Grid", "Miscellaneous"};
        for (int i = 0; i < 5; ++i) EXPECT_EQ(s.Page(i)->Title(), titles[i]);
        // Mode and type buttons count from 0 while the record counts from 1, so button 2 is chart
        // type 3. The scale and legend buttons use the record's own numbers.
        EXPECT_TRUE(s.TypePage().ModeButton(1)->isChecked());
        EXPECT_TRUE(s.TypePage().TypeButton(2)->isChecked());   // Column Bar
        EXPECT_EQ(s.TypePage().TypeButton(5)->isEnabled(), pie);
        EXPECT_EQ(s.TypePage().Preview(6)->isEnabled(), pie);
        EXPECT_EQ(s.ScalePage().Button(1)->text(), "266 MB/s");
        // The second choice is three quarters of the chart's maximum: 266 x 0.75 = 199.5.
        EXPECT_EQ(s.ScalePage().Button(2)->text(), "199.5 MB/s");
        EXPECT_TRUE(s.ScalePage().Button(1)->isChecked());
        EXPECT_TRUE(s.AxisPage().Box(1)->isChecked());    // X front/bottom
        EXPECT_FALSE(s.AxisPage().Box(0)->isChecked());
        EXPECT_TRUE(s.MiscPage().LegendButton(1)->isChecked());
        EXPECT_EQ(s.MiscPage().VisibleEdit()->text(), "5");
        // Visible samples 0 and 21 are refused; the sheet stays.
        for (const char* bad : {"0", "21"}) {
            // Emptied in each round so that the count below is of this attempt's message alone.
            boxes.clear();
            s.MiscPage().VisibleEdit()->setText(QString::fromLatin1(bad));
            s.accept();
            EXPECT_TRUE(s.isVisible()) << bad;
            EXPECT_EQ(boxes.size(), 1u) << bad;
        }
        s.MiscPage().VisibleEdit()->setText(QStringLiteral("8"));
        s.TypePage().ModeButton(0)->click();
        s.TypePage().TypeButton(0)->click();    // Area
        s.ScalePage().Button(0)->setChecked(true);
        s.AxisPage().Box(2)->setChecked(true);   // X grid
        s.MiscPage().LegendButton(2)->setChecked(true);
        s.accept();
    });
    ASSERT_TRUE(ran);
    const chartdoc::ChartViewRecord& r = view->GetRecord();
    EXPECT_EQ(r.eDisplayMode, 1);
    EXPECT_EQ(r.eChartType, 1);
    EXPECT_EQ(r.eMaxScaleIdx, 0);
    EXPECT_EQ(r.bXgrid, 1);
    EXPECT_EQ(r.eChartLegend, 2);
    // This setting goes to the chart definition, the others above to the window's record.
    EXPECT_EQ(def->GetVisibleSamples(), 8u);
}

TEST_F(StatisticsChartOptionsTest, GeometrySlidersPreviewAndCancelKeepsTheStoredSettings)
{
    CStatisticsDoc* doc = Open({Showing(0)}, 4);
    ASSERT_NE(doc, nullptr);
    CStatisticsView* view = View(doc);
    // A copy, not a reference, as it has to hold the old settings while the sheet is in use.
    const chartdoc::ChartViewRecord before = view->GetRecord();
    Options(view, [&](CStatisticsOptionsPropSheet& s) {
        // 250 % height/width shows the slider at 150.
        view->GetChartCtrl()->SetProportions(250, 50);
        s.SetActivePage(1);
        CStatisticsOptionGeometryPropPg& g = s.GeometryPage();
        EXPECT_EQ(g.HeightSlider()->value(), 150);
        EXPECT_EQ(g.Edit(0)->text(), "250");
        EXPECT_EQ(g.Edit(4)->text(), "0.00");
        // The blank perspective choice changes nothing; "Normal" moves to 50.
        g.PerspectiveSlider()->setValue(30);
        EXPECT_EQ(g.PerspectiveCombo()->currentIndex(), 3);
        // Qt sends activated only when a user picks an entry, so the test emits it; setting the
        // index from code would not do.
        emit g.PerspectiveCombo()->activated(3);
        EXPECT_EQ(g.PerspectiveSlider()->value(), 30);
        EXPECT_EQ(g.Edit(4)->text(), "0.30");
        emit g.PerspectiveCombo()->activated(1);
        EXPECT_EQ(g.PerspectiveSlider()->value(), 50);
        EXPECT_EQ(g.Edit(4)->text(), "0.50");
        g.DepthSlider()->setValue(120);
        // The slider position is not the percentage itself: 120 on the slider gives a depth of
        // 160.
        EXPECT_EQ(g.Edit(1)->text(), "160");
        EXPECT_DOUBLE_EQ(view->GetChart().GetDepthRatio(), 160.0);   // shown at once
        g.XAngleSlider()->setValue(45);
        EXPECT_EQ(g.Edit(2)->text(), "45");
        EXPECT_DOUBLE_EQ(view->GetChart().GetViewAngleX(), 45.0);
        s.reject();
    });
    // The sliders changed the chart on screen while the sheet was open, but Cancel must leave the
    // stored record equal in every compared field.
    EXPECT_EQ(view->GetRecord(), before);
}

} // namespace
