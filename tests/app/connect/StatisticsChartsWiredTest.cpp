// The statistics charts end to end with the 25x simulator: a chart of the
// user's own made on the chart definitions page through the customize and
// display element dialogs, shown live after F11, its legend line the value
// the test computes from the simulator's samples, then replayed with the
// play control.
#include "SimulatorSessionFixture.h"

#include "app/ui/FileNewFilesPropPg.h"
#include "app/ui/FileNewPropSheet.h"
#include "chart/doc/ui/CStatisticsChartPlayDlg.h"
#include "chart/doc/ui/CStatisticsDoc.h"
#include "chart/doc/ui/CStatisticsView.h"
#include "chart/ui/CStatisticsChartCtrl.h"
#include "grid/ui/CLexEdit.h"
#include "resources/ResourceIds.h"
#include "setup/ui/CInsertSequencerDlg.h"
#include "statistics/CStatisticsChartDefinition.h"
#include "statistics/CStatisticsChartElementDefinition.h"
#include "statistics/ui/CStatisticsControlGrid.h"
#include "statistics/ui/CStatisticsControlView.h"
#include "statistics/ui/CStatisticsCustomizeViewDlg.h"
#include "statistics/ui/CStatisticsCustomizeViewGrid.h"
#include "statistics/ui/CStatisticsDisplayElementDlg.h"
#include "statistics/ui/CStatisticsSetupDoc.h"
#include "statistics/ui/CStatisticsSetupView.h"
#include "uikit/GridCheckBoxType.h"
#include "uikit/GridEllipsisType.h"
#include "uikit/MdiChildFrame.h"

#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <cstdio>
#include <cstdlib>

namespace {

// A value as the legend writes it, by its size (an independent reading of
// the chart's rule: "%.f" below 0.01, "%.3f" below 1, "%.2f" below 10).
std::string LegendValue(const std::string& name, double v)
{
    char text[128];
    // The bounds are tried from the smallest up, so the first match decides: 0 gives "(0)", 0.5
    // gives "(0.500)", 2 gives "(2.00)" and 246 gives "(246.0)". A negative value also takes the
    // first case and shows no decimals.
    const char* format = v < 0.01 ? "%s (%.f)" : v < 1 ? "%s (%.3f)" : v < 10 ? "%s (%.2f)" : "%s (%.1f)";
    std::snprintf(text, sizeof text, format, name.c_str(), v);
    return text;
}

// With QB_SHOT_DIR set, pictures of the windows go there (to look at).
void WiredShot(QWidget* w, const char* name)
{
    if (const char* dir = std::getenv("QB_SHOT_DIR"))
        w->grab().save(QString::fromLatin1(dir) + "/" + name + ".png");
}

// Modal dialogs are answered by a table of handlers keyed by dialog class, which On fills; a
// dialog without an entry goes to AnswerConnectDialogs. Grid cells and popup menus are driven by
// synthetic mouse and context menu events, so the tests pass through the same handlers as a user's
// clicks.
class StatisticsChartsWiredTest : public qbtest::SimulatorSessionFixture {
protected:
    void TearDown() override
    {
        // The menu hooks are static and hold references to locals of the test, so they must not
        // outlast it.
        CStatisticsControlView::SetMenuHook({});
        CStatisticsView::SetMenuHook({});
        qbtest::SimulatorSessionFixture::TearDown();
    }
    std::vector<CStatisticsSetupDoc*> Docs() const { return DocumentsOf<CStatisticsSetupDoc>(res::IDR_STATISTICS_SETUP); }
    // Registers f for dialogs of class D and makes the table the answer to modal dialogs. f has to
    // close the dialog itself, since its result is what is handed back. Entries stay until the
    // same class is registered again, so handlers for nested dialogs can be set up one after the
    // other.
    template <class D> void On(std::function<void(D&)> f)
    {
        // The key is D's own class name, and the lookup uses the dialog's runtime class name; this
        // match is what makes the static_cast valid.
        handlers[D::staticMetaObject.className()] = [f](QDialog& d) { f(static_cast<D&>(d)); };
        modalAnswer = [this](QDialog& dialog) -> std::optional<int> {
            auto it = handlers.find(dialog.metaObject()->className());
            if (it == handlers.end()) return AnswerConnectDialogs(dialog);
            it->second(dialog);
            return dialog.result();
        };
    }
    // chosen is only ever set to true, so the caller starts it at false and can tell afterwards
    // that the caption was not in the menu.
    static void ChoosePopup(const QString& caption, QMenu& menu, bool& chosen)
    {
        for (QAction* a : menu.actions())
            if (!a->isSeparator() && Caption(a) == caption) { a->trigger(); chosen = true; }
    }
    static void ClickEllipsis(uikit::GridCtrl* grid, int col, int row)
    {
        QRect rect;
        grid->GetCellRect(col, row, &rect);
        const QPoint at = uikit::GridEllipsisType::ButtonRect(rect).center();
        QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, at);
    }
    std::map<std::string, std::function<void(QDialog&)>> handlers;
};

