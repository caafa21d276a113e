// The waveform view of a parallel-bus trace and the jumps of both views,
// as a user meets them: the wheel scrolls the lines and Ctrl+wheel zooms
// around the pointer, each bus value is written inside its segment, the
// corner reads "Field\Value" once, Best Fit and Fit to Window of the
// context menu fit the view, and a jump (trigger, search hit) puts its
// line in the middle of the view.

#include "app/ui/TraceWindowFixture.h"

#include "app/ui/MainFrame.h"
#include "model/CSearchField.h"
#include "search/CSearchEventPattern.h"
#include "search/CSearchSetup.h"
#include "trace/parallel/TraceCellTexts.h"
#include "support/WidgetImage.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QImage>
#include <QMenu>
#include <QShortcut>
#include <QWheelEvent>

namespace {

class TraceWaveformView : public qbtest::TraceWindowFixture {
protected:
    static bool Press(CTraceView* view, QKeySequence key)
    {
        for (QShortcut* s : view->findChildren<QShortcut*>())
            if (s->key() == key && s->isEnabled())
                return QMetaObject::invokeMethod(s, "activated");
        return false;
    }
    // One wheel turn of notches (positive: away from the user) at a point.
    static void Wheel(CTraceGrid* g, QPoint at, int notches, Qt::KeyboardModifiers modifiers = {})
    {
        QWheelEvent event(QPointF(at), QPointF(g->viewport()->mapToGlobal(at)), QPoint(), QPoint(0, 120 * notches),
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(g->viewport(), &event);
    }
    // The line (column) under a viewport point.
    static int LineAt(CTraceGrid* g, QPoint at)
    {
        int col = -1;
        std::int32_t row = -1;
        g->GetCellFromPoint(at.x(), at.y(), &col, &row);
        return col;
    }
    static QAction* ContextItem(CTraceView* view, const QString& text)
    {
        CTraceGrid* g = view->GetGrid();
        QRect rect;
        g->GetCellRect(g->GetLeftCol(), g->FixedRows(), &rect);
        const QPoint local = rect.center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, local, g->viewport()->mapToGlobal(local));
        QApplication::sendEvent(g->viewport(), &event);
        QMenu* menu = view->ContextMenu();
        if (!menu)
            return nullptr;
        for (QAction* a : menu->actions())
            if (a->text() == text)
                return a;
        return nullptr;
    }
    // A trace window of a usable size, shown.
    CTraceView* OpenShown(const qbtest::GoldenTrace& t, const std::string& name)
    {
        CTraceView* view = OpenTrace(t, name);
        if (!view)
            return nullptr;
        view->window()->resize(1000, 700);
        if (QWidget* child = view->parentWidget())
            child->resize(900, 560);
        view->show();
        QApplication::processEvents();
        return view;
    }
    // The middle of the rows' area, and whether a row's centre lies within
    // one row of it.
    static bool RowIsCentred(CTraceGrid* g, std::int32_t row, std::string* why)
    {
        QRect cell, top;
        if (g->GetCellRect(std::max(g->GetCurrentCol(), 0), row, &cell) != 0) {
            *why = "row " + std::to_string(row) + " is not in view";
            return false;
        }
        g->GetCellRect(std::max(g->GetCurrentCol(), 0), g->GetTopRow(), &top);
        const int middle = (top.top() + g->viewport()->height()) / 2;
        *why = "row centre " + std::to_string(cell.center().y()) + ", area middle " + std::to_string(middle);
        return std::abs(cell.center().y() - middle) <= cell.height();
    }
};

TEST_F(TraceWaveformView, TheWheelScrollsTheLinesAndCtrlWheelZoomsAroundThePointer)
{
    CTraceView* view = OpenShown(Trace(0, 2000, 1, 1), "wheel.trc");
    ASSERT_NE(view, nullptr);
    CTraceGrid* g = view->GetGrid();
    ASSERT_TRUE(g->IsWaveformView());
    view->SetZoom(16);
    g->SetLeftCol(500);
    const int topRow = g->GetTopRow();
    QRect cell;
    ASSERT_EQ(g->GetCellRect(g->GetLeftCol(), g->FixedRows(), &cell), 0);
    const int visible = g->GetRightCol() - g->GetLeftCol();
    ASSERT_GT(visible, 8);

    // Down (towards the user) goes on to later lines, up comes back; the fields stay.
    Wheel(g, cell.center(), -1);
    const int after = g->GetLeftCol();
    EXPECT_GT(after, 500);
    EXPECT_LT(after, 500 + visible) << "one notch moves less than a page";
    EXPECT_EQ(g->GetTopRow(), topRow);
    Wheel(g, cell.center(), 1);
    EXPECT_EQ(g->GetLeftCol(), 500);

    // Ctrl+wheel zooms in and out; the line under the pointer stays under it.
    const QPoint pointer(cell.left() + (g->viewport()->width() - cell.left()) * 2 / 3, cell.center().y());
    const int line = LineAt(g, pointer);
    ASSERT_GE(line, 500);
    Wheel(g, pointer, 1, Qt::ControlModifier);
    EXPECT_EQ(g->GetZoomFactor(), 32);
    EXPECT_EQ(view->ZoomBar()->value(), 32);
    EXPECT_NEAR(LineAt(g, pointer), line, 1);
    Wheel(g, pointer, -2, Qt::ControlModifier);
    EXPECT_EQ(g->GetZoomFactor(), 8);
    EXPECT_NEAR(LineAt(g, pointer), line, 1);
}

TEST_F(TraceWaveformView, BusValuesAreWrittenInsideTheirSegmentsAndTheCornerReadsOnce)
{
    CTraceView* view = OpenShown(Trace(0, 400, 1, 1), "values.trc");
    ASSERT_NE(view, nullptr);
    CTraceGrid* g = view->GetGrid();
    ASSERT_TRUE(g->IsWaveformView());
    EXPECT_EQ(Text(g, -1, -1), "Field\\Value (us->)");
    EXPECT_NE(Text(g, -2, -1), Text(g, -1, -1)) << "the corner text once, not in both heading columns";

    view->SetZoom(16);   // columns narrower than any value
    g->SetLeftCol(0);
    QApplication::processEvents();
    // A bus field's segment of at least five lines in view: from a change to the next.
    const int right = g->GetRightCol();
    int row = -1, from = -1, to = -1;
    QString value;
    for (std::int32_t r = g->FixedRows(); r < g->GetNumberRows() && row < 0; ++r) {
        QRect rr;
        if (g->GetCellRect(g->GetLeftCol(), r, &rr) != 0)
            continue;
        int start = -1;
        QString text;
        for (int c = g->GetLeftCol() + 1; c <= right; ++c) {
            uikit::GridCell cell;
            g->GetCell(c, r, &cell);
            if (!(cell.GetCellTypeEx() & kDrawBusChange))
                continue;
            if (start >= 0 && c - start >= 5) {
                row = r;
                from = start;
                to = c;
                value = text;
                break;
            }
            start = c;
            text = cell.GetText();
        }
    }
    ASSERT_GE(row, 0) << "the trace has a bus value that holds for five lines";
    ASSERT_FALSE(value.isEmpty());
    // The band between the bus lines, away from the change and the next one.
    QRect a, b;
    ASSERT_EQ(g->GetCellRect(from + 1, row, &a), 0);
    ASSERT_EQ(g->GetCellRect(to - 1, row, &b), 0);
    // Between the bus lines (a fifth of the row from its top and bottom).
    const QRect band(a.left(), a.top() + a.height() / 5 + 2, b.right() - a.left(), a.height() * 3 / 5 - 3);
    const QImage image = qbtest::WidgetImage(*g->viewport());
    const QRgb back = image.pixel(band.left(), a.top() + 2);
    int inked = 0;
    for (int y = band.top(); y <= band.bottom(); ++y)
        for (int x = band.left(); x <= band.right(); ++x)
            if (image.pixel(x, y) != back)
                ++inked;
    EXPECT_GT(inked, 10) << "the value " << value.toStdString() << " between lines " << from << " and " << to;
}

TEST_F(TraceWaveformView, BestFitAndFitToWindowOfTheContextMenuFitTheWaveformView)
{
    CTraceView* view = OpenShown(Trace(0, 200, 1, 1), "fit.trc");
    ASSERT_NE(view, nullptr);
    CTraceGrid* g = view->GetGrid();
    ASSERT_TRUE(g->IsWaveformView());
    view->SetZoom(40);
    ASSERT_LT(g->GetRightCol(), g->GetNumberCols() - 1) << "the trace is wider than the window";

    QAction* fit = ContextItem(view, QStringLiteral("Fit to Win&dow"));
    ASSERT_NE(fit, nullptr);
    ASSERT_TRUE(fit->isEnabled());
    fit->trigger();
    QApplication::processEvents();
    EXPECT_EQ(g->GetLeftCol(), 0);
    EXPECT_EQ(g->GetRightCol(), g->GetNumberCols() - 1) << "every line in the window at zoom " << g->GetZoomFactor();
    QRect last;
    ASSERT_EQ(g->GetCellRect(g->GetNumberCols() - 1, g->FixedRows(), &last), 0);
    EXPECT_LE(last.right(), g->viewport()->width());

    // Best Fit: the name column takes the longest field name's width.
    g->SetColWidth(-2, 20);
    QAction* best = ContextItem(view, QStringLiteral("Best Fi&t"));
    ASSERT_NE(best, nullptr);
    ASSERT_TRUE(best->isEnabled());
    best->trigger();
    QApplication::processEvents();
    int longest = 0;
    for (std::int32_t r = 0; r < g->GetNumberRows(); ++r) {
        uikit::GridCell cell;
        g->GetCell(-2, r, &cell);
        const QFontMetrics m(cell.GetFont() ? *cell.GetFont() : g->font());
        longest = std::max(longest, m.horizontalAdvance(cell.GetText()));
    }
    EXPECT_GE(g->GetColWidth(-2), longest);
}

TEST_F(TraceWaveformView, JumpsPutTheirLineInTheMiddleOfTheView)
{
    CTraceView* view = OpenShown(Trace(0, 2000, 1, 0), "jumps.trc");
    ASSERT_NE(view, nullptr);
    CTraceGrid* g = view->GetGrid();
    ASSERT_FALSE(g->IsWaveformView());
    g->Filters().collapse = false;
    g->RefreshRows();
    const std::int64_t trigger = view->GetDataSource().TriggerLine();
    ASSERT_GT(trigger, 100);
    std::string why;

    // Ctrl+Home to the first line, then Ctrl+T to the trigger, far below.
    ASSERT_TRUE(Press(view, QKeySequence(Qt::CTRL | Qt::Key_Home)));
    EXPECT_EQ(g->GetTopRow(), 0);
    ASSERT_LT(g->GetBottomRow(), trigger);
    ASSERT_TRUE(Press(view, QKeySequence(Qt::CTRL | Qt::Key_T)));
    EXPECT_EQ(g->GetCurrentRow(), trigger);
    EXPECT_TRUE(RowIsCentred(g, static_cast<std::int32_t>(trigger), &why)) << why;
    // A line already in view is not scrolled to.
    const std::int32_t top = g->GetTopRow();
    ASSERT_TRUE(Press(view, QKeySequence(Qt::CTRL | Qt::Key_T)));
    EXPECT_EQ(g->GetTopRow(), top);

    // A search hit far away: F3 from the first line to the first match after line 1500.
    auto* frame = dynamic_cast<CMainFrame*>(Frame());
    ASSERT_NE(frame, nullptr);
    CSearchSetup* setup = frame->GetSearchSetup(view, true);
    ASSERT_NE(setup, nullptr);
    int col = -1;
    for (std::size_t i = 0; i < g->FieldSet(0).GetCount(); ++i)
        if (g->FieldSet(0).GetAt(i)->GetName() == "Command")
            col = static_cast<int>(i) + 1;
    ASSERT_GT(col, 0);
    const QString wanted = Text(g, col, 1600);
    CSearchEventPattern* pattern = setup->GetPattern(0);
    for (int i = 0; i < pattern->GetFieldCount(); ++i) {
        if (pattern->GetField(i)->GetName() == "Command") {
            ASSERT_EQ(pattern->GetField(i)->ParseText(wanted.toStdString()), 0);
        }
    }
    ASSERT_TRUE(Press(view, QKeySequence(Qt::CTRL | Qt::Key_Home)));
    g->SetMarker(4, 1500);   // X, where the find starts
    ASSERT_TRUE(Press(view, QKeySequence(Qt::Key_F3)));
    ASSERT_TRUE(WaitFor([&] {
        return !view->GetSearchResults().empty() && g->GetCurrentRow() == std::int32_t(view->GetSearchResults().front());
    })) << g->GetCurrentRow();
    const std::int32_t found = g->GetCurrentRow();
    EXPECT_GT(found, 1500);
    EXPECT_LE(found, 1600);
    EXPECT_TRUE(RowIsCentred(g, found, &why)) << why;

    // The waveform view: the trigger's column in the middle.
    view->OnWaveformView();
    ASSERT_TRUE(g->IsWaveformView());
    view->SetZoom(16);
    g->SetLeftCol(0);
    ASSERT_LT(g->GetRightCol(), trigger);
    ASSERT_TRUE(Press(view, QKeySequence(Qt::CTRL | Qt::Key_T)));
    EXPECT_EQ(g->GetCurrentCol(), trigger);
    QRect cell, first;
    ASSERT_EQ(g->GetCellRect(static_cast<int>(trigger), g->FixedRows(), &cell), 0);
    ASSERT_EQ(g->GetCellRect(g->GetLeftCol(), g->FixedRows(), &first), 0);
    const int middle = (first.left() + g->viewport()->width()) / 2;
    EXPECT_LE(std::abs(cell.center().x() - middle), cell.width()) << cell.center().x() << " vs " << middle;
}

} // namespace
