// "&Bookmarks..." (Alt+F2) of the trace windows through the program: the
// dialog over the parallel-bus trace's grid, its names kept in the trace,
// Go to moving the chosen markers; and over the serial trace's packet view.
#include "app/ui/SerialTraceWindowFixture.h"
#include "app/ui/TraceWindowFixture.h"

#include "panes/dialogs/ui/CBookmarkDlg.h"
#include "trace/CQBTrace.h"
#include "trace/serial/ui/CTracePacketCtrl.h"
#include "uikit/MdiChildFrame.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPushButton>
#include <QShortcut>

namespace {

// Presses one of the window's keys.
bool Press(QWidget* view, QKeySequence key)
{
    for (QShortcut* s : view->findChildren<QShortcut*>())
        if (s->key() == key && s->isEnabled())
            return QMetaObject::invokeMethod(s, "activated");
    return false;
}

std::vector<std::string> Names(const CBookmarkDlg& dialog)
{
    std::vector<std::string> names;
    for (int i = 0; i < dialog.List()->count(); ++i)
        names.push_back(dialog.List()->item(i)->text().toStdString());
    return names;
}

class TraceBookmarkDialog : public qbtest::TraceWindowFixture {
protected:
    // Alt+F2 in the view; the dialog answered by the test. false: no dialog.
    bool OpenDialog(QWidget* view, std::function<void(CBookmarkDlg&)> answer)
    {
        bool shown = false;
        modalAnswer = [&](QDialog& dialog) -> std::optional<int> {
            auto* bookmarks = dynamic_cast<CBookmarkDlg*>(&dialog);
            if (!bookmarks)
                return QDialog::Rejected;
            shown = true;
            answer(*bookmarks);
            return dialog.result() == QDialog::Accepted ? QDialog::Accepted : QDialog::Rejected;
        };
        EXPECT_TRUE(Press(view, QKeySequence(Qt::ALT | Qt::Key_F2)));
        modalAnswer = {};
        return shown;
    }
};

TEST_F(TraceBookmarkDialog, NamesBookmarksOfTheGridKeepsThemInTheTraceAndGoesToThem)
{
    CTraceView* view = OpenTrace(Trace(0, 40, 1, 2), "named.trc");
    ASSERT_NE(view, nullptr);
    CTraceDoc* doc = dynamic_cast<CTraceDoc*>(view->GetDocument());
    ASSERT_TRUE(WaitFor([&] { return doc->Views().size() == 2; }));
    auto* list = dynamic_cast<CTraceView*>(doc->Views()[1]);
    ASSERT_TRUE(WaitFor([&] { return list->IsInitialised(); }));
    Frame()->MdiArea()->setActiveSubWindow(uikit::MdiChildFrame::FrameOf(list));
    ASSERT_TRUE(WaitFor([&] { return Frame()->ActiveView() == list; }));
    CTraceGrid* g = list->GetGrid();
    ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_TRACE_EXPAND_ALL));
    ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_TRACE_CLEAR_BOOKMARKS));
    const std::int64_t trigger = list->GetDataSource().TriggerLine();

    // Row 10 bookmarked without a name: not listed; Add names it.
    g->GotoRow(10);
    ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_TRACE_TOGGLE_BOOKMARK));
    std::vector<std::string> before;
    ASSERT_TRUE(OpenDialog(list, [&](CBookmarkDlg& d) {
        before = Names(d);
        d.NameEdit()->setText("beta");
        d.AddButton()->click();
        d.CloseButton()->click();
    }));
    EXPECT_TRUE(before.empty());
    EXPECT_EQ(g->Bookmarks().All().size(), 1u);
    EXPECT_EQ(g->Bookmarks().All().at(10), std::optional<std::string>("beta"));

    // A second one at row 20; the list sorts them; the sample numbers count from the trigger.
    g->GotoRow(20);
    std::vector<std::string> names;
    std::string betaSample;
    ASSERT_TRUE(OpenDialog(list, [&](CBookmarkDlg& d) {
        d.NameEdit()->setText("alpha");
        d.AddButton()->click();
        names = Names(d);
        d.List()->clearSelection();
        d.List()->item(1)->setSelected(true);
        betaSample = d.SampleLabel()->text().toStdString();
        d.CloseButton()->click();
    }));
    EXPECT_EQ(names, (std::vector<std::string>{"alpha", "beta"}));
    EXPECT_EQ(betaSample, std::to_string(10 - trigger));
    // The trace holds them by line from its first saved sample, with their names; the other window too.
    std::vector<std::uint32_t> marks;
    std::map<std::uint32_t, std::string> texts;
    ASSERT_TRUE(doc->GetTrace().GetBookmarks(marks, texts));
    EXPECT_EQ(marks, (std::vector<std::uint32_t>{10u, 20u}));
    EXPECT_EQ(texts, (std::map<std::uint32_t, std::string>{{10u, "beta"}, {20u, "alpha"}}));
    EXPECT_EQ(view->GetGrid()->Bookmarks().All().size(), 2u);

    // Go to beta with Move Y: the window goes to row 10 and marker Y moves
    // there; afterwards the grid moves its own active marker again.
    const int active = list->GetActiveMarker();
    ASSERT_TRUE(OpenDialog(list, [&](CBookmarkDlg& d) {
        d.List()->clearSelection();
        d.List()->item(1)->setSelected(true);
        for (int m = 0; m < 3; ++m) d.MoveBox(m)->setChecked(m == 1);
        d.GoToButton()->click();
    }));
    EXPECT_EQ(g->CurrentLine(), 10);
    EXPECT_EQ(g->Markers().Get(3).line, 10) << "marker Y (slot 3)";
    EXPECT_EQ(g->GetMarkerMask(), 1 << active);

    // Delete both: gone from the grid and the trace.
    ASSERT_TRUE(OpenDialog(list, [&](CBookmarkDlg& d) {
        d.List()->selectAll();
        EXPECT_FALSE(d.GoToButton()->isEnabled());
        d.DeleteButton()->click();
        EXPECT_EQ(d.List()->count(), 0);
        d.CloseButton()->click();
    }));
    EXPECT_TRUE(g->Bookmarks().All().empty());
    ASSERT_TRUE(doc->GetTrace().GetBookmarks(marks, texts));
    EXPECT_TRUE(marks.empty());
}

