// The trace window's navigation through the program: the trigger and marker
// jumps, the jump dialog, bookmarks across windows, the waveform zoom and
// field templates, by the window's keys, the menus and the toolbars.

#include "app/ui/TraceWindowFixture.h"

#include "trace/CQBTrace.h"
#include "trace/ui/CJumpLineTimeDlg.h"
#include "resources/ToolbarResources.h"
#include "uikit/MdiChildFrame.h"
#include "uikit/StatusBar.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMdiArea>
#include <QRadioButton>
#include <QScrollBar>
#include <QShortcut>

#include <fstream>
#include <iterator>

namespace {

// Drives the trace window by command ids through the frame, by its shortcuts, and by menus and
// toolbar actions. The jump dialog is modal, so a test sets its answer with AnswerJump before it
// runs the command; the answer stays in place for later dialogs until another replaces it.
class TraceWindowNavigation : public qbtest::TraceWindowFixture {
protected:
    // Goes through the frame's routing to the active view, so with two windows open the right one
    // must be active first.
    bool Run(res::Id id) { return Frame()->ExecuteCommand(id); }
    // Presses one of the window's keys.
    static bool Press(CTraceView* view, QKeySequence key)
    {
        // Emits the shortcut's signal directly, so no keyboard focus is needed. A key that is
        // missing or whose shortcut is disabled gives false, which the callers assert on.
        for (QShortcut* s : view->findChildren<QShortcut*>())
            if (s->key() == key && s->isEnabled())
                return QMetaObject::invokeMethod(s, "activated");
        return false;
    }
    std::string StatusText() const { return Frame()->GetStatusBar()->MessageText().toStdString(); }
    static std::string Bytes(const std::string& path)
    {
        // Binary, so the bytes are compared without newline translation. A file that cannot be
        // opened reads as an empty string.
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // What the jump dialog is given and answers (kind -1: cancel).
    struct Answer {
        // 0 is an absolute line counted from the trigger, 1 a line relative to the current one, 2
        // an absolute time, 3 a time relative to the current line.
        int kind = 0;
        // A null string leaves the edit as the dialog filled it; an empty but non-null one would
        // clear it.
        QString absLine, relLine, absTime, relTime;
        // Index into the unit list, with -1 leaving the unit alone. The cases use 0 for
        // nanoseconds, 3 for seconds and 7 for clocks.
        int absUnit = -1, relUnit = -1;
    };
    // Answers the jump dialog: records what it showed, fills it, presses OK.
    void AnswerJump(const Answer& a)
    {
        // The answer is captured by value because the dialog opens after this method has returned,
        // when a temporary passed by the test is gone.
        modalAnswer = [this, a](QDialog& d) -> std::optional<int> {
            // A dialog of another class is cancelled, so it cannot block the test.
            auto* dlg = dynamic_cast<CJumpLineTimeDlg*>(&d);
            if (!dlg)
                return QDialog::Rejected;
            shown.clear();
            for (int k = 0; k < 4; ++k)
                if (dlg->KindButton(k)->isChecked())
                    shownKind = k;
            // What the dialog shows is recorded before anything is filled in, so an answer of kind
            // -1 serves to look at it without changing it.
            shown = {dlg->AbsLineEdit()->text(), dlg->RelLineEdit()->text(), dlg->AbsTimeEdit()->text(),
                     dlg->RelTimeEdit()->text()};
            shownUnits = {dlg->AbsUnitCombo()->currentIndex(), dlg->RelUnitCombo()->currentIndex()};
            eighthUnit = dlg->AbsUnitCombo()->itemText(7);
            if (a.kind < 0)
                return QDialog::Rejected;
            dlg->KindButton(a.kind)->setChecked(true);
            const std::pair<QLineEdit*, QString> edits[] = {{dlg->AbsLineEdit(), a.absLine},
                                                            {dlg->RelLineEdit(), a.relLine},
                                                            {dlg->AbsTimeEdit(), a.absTime},
                                                            {dlg->RelTimeEdit(), a.relTime}};
            for (const auto& [edit, text] : edits)
                if (!text.isNull())
                    edit->setText(text);
            if (a.absUnit >= 0)
                dlg->AbsUnitCombo()->setCurrentIndex(a.absUnit);
            if (a.relUnit >= 0)
                dlg->RelUnitCombo()->setCurrentIndex(a.relUnit);
            // accept() goes through the dialog's own check of the input. If that refuses, the
            // result is not Accepted and the hook answers Rejected, so a refused entry ends as a
            // cancel and does not leave the test waiting.
            dlg->accept();
            return dlg->result() == QDialog::Accepted ? QDialog::Accepted : QDialog::Rejected;
        };
    }
    // -1 until a jump dialog has been shown.
    int shownKind = -1;
    // Absolute line, relative line, absolute time, relative time, in the order of the kinds.
    std::vector<QString> shown;
    // The absolute time's unit, then the relative one's.
    std::vector<int> shownUnits;
    QString eighthUnit;
};

TEST_F(TraceWindowNavigation, TriggerFirstLastAndMarkerJumps)
{
    CTraceView* view = OpenTrace(Trace(0, 40, 0, 0), "jumps.trc");
    ASSERT_NE(view, nullptr);
    CTraceGrid* g = view->GetGrid();
    // With all lines shown, a row number is also a line number, so GotoRow and CurrentLine can be
    // compared directly.
    ASSERT_TRUE(Run(res::ID_TRACE_EXPAND_ALL));
    const std::pair<QKeySequence, std::int64_t> keys[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_End), 39},
        {QKeySequence(Qt::CTRL | Qt::Key_T), 20},   // the trigger
        {QKeySequence(Qt::CTRL | Qt::Key_Home), 0},
    };
    for (const auto& [key, line] : keys) {
        ASSERT_TRUE(Press(view, key)) << key.toString().toStdString();
        EXPECT_EQ(g->CurrentLine(), line) << key.toString().toStdString();
    }
    // A marker that is not set goes to line 0 and becomes active; a set one to its line.
    g->GotoRow(12);
    ASSERT_TRUE(Press(view, QKeySequence(Qt::Key_Y)));
    EXPECT_EQ(view->GetActiveMarker(), 1);
    EXPECT_TRUE(Frame()->QueryCommand(res::ID_TRACE_MARKER_Y_ACTIVE).checked);
    // SetMarker numbers X, Y and Z as 4, 3 and 2, while the active marker counts them 0, 1 and 2.
    // Line -1 unsets a marker.
    g->SetMarker(4, -1);
    g->SetMarker(2, 33);
    ASSERT_TRUE(Run(res::ID_TRACE_JUMP_MARKER_X));
    EXPECT_EQ(view->GetActiveMarker(), 0);
    EXPECT_EQ(g->CurrentLine(), 0);
    ASSERT_TRUE(Run(res::ID_TRACE_JUMP_MARKER_Z));
    EXPECT_EQ(view->GetActiveMarker(), 2);
    EXPECT_TRUE(view->MarkerButton(2)->isChecked());
    EXPECT_EQ(g->CurrentLine(), 33);
}