TEST_F(StatisticsChartsWiredTest, AChartOfOnesOwnShownLiveAndReplayed)
{
    ASSERT_TRUE(StartConnected()) << Log();
    // The run below is to start from a board that has already reported its statistics as idle;
    // StartConnected waits only for the analyzer's report.
    ASSERT_TRUE(WaitFor([this] { return Log().find("Statistics sampling halted") != std::string::npos; })) << Log();

    // File New: a PCI statistics setup.
    modalAnswer = [this](QDialog& dialog) -> std::optional<int> {
        auto* sheet = qobject_cast<CFileNewPropSheet*>(&dialog);
        if (!sheet) return AnswerConnectDialogs(dialog);
        QListWidget* list = sheet->FilesPage().List();
        // The row is found by its text, so the test does not depend on the order of the file
        // types.
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text() == QStringLiteral("Statistics Setup")) list->setCurrentRow(i);
        sheet->OkButton()->click();
        return dialog.result();
    };
    app->OnCmdMsg(res::ID_FILE_NEW_SHEET);
    ASSERT_EQ(Docs().size(), 1u);
    CStatisticsSetupDoc* setupDoc = Docs()[0];
    CStatisticsSetupView* setupView = setupDoc->GetSetupView();
    setupView->GetTabs()->setCurrentIndex(0);
    CStatisticsControlView* page = setupView->GetControlView(0);
    ASSERT_NE(page, nullptr);
    CStatisticsControlGrid* grid = page->GetGrid();
    // Taken before the insertion, this count is also the index of the first chart of the user's
    // own: with 5 built-in charts in rows 0 to 4, "Mine" is expected at 5.
    const int builtIn = page->GetBuiltInChartCount();

    // Right-clicks the name cell of row 0 and triggers the caption from the hook. sendEvent
    // returns after the event is handled, so the hook, which refers to chosen and caption, can be
    // cleared before they go out of scope.
    auto popup = [&](const QString& caption) {
        bool chosen = false;
        CStatisticsControlView::SetMenuHook([&](QMenu& menu) { ChoosePopup(caption, menu, chosen); });
        QRect rect;
        grid->GetCellRect(1, 0, &rect);
        QContextMenuEvent event(QContextMenuEvent::Mouse, rect.center(), grid->viewport()->mapToGlobal(rect.center()));
        QApplication::sendEvent(grid->viewport(), &event);
        CStatisticsControlView::SetMenuHook({});
        return chosen;
    };
    // Only "Mine" is to show.
    ASSERT_TRUE(popup(QStringLiteral("Select None")));
    // The last built-in row is made current first, as the new chart is expected directly behind
    // it.
    grid->GotoRow(builtIn - 1);
    On<CInsertSequencerDlg>([](CInsertSequencerDlg& d) {
        d.NameEdit()->setText(QStringLiteral("Mine"));
        d.accept();
    });
    ASSERT_TRUE(popup(QStringLiteral("Insert Chart...")));
    ASSERT_EQ(page->GetChart(builtIn)->GetName(), "Mine");

    // One element through both dialogs: counter definition 16, times 2.
    On<CStatisticsDisplayElementDlg>([](CStatisticsDisplayElementDlg& e) {
        e.OperatorButton(3)->click();   // "x"
        e.NumberEdit()->setText(QStringLiteral("2"));
        e.AddNumberButton()->click();
        // The counter is picked last, yet the equation read back below has it first: entry 0 is
        // the counter, entry 2 the number.
        e.CounterList()->setCurrentRow(16);
        WiredShot(&e, "element");
        e.accept();
    });
    On<CStatisticsCustomizeViewDlg>([](CStatisticsCustomizeViewDlg& d) {
        d.UnitEdit()->setText(QStringLiteral("events"));
        d.MaxEdit()->setText(QStringLiteral("100000"));
        d.AddNewButton()->click();
        // The new chart had no elements, so the one just added is in row 0. The click runs the
        // element dialog to its end before this handler goes on to accept.
        ClickEllipsis(d.GetGrid(), 1, 0);
        WiredShot(&d, "customize");
        d.accept();
    });
    ClickEllipsis(grid, 1, builtIn);
    const CStatisticsChartDefinition* mine = page->GetChart(builtIn);
    ASSERT_EQ(mine->GetElementCount(), 1u);
    const CStatisticsChartElementDefinition* element = mine->GetElementAt(0);
    ASSERT_EQ(element->GetEquation().size(), 3u);
    EXPECT_EQ(element->GetEquation()[0].GetPosition(), 16u);
    EXPECT_EQ(element->GetEquation()[2].GetText(), "2");
    QRect box;
    grid->GetCellRect(0, builtIn, &box);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, uikit::GridCheckBoxType::BoxRect(box).center());
    ASSERT_EQ(mine->GetShowFlag(), 1u);
    Frame()->resize(1280, 900);
    uikit::MdiChildFrame::FrameOf(setupView)->showMaximized();
    QApplication::processEvents();
    WiredShot(Frame(), "setup");
    // From here the handler table is out of use, and only the connect dialogs get an answer other
    // than cancel.
    modalAnswer = [this](QDialog& dialog) { return AnswerConnectDialogs(dialog); };

    // F11: the board's 601 {0} opens the live chart of "Mine".
    Frame()->UpdateCommandUI();
    ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_RUN_STATISTICS)) << Frame()->DisabledReason(res::ID_RUN_STATISTICS);
    // Looked up afresh at each call, since the document appears only after the run has started; an
    // empty slot or a consumer of another type gives null.
    auto live = [this] { return dynamic_cast<CStatisticsDoc*>(Frame()->GetDataConsumer(CStatisticsDoc::kConsumerSlot)); };
    ASSERT_TRUE(WaitFor([&] { return live() != nullptr; })) << Log();
    CStatisticsDoc* chart = live();
    ASSERT_EQ(chart->Views().size(), 1u);
    auto* view = dynamic_cast<CStatisticsView*>(chart->Views()[0]);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(uikit::MdiChildFrame::FrameOf(view)->windowTitle().toStdString(), chart->GetTitle() + ": Mine");

    // After three 701 reports, halted: the legend line is the element's
    // value at the last sample, counter 16 of the sample times 2.
    ASSERT_TRUE(WaitFor([&] { return chart->Samples().GetSampleCount() >= 3; })) << Log();
    ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_HALT_STATISTICS));
    // Reports still under way after the halt get time to arrive, so that the count and the play
    // position below belong to a finished series.
    QTest::qWait(300);
    const std::size_t n = chart->Samples().GetSampleCount();
    const std::size_t last = chart->Samples().GetPlayPosition();
    ASSERT_EQ(last, n - 1);
    // Computes the legend line from the raw sample, without the chart's own equation code: a count
    // of 123 becomes 246 and reads "NewChart1 (246.0)". The element dialog's handler sets no name,
    // hence the name expected here.
    auto expected = [&](std::size_t k) {
        const chartdoc::Sample& s = *chart->Samples().GetSample(k);
        return LegendValue("NewChart1", static_cast<double>(static_cast<std::int64_t>(s[16])) * 2.0);
    };
    view->RenderChart(QSize(640, 480));
    ASSERT_EQ(view->GetChartCtrl()->GetLegendLines().size(), 1u);
    EXPECT_EQ(view->GetChartCtrl()->GetLegendLines()[0], expected(last));
    // With a count of 0 the legend check would hold whatever the factor, so the sample has to be
    // nonzero to prove the doubling.
    EXPECT_NE(chart->Samples().GetSample(last)->at(16), 0u);

    uikit::MdiChildFrame::FrameOf(view)->showMaximized();
    QApplication::processEvents();
    WiredShot(Frame(), "chart");
    // Chart Play Control from the window's menu: "|<" shows sample 0; ">"
    // at 100 ms runs to the last sample and stops.
    bool chosen = false;
    CStatisticsView::SetMenuHook([&](QMenu& menu) { ChoosePopup(QStringLiteral("Chart Play Control..."), menu, chosen); });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(30, 30), view->mapToGlobal(QPoint(30, 30)));
    QApplication::sendEvent(view, &event);
    CStatisticsView::SetMenuHook({});
    ASSERT_TRUE(chosen);
    // The play dialog does not go through modalAnswer: it stays open beside the chart, and its
    // buttons are clicked from here.
    CStatisticsChartPlayDlg* play = Frame()->GetChartPlayDialog();
    ASSERT_NE(play, nullptr);
    play->GetButton(CStatisticsChartPlayDlg::kFirst)->click();
    EXPECT_EQ(chart->Samples().GetPlayPosition(), 0u);
    // The legend lines are read after a fresh render, so that they belong to the new play
    // position.
    view->RenderChart(QSize(640, 480));
    EXPECT_EQ(view->GetChartCtrl()->GetLegendLines().at(0), expected(0));
    play->GetButton(CStatisticsChartPlayDlg::kPlay)->click();
    EXPECT_TRUE(Frame()->IsChartPlaying());
    // WaitFor lets the play run on; the end is recognised by the playing state, not by a fixed
    // time, as the number of samples varies from run to run.
    ASSERT_TRUE(WaitFor([&] { return !Frame()->IsChartPlaying(); })) << Log();
    EXPECT_EQ(chart->Samples().GetPlayPosition(), chart->Samples().GetSampleCount() - 1);
    WiredShot(play, "play");
    if (const char* dir = std::getenv("QB_SHOT_DIR")) {
        EXPECT_TRUE(chart->DoSave(std::string(dir) + "/live.sch"));
    }

    // Shift+F11 finds the charts shown.
    Frame()->UpdateCommandUI();
    // The live chart's window is still open, so the command is expected to leave only a message in
    // the status bar.
    Frame()->OnShowStatistics();
    EXPECT_EQ(Message(), "Warning: Statistics already shown");
}

} // namespace