class SerialBookmarkDialog : public qbtest::SerialTraceWindowFixture {};

TEST_F(SerialBookmarkDialog, ThePacketViewsBookmarksInTheDialog)
{
    CSerialTraceView* view = OpenPacketTrace("packets.str");
    ASSERT_NE(view, nullptr);
    CTracePacketCtrl* packets = view->GetPacketCtrl();
    ASSERT_TRUE(packets->isVisible());
    packets->RemoveAllBookmarks();
    packets->AddBookmark(3, "gamma");
    packets->AddBookmark(1, "delta");
    packets->MoveToRow(0);
    std::vector<std::string> names;
    std::vector<std::int32_t> rows;
    bool shown = false;
    modalAnswer = [&](QDialog& dialog) -> std::optional<int> {
        auto* d = dynamic_cast<CBookmarkDlg*>(&dialog);
        if (!d) return QDialog::Rejected;
        shown = true;
        names = Names(*d);
        rows = d->Rows();
        d->NameEdit()->setText("epsilon");
        d->AddButton()->click();
        d->List()->clearSelection();
        d->List()->item(0)->setSelected(true);   // delta
        d->GoToButton()->click();
        return QDialog::Accepted;
    };
    ASSERT_TRUE(Press(view, QKeySequence(Qt::ALT | Qt::Key_F2)));
    modalAnswer = {};
    ASSERT_TRUE(shown);
    EXPECT_EQ(names, (std::vector<std::string>{"delta", "gamma"}));
    EXPECT_EQ(rows, (std::vector<std::int32_t>{1, 3}));
    EXPECT_EQ(packets->Info()->currentRow, 1) << "gone to delta";
    EXPECT_EQ(packets->GetBookmarks().size(), 3u) << "epsilon at the row that was current";
}

} // namespace