TEST_F(TraceWindowNavigation, WithoutTheTriggerInTheTraceTheTriggerJumpGoesToTheLastLine)
{
    qbtest::GoldenTrace t = Trace(0, 40, 0, 0);
    // The 40 saved lines are 10 to 49 of a trace of 50, so a trigger at 2 has no line in the
    // window.
    t.firstSaved = 10;
    t.traceLength = 50;
    t.triggerPosition = 2;   // before the first saved line
    CTraceView* view = OpenTrace(t, "notrigger.trc");
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(Run(res::ID_TRACE_EXPAND_ALL));
    // Away from the last line, so that ending on 39 is a real jump.
    view->GetGrid()->GotoRow(5);
    ASSERT_TRUE(Press(view, QKeySequence(Qt::CTRL | Qt::Key_T)));
    EXPECT_EQ(view->GetGrid()->CurrentLine(), 39);
    // Line 0 of the jump dialog is the last line too.
    AnswerJump({0, "-4"});
    ASSERT_TRUE(Press(view, QKeySequence(Qt::CTRL | Qt::Key_L)));
    EXPECT_EQ(view->GetGrid()->CurrentLine(), 35);
}

TEST_F(TraceWindowNavigation, TheJumpDialogGoesToLinesAndTimes)
{
    // 400 lines 30 ps apart from 7 us (clock 30 ps), the trigger at 200.
    CTraceView* view = OpenTrace(Trace(0, 400, 0, 0), "times.trc");
    ASSERT_NE(view, nullptr);
    CTraceGrid* g = view->GetGrid();
    ASSERT_TRUE(Run(res::ID_TRACE_EXPAND_ALL));
    // The line to start from, the dialog's answer and the line expected afterwards.
    struct Case {
        std::int64_t from;
        Answer answer;
        std::int64_t line;
    };
    const Case cases[] = {
        {0, {0, "0"}, 200},                                     // line 0 is the trigger
        {0, {0, "-5"}, 195},
        {0, {0, "-999"}, 0},                                    // before the first line
        {0, {0, "999"}, 399},                                   // after the last
        {10, {1, {}, "25"}, 35},
        {10, {1, {}, "-50"}, 0},
        {0, {2, {}, {}, "0", {}, 0}, 0},                        // a time before the first stamp
        {0, {2, {}, {}, "1", {}, 3}, 399},                      // one second: after the last
        {0, {2, {}, {}, "7009", {}, 0}, 300},                   // on a stamp: 7009 ns
        {0, {2, {}, {}, "7003", {}, 0}, 100},
        {0, {2, {}, {}, "300000", {}, 7}, 399},                 // clocks of 30 ps: 9 us
        {50, {3, {}, {}, {}, "5", {}, 7}, 55},                  // five clocks on
        {50, {3, {}, {}, {}, "-10", {}, 7}, 40},                // ten clocks back
    };
    int i = 0;
    for (const Case& c : cases) {
        // Sets the start for the relative cases and keeps the cases independent of each other.
        g->GotoRow(static_cast<std::int32_t>(c.from));
        AnswerJump(c.answer);
        ASSERT_TRUE(Press(view, QKeySequence(Qt::CTRL | Qt::Key_L))) << i;
        EXPECT_EQ(g->CurrentLine(), c.line) << "case " << i;
        EXPECT_EQ(view->GetJumpMemory().kind, c.answer.kind) << "case " << i;
        ++i;
    }
    // It reopens with the last answer of each kind; its eighth unit is "clocks".
    AnswerJump({-1});
    ASSERT_TRUE(Run(res::ID_TRACE_JUMP_LINE_TIME));
    // The last case was a relative time, so that kind is selected again.
    EXPECT_EQ(shownKind, 3);
    // Each edit holds the last value entered for its own kind, however many jumps of other kinds
    // came after it. "999" is the last absolute line, "-50" the last relative one.
    EXPECT_EQ(shown, (std::vector<QString>{"999", "-50", "300000", "-10"}));
    EXPECT_EQ(shownUnits, (std::vector<int>{7, 7}));
    EXPECT_EQ(eighthUnit, "clocks");
    // A number that does not parse is refused: the dialog stays, nothing moves.
    g->GotoRow(77);
    boxes.clear();
    // "7e" begins like a number but its exponent is missing, so taking the leading 7 would be
    // wrong.
    AnswerJump({2, {}, {}, "7e", {}, 0});
    ASSERT_TRUE(Run(res::ID_TRACE_JUMP_LINE_TIME));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Please enter a number.");
    EXPECT_EQ(g->CurrentLine(), 77);
    // The refused answer had kind 2; the memory still has the kind of the last jump that was
    // accepted.
    EXPECT_EQ(view->GetJumpMemory().kind, 3);
    // Cancel changes nothing either.
    AnswerJump({-1});
    ASSERT_TRUE(Run(res::ID_TRACE_JUMP_LINE_TIME));
    EXPECT_EQ(g->CurrentLine(), 77);
}

TEST_F(TraceWindowNavigation, AHiddenTargetIsUncoveredFirst)
{
    CTraceView* view = OpenTrace(Trace(0, 40, 1, 0), "hidden.trc");
    ASSERT_NE(view, nullptr);
    CTraceGrid* g = view->GetGrid();
    ASSERT_TRUE(g->Filters().collapse);   // lines 4k+1 .. 4k+3 hidden
    ASSERT_FALSE(g->IsLineShown(6));
    AnswerJump({0, "-14"});   // trigger 20 - 14
    ASSERT_TRUE(Press(view, QKeySequence(Qt::CTRL | Qt::Key_L)));
    EXPECT_TRUE(g->IsLineShown(6));
    EXPECT_TRUE(g->IsLineShown(5));    // its group opened
    EXPECT_FALSE(g->IsLineShown(9));   // the next one stays closed
    EXPECT_EQ(g->CurrentLine(), 6);
}

TEST_F(TraceWindowNavigation, ZoomStepsAndZoomBetweenMarkers)
{
    CTraceView* view = OpenTrace(Trace(0, 40, 1, 1), "zoom.trc");
    ASSERT_NE(view, nullptr);
    // Wide enough that a single line stretched over the grid would pass the limit of 300 pixels,
    // which the marker zoom below relies on.
    Frame()->resize(1400, 900);
    uikit::MdiChildFrame::FrameOf(view)->resize(1200, 600);
    // Lets the new sizes reach the grid before its width is read.
    QApplication::processEvents();
    CTraceGrid* g = view->GetGrid();
    ASSERT_GT(g->viewport()->width(), 800);
    ASSERT_TRUE(g->IsWaveformView());
    struct Step {
        int from;
        res::Id command;
        int zoom;
    };
    // Zooming in doubles and zooming out halves, kept within 2 to 300: 200 would give 400 and
    // stops at 300, 3 would give 1 and stops at 2. At a limit the value stays as it is.
    const Step steps[] = {
        {150, res::ID_TRACE_ZOOM_IN, 300},  {200, res::ID_TRACE_ZOOM_IN, 300}, {300, res::ID_TRACE_ZOOM_IN, 300},
        {3, res::ID_TRACE_ZOOM_OUT, 2},     {2, res::ID_TRACE_ZOOM_OUT, 2},    {40, res::ID_TRACE_ZOOM_OUT, 20},
    };
    for (const Step& s : steps) {
        view->SetZoom(s.from);
        // Cleared after the starting zoom is set, so the flag checked below can come only from the
        // command.
        view->GetDocument()->SetModifiedFlag(false);
        ASSERT_TRUE(Run(s.command));
        EXPECT_EQ(g->GetZoomFactor(), s.zoom) << s.from;
        EXPECT_EQ(view->ZoomBar()->value(), s.zoom) << s.from;
        // In the waveform view the lines run across as columns, so the zoom factor is the width of
        // a column in pixels.
        EXPECT_EQ(g->GetColWidth(5), s.zoom) << s.from;
        EXPECT_EQ(view->GetDocument()->IsModified(), s.zoom != s.from) << s.from;   // unchanged: nothing done
    }
    // The zoom bar: steps of 1, pages of 10, within 2..300.
    struct Move {
        int from;
        QAbstractSlider::SliderAction action;
        int zoom;
    };
    // A page is 10 and a step is 1, cut at the ends: 295 + 10 stops at 300, 5 - 10 at 2.
    const Move moves[] = {
        {295, QAbstractSlider::SliderPageStepAdd, 300}, {100, QAbstractSlider::SliderPageStepSub, 90},
        {5, QAbstractSlider::SliderPageStepSub, 2},     {300, QAbstractSlider::SliderSingleStepAdd, 300},
        {40, QAbstractSlider::SliderSingleStepSub, 39},  {2, QAbstractSlider::SliderSingleStepSub, 2},
    };
    for (const Move& m : moves) {
        view->SetZoom(m.from);
        view->ZoomBar()->triggerAction(m.action);
        EXPECT_EQ(g->GetZoomFactor(), m.zoom) << m.from << " " << m.action;
        EXPECT_EQ(g->GetColWidth(3), m.zoom) << m.from << " " << m.action;
    }
    // The keys: + and -.
    view->SetZoom(16);
    ASSERT_TRUE(Press(view, QKeySequence(Qt::Key_Plus)));
    // Doubled from 16, and the minus key halves it back.
    EXPECT_EQ(g->GetZoomFactor(), 32);
    ASSERT_TRUE(Press(view, QKeySequence(Qt::Key_Minus)));
    EXPECT_EQ(g->GetZoomFactor(), 16);
    // The marker zooms are in View > Zoom.
    const std::pair<std::vector<std::string>, const char*> zoomItems[] = {
        {{"View", "Zoom", "Zoom X-Y"}, "Zoom &X-Y"},
        {{"View", "Zoom", "Zoom X-Z"}, "Zoom X-&Z"},
        {{"View", "Zoom", "Zoom Y-Z"}, "Zoom &Y-Z"},
    };
    // The path names the item without its mnemonic; the text checked is the full caption with the
    // ampersand.
    for (const auto& [path, text] : zoomItems) {
        QAction* item = MenuItem(path);
        ASSERT_NE(item, nullptr) << text;
        EXPECT_EQ(item->text().toStdString(), text);
    }
    // X and Y on one line: that line fills the grid, at most 300 pixels.
    g->SetMarker(4, 10);
    g->SetMarker(3, 10);
    ASSERT_TRUE(ChooseMenu({"View", "Zoom", "Zoom X-Y"}));
    QRect first;
    // The left edge of the first visible column, so the part of the grid taken by the fixed
    // columns does not count as room for lines.
    g->GetCellRect(g->GetLeftCol(), 0, &first);
    EXPECT_EQ(g->GetZoomFactor(), std::clamp(g->viewport()->width() - first.left(), 2, 300));
    EXPECT_EQ(g->GetZoomFactor(), 300);   // one line would be wider
    EXPECT_EQ(g->GetLeftCol(), 10);
    // X to Z over 20 lines: the grid shows them.
    g->SetMarker(2, 29);
    ASSERT_TRUE(ChooseMenu({"View", "Zoom", "Zoom X-Z"}));
    QApplication::processEvents();
    EXPECT_EQ(g->GetLeftCol(), 10);
    EXPECT_GE(g->GetRightCol(), 29);
    // Columns have whole-pixel widths, so a remainder may show a little more than asked: 20
    // columns in 915 pixels are 45 wide and leave 15 pixels. Up to two columns past the marker are
    // accepted.
    EXPECT_LE(g->GetRightCol(), 31);
    // Zooming moves the view, not the markers.
    EXPECT_EQ(g->Markers().Get(4).line, 10);
    EXPECT_EQ(g->Markers().Get(2).line, 29);
    // Y to Z over 10 lines (Y moved to 20): the grid starts at Y and shows Z.
    g->SetMarker(3, 20);
    ASSERT_TRUE(ChooseMenu({"View", "Zoom", "Zoom Y-Z"}));
    QApplication::processEvents();
    EXPECT_EQ(g->GetLeftCol(), 20);
    EXPECT_GE(g->GetRightCol(), 29);
    EXPECT_LE(g->GetRightCol(), 31);
    // The list view has no zoom: the menu's items are off.
    ASSERT_TRUE(Run(res::ID_TRACE_WAVEFORM_VIEW));
    // Switched to the list, where lines are rows and the factor has no use.
    EXPECT_FALSE(Frame()->QueryCommand(res::ID_TRACE_ZOOM_IN).enabled);
    for (const char* item : {"Zoom X-Y", "Zoom X-Z", "Zoom Y-Z"})
        EXPECT_FALSE(ChooseMenu({"View", "Zoom", item})) << item;
    // The jumps stay on, which shows that the zoom items are off because of the view type and not
    // for want of an active trace window.
    EXPECT_TRUE(Frame()->QueryCommand(res::ID_TRACE_JUMP_TRIGGER).enabled);
}

TEST_F(TraceWindowNavigation, BookmarksReachGridTraceAndTheSecondWindowAndWrap)
{
    // Both views: a waveform window and a list window on one trace.
    CTraceView* view = OpenTrace(Trace(0, 40, 1, 2), "marks.trc");
    ASSERT_NE(view, nullptr);
    CTraceDoc* doc = dynamic_cast<CTraceDoc*>(view->GetDocument());
    // The second window may arrive after the first view is ready, and it is initialised
    // separately, so both are awaited.
    ASSERT_TRUE(WaitFor([&] { return doc->Views().size() == 2; }));
    auto* list = dynamic_cast<CTraceView*>(doc->Views()[1]);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(WaitFor([&] { return list->IsInitialised(); }));
    Frame()->MdiArea()->setActiveSubWindow(uikit::MdiChildFrame::FrameOf(list));
    // Commands go to the active view. Without this wait the next ones could still reach the
    // waveform window.
    ASSERT_TRUE(WaitFor([&] { return Frame()->ActiveView() == list; }));
    CTraceGrid* g = list->GetGrid();
    ASSERT_TRUE(Run(res::ID_TRACE_EXPAND_ALL));
    // The fixture's bookmarks go first.
    ASSERT_FALSE(g->Bookmarks().All().empty());
    ASSERT_TRUE(Run(res::ID_TRACE_CLEAR_BOOKMARKS));
    // With no bookmark left the key is still accepted, and the status bar says why nothing moves.
    ASSERT_TRUE(Press(list, QKeySequence(Qt::Key_F2)));
    EXPECT_EQ(StatusText(), "Warning: No bookmarks defined");
    // Set in falling order, so the sorted list read back from the trace does not just repeat the
    // order of entry.
    for (std::int32_t line : {30, 5}) {
        g->GotoRow(line);
        ASSERT_TRUE(Press(list, QKeySequence(Qt::CTRL | Qt::Key_F2)));
    }
    // Reads the marks from the trace itself, apart from the copies held by the two grids.
    const auto traceMarks = [&] {
        std::vector<std::uint32_t> marks;
        std::map<std::uint32_t, std::string> texts;
        doc->GetTrace().GetBookmarks(marks, texts);
        return marks;
    };
    EXPECT_EQ(traceMarks(), (std::vector<std::uint32_t>{5, 30}));
    EXPECT_TRUE(g->Bookmarks().Contains(5));
    EXPECT_TRUE(g->Bookmarks().Contains(30));
    EXPECT_TRUE(view->GetGrid()->Bookmarks().Contains(5));   // the other window
    EXPECT_TRUE(view->GetGrid()->Bookmarks().Contains(30));
    struct Step {
        std::int32_t from;
        QKeySequence key;
        std::int64_t to;
    };
    // The search leaves out the current line, so from 5 the next is 30. Past the last bookmark it
    // goes on at the first, 31 to 5, and backwards before the first at the last, 5 to 30.
    const Step steps[] = {
        {0, QKeySequence(Qt::Key_F2), 5},
        {5, QKeySequence(Qt::Key_F2), 30},
        {31, QKeySequence(Qt::Key_F2), 5},     // wraps
        {39, QKeySequence(Qt::Key_F2), 5},     // from the last line
        {29, QKeySequence(Qt::SHIFT | Qt::Key_F2), 5},
        {5, QKeySequence(Qt::SHIFT | Qt::Key_F2), 30},   // wraps
        {0, QKeySequence(Qt::SHIFT | Qt::Key_F2), 30},   // from line 0
    };
    for (const Step& s : steps) {
        g->GotoRow(s.from);
        ASSERT_TRUE(Press(list, s.key));
        EXPECT_EQ(g->CurrentLine(), s.to) << s.from << " " << s.key.toString().toStdString();
    }
    // Toggling again removes it everywhere; Clear Bookmarks removes the rest.
    g->GotoRow(30);
    // The command toggles, so on a marked line it removes the mark, here in the trace and in the
    // other window as well.
    ASSERT_TRUE(Run(res::ID_TRACE_TOGGLE_BOOKMARK));
    EXPECT_EQ(traceMarks(), (std::vector<std::uint32_t>{5}));
    EXPECT_FALSE(view->GetGrid()->Bookmarks().Contains(30));
    ASSERT_TRUE(Run(res::ID_TRACE_CLEAR_BOOKMARKS));
    EXPECT_TRUE(traceMarks().empty());
    EXPECT_TRUE(g->Bookmarks().All().empty());
    EXPECT_TRUE(view->GetGrid()->Bookmarks().All().empty());
}

TEST_F(TraceWindowNavigation, TemplatesRoundTripAndAnEmptyOneChangesNothing)
{
    CTraceView* view = OpenTrace(Trace(0, 40, 1, 0), "tpl.trc");
    ASSERT_NE(view, nullptr);
    CTraceGrid* g = view->GetGrid();
    // Answers both template dialogs with the given path and cancels a file dialog of any other
    // title. The path is captured by value, since the responder is used after this call and stays
    // until the next one.
    const auto answerFile = [&](const std::string& path) {
        uikit::SetFileDialogResponder([path](const uikit::FileDialogRequest& r) {
            uikit::FileDialogResult result;
            result.accepted = r.title == "Load Template" || r.title == "Save Template";
            result.path = path;
            return result;
        });
    };
    const std::string a = env.Path("a.tpl"), b = env.Path("b.tpl"), empty = env.Path("empty.tpl");
    // The File menu holds the three commands with their captions.
    const std::pair<std::vector<std::string>, const char*> items[] = {
        {{"File", "Load Template..."}, "Loa&d Template..."},
        {{"File", "Save Template..."}, "Save &Template..."},
        {{"File", "Load Default Template"}, "Load Default Te&mplate"},
    };
    for (const auto& [path, text] : items) {
        QAction* item = MenuItem(path);
        ASSERT_NE(item, nullptr) << text;
        EXPECT_EQ(item->text().toStdString(), text);
    }
    answerFile(a);
    ASSERT_TRUE(ChooseMenu({"File", "Save Template..."}));
    // The size of the saved layout, against which the later steps compare.
    const std::size_t columns = g->FieldSet(0).GetCount();
    ASSERT_GT(columns, 2u);
    // Another layout, then the template back.
    ASSERT_TRUE(g->RemoveField(1, 0));
    view->StoreLayout();
    // Makes sure that the layout differs from the template, or loading it would prove nothing.
    ASSERT_EQ(g->FieldSet(0).GetCount(), columns - 1);
    ASSERT_TRUE(ChooseMenu({"File", "Load Template..."}));
    EXPECT_EQ(g->FieldSet(0).GetCount(), columns);
    // The grid has one column more than the field set has fields.
    EXPECT_EQ(g->GetNumberCols(), static_cast<int>(columns) + 1);
    answerFile(b);
    ASSERT_TRUE(ChooseMenu({"File", "Save Template..."}));
    // Saving the loaded template again gives the same bytes, so nothing that a template holds was
    // lost on the way.
    EXPECT_EQ(Bytes(a), Bytes(b));
    EXPECT_GT(Bytes(a).size(), 36u);
    // An empty file: nothing changes, nothing is said.
    std::ofstream(empty).close();
    // A field is taken out again, so a load that reset the layout would show as the full count.
    ASSERT_TRUE(g->RemoveField(1, 0));
    view->StoreLayout();
    boxes.clear();
    answerFile(empty);
    ASSERT_TRUE(ChooseMenu({"File", "Load Template..."}));
    EXPECT_EQ(g->FieldSet(0).GetCount(), columns - 1);
    EXPECT_TRUE(boxes.empty());
    // A missing file is reported and changes nothing.
    answerFile(env.Path("none.tpl"));
    ASSERT_TRUE(ChooseMenu({"File", "Load Template..."}));
    // One box, counted from the clearing before the empty file, which added none.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Failed to open document.");
    EXPECT_EQ(g->FieldSet(0).GetCount(), columns - 1);
    // Load Default Template: the bus model's fields again.
    ASSERT_TRUE(ChooseMenu({"File", "Load Default Template"}));
    EXPECT_EQ(g->FieldSet(0).GetCount(), columns);
}

TEST_F(TraceWindowNavigation, TheToolbarsAndTheContextMenuActOnTheActiveTraceWindow)
{
    // End to end: File > Open of a fixture, then the Jump and Bookmarks
    // toolbars' buttons.
    CTraceView* view = OpenTrace(Trace(0, 40, 0, 0), "toolbar.trc");
    ASSERT_NE(view, nullptr);
    CTraceGrid* g = view->GetGrid();
    ASSERT_TRUE(Run(res::ID_TRACE_EXPAND_ALL));
    // The actions' state is refreshed first because QAction::trigger() does nothing on a disabled
    // action, and a stale state would make the click vanish.
    const auto click = [&](res::Id id) {
        Frame()->UpdateCommandUI();
        QAction* action = Frame()->CommandAction(id);
        EXPECT_TRUE(action->isEnabled()) << id;
        action->trigger();
    };
    click(res::ID_TRACE_JUMP_LAST);
    EXPECT_EQ(g->CurrentLine(), 39);
    click(res::ID_TRACE_JUMP_TRIGGER);
    EXPECT_EQ(g->CurrentLine(), 20);
    click(res::ID_TRACE_TOGGLE_BOOKMARK);
    click(res::ID_TRACE_JUMP_FIRST);
    EXPECT_EQ(g->CurrentLine(), 0);
    click(res::ID_TRACE_NEXT_BOOKMARK);
    EXPECT_EQ(g->CurrentLine(), 20);
    g->SetMarker(3, 7);
    click(res::ID_TRACE_JUMP_MARKER_Y);
    EXPECT_EQ(g->CurrentLine(), 7);
    AnswerJump({0, "11"});
    click(res::ID_TRACE_JUMP_LINE_TIME);
    EXPECT_EQ(g->CurrentLine(), 31);
    // The context menu's bookmark items are the same commands.
    view->ShowContextMenu(view->mapToGlobal(QPoint(50, 80)));
    ASSERT_NE(view->ContextMenu(), nullptr);
    QAction* previous = nullptr;
    // Found by the command id in the action's data, so the search does not depend on the caption.
    for (QAction* a : view->ContextMenu()->actions())
        if (a->data().toUInt() == res::ID_TRACE_PREVIOUS_BOOKMARK)
            previous = a;
    ASSERT_NE(previous, nullptr);
    ASSERT_TRUE(previous->isEnabled());
    previous->trigger();
    EXPECT_EQ(g->CurrentLine(), 20);
    view->ContextMenu()->close();
    // The toolbars hold the buttons.
    for (res::Id bar : {res::IDR_TB_JUMP, res::IDR_TB_BOOKMARKS, res::IDR_TB_ZOOM}) {
        const res::ToolbarResource* tb = res::FindToolbarResource(bar);
        ASSERT_NE(tb, nullptr);
    }
    // Without a trace window the commands are off.
    dynamic_cast<CTraceDoc*>(view->GetDocument())->OnCloseDocument();
    // Lets the closing finish before the commands are queried again.
    QApplication::processEvents();
    Frame()->UpdateCommandUI();
    for (res::Id id : {res::ID_TRACE_JUMP_TRIGGER, res::ID_TRACE_JUMP_LINE_TIME, res::ID_TRACE_NEXT_BOOKMARK})
        EXPECT_FALSE(Frame()->CommandAction(id)->isEnabled()) << id;
}

} // namespace

namespace {

// The window is closed from inside its own modal dialog. The command must come back from it
// normally, and the view must be destroyed afterwards and not during the call.
TEST_F(TraceWindowNavigation, ClosingTheWindowEndsItsOpenJumpDialog)
{
    CTraceView* view = OpenTrace(Trace(0, 40, 0, 0), "closing.trc");
    ASSERT_NE(view, nullptr);
    // Becomes null when the view is destroyed, so the end can be tested without touching the old
    // pointer.
    QPointer<CTraceView> alive(view);
    int result = -1;
    bool registered = false;
    modalAnswer = [&](QDialog& d) -> std::optional<int> {
        // The view keeps a pointer to its open dialog, which is how closing the window can end it.
        registered = view->GetOpenDialog() == &d;
        uikit::MdiChildFrame::FrameOf(view)->close();
        result = d.result();
        return result;
    };
    ASSERT_TRUE(Run(res::ID_TRACE_JUMP_LINE_TIME));
    EXPECT_TRUE(registered);
    // Neither QDialog::Rejected (0) nor QDialog::Accepted (1), so it cannot be taken for an answer
    // of the user.
    EXPECT_EQ(result, 3);   // ended from outside
    EXPECT_TRUE(TraceDocs().empty());
    // Deletion posted with deleteLater() is carried out here on purpose, before the check that the
    // view is gone.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

} // namespace

namespace {

TEST_F(TraceWindowNavigation, BeforeTheTraceIsReadyOnlyTheTemplateCommandsAreOn)
{
    // A view without a parent and without a loaded trace, as it is before initialisation.
    auto holder = std::make_unique<CTraceView>(nullptr);
    CTraceView& view = *holder;
    const std::pair<res::Id, bool> cases[] = {
        {res::ID_TRACE_JUMP_TRIGGER, false},     {res::ID_TRACE_JUMP_LINE_TIME, false},
        {res::ID_TRACE_JUMP_FIRST, false},       {res::ID_TRACE_JUMP_MARKER_X, false},
        {res::ID_TRACE_MARKER_Y_ACTIVE, false},  {res::ID_TRACE_TOGGLE_BOOKMARK, false},
        {res::ID_TRACE_NEXT_BOOKMARK, false},    {res::ID_TRACE_ZOOM_IN, false},
        {res::ID_TRACE_ZOOM_YZ, false},          {res::ID_TRACE_LOAD_TEMPLATE, true},
        {res::ID_TRACE_SAVE_TEMPLATE, true},     {res::ID_TRACE_LOAD_DEFAULT_TEMPLATE, true},
    };
    for (const auto& [id, on] : cases) {
        uikit::CmdUI ui(id);
        // The view answers for the command even when it turns it off; the state is in the enabled
        // flag, not in the return value.
        EXPECT_TRUE(view.OnUpdateCmdUI(ui)) << id;
        EXPECT_EQ(ui.enabled, on) << id;
    }
    // A jump before the trace is loaded does nothing; the trigger jump says so.
    ASSERT_TRUE(Start({}));
    EXPECT_TRUE(view.OnCmdMsg(res::ID_TRACE_JUMP_TRIGGER));
    // Sent as a command the jump counts as handled but does not run, since it is off. Called
    // directly below, it runs and reports the missing trigger line.
    EXPECT_NE(StatusText(), "Warning: Trigger line is outside trace");
    view.OnJumpTrigger();
    EXPECT_EQ(StatusText(), "Warning: Trigger line is outside trace");
    view.OnJumpLineTime();
    // The line and time jump returns before it opens its dialog.
    EXPECT_TRUE(dialogs.empty());
    // -1 is the current line of a grid without lines.
    EXPECT_EQ(view.GetGrid()->CurrentLine(), -1);
}

} // namespace
