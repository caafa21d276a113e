// The kit grid driven through its widget on the offscreen platform.
#include "uikit/GridBitmaps.h"
#include "uikit/GridCell.h"
#include "uikit/GridCellType.h"
#include "uikit/GridCheckBoxType.h"
#include "uikit/GridCtrl.h"
#include "uikit/GridDataSource.h"
#include "support/WidgetImage.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace {

using uikit::GridCell;
using uikit::GridCtrl;

// Texts "r<row>c<col>"; counts the cells fetched per row.
class CountingSource : public uikit::GridDataSource {
public:
    // Data cells get their own coordinates as text, so a test can see which source column a grid
    // cell really came from. The test for row -2 has to stand before the general one for negative
    // rows, or "Downstream" would come out as "H0". Side heading cells (negative column) in data
    // rows keep the cell as it was handed in.
    int GetCell(int col, std::int32_t row, GridCell* cell) override
    {
        // Counted before any branch, so heading rows and cells left without text count as well; a
        // row not seen before starts at 0.
        ++fetched[row];
        if (row >= 0 && col >= 0)
            cell->SetText(QStringLiteral("r%1c%2").arg(row).arg(col));
        else if (row == -2 && col == 0)
            cell->SetText(QStringLiteral("Downstream"));
        else if (row < 0 && col >= 0)
            cell->SetText(QStringLiteral("H%1").arg(col));
        return 0;
    }
    // Keyed by row, with heading rows under their negative numbers. It keeps growing from the
    // first paint on, so a test that looks at it clears it right before the step it measures.
    std::map<std::int32_t, int> fetched;
};

// Handling one event can post others, such as a layout that asks for a paint, hence several rounds
// rather than one.
void Settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// The event goes straight to the widget and is handled before the call returns, so no Settle is
// needed to see its effect on the current cell. No release follows, and the event carries no text;
// a key that needs its text has to be built by hand, as the check box test does for the space bar.
void Key(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, bool repeat = false)
{
    QKeyEvent press(QEvent::KeyPress, key, mods, QString(), repeat);
    QApplication::sendEvent(w, &press);
}

// Sends a single mouse event, not a whole click: callers pair a press with a release, or pass a
// move or double click as the type. The position is in viewport coordinates.
void Click(QWidget* viewport, QPoint at, QEvent::Type type = QEvent::MouseButtonPress)
{
    // The second button argument is the state after the event, so nothing is held any more on a
    // release.
    QMouseEvent event(type, QPointF(at), viewport->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
}

// The delta is in eighths of a degree: 120 is one notch of a common wheel, and a negative value
// scrolls down.
void Wheel(QWidget* viewport, int delta)
{
    QWheelEvent event(QPointF(50, 50), viewport->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &event);
}

// The source stands before the grid, so it is destroyed after it: the grid is given only a pointer
// and must not outlive what it points to.
struct Fixture {
    // Leaves a grid that has been shown and laid out, so cell rectangles, the bottom row and the
    // scroll bar can be read at once.
    Fixture(std::int32_t rows, int cols)
    {
        grid.resize(400, 300);
        grid.SetDataSource(&source);
        grid.SetNumberCols(cols);
        grid.SetNumberRows(rows);
        grid.show();
        // The first paint happens here and already fills the fetch counts.
        Settle();
    }
    CountingSource source;
    GridCtrl grid;
};

// Scrolling by one row should move the pixels already painted and fetch only what is new. The test
// sets the current row at the lower edge, presses Down once and looks at which rows the source was
// asked for.
TEST(GridCtrl, OneRowDownFetchesOnlyTheOldAndNewRows)
{
    Fixture f(10000, 5);
    const std::int32_t bottom = f.grid.GetBottomRow();
    ASSERT_GT(bottom, 3);
    // Put the current row on the last fully shown row, so Down scrolls one row.
    std::int32_t last = bottom;
    QRect rect;
    // The bottom row may be cut off by the viewport. QRect::bottom() is the last pixel inside the
    // rectangle, so a row fits only while it is below the viewport height; otherwise the row above
    // is taken.
    f.grid.GetCellRect(0, last, &rect);
    if (rect.bottom() >= f.grid.viewport()->height())
        --last;
    ASSERT_EQ(f.grid.GotoCell(0, last), 0);
    // Going to the row must not have scrolled yet, or the step to top row 1 further down would
    // prove nothing.
    ASSERT_EQ(f.grid.GetTopRow(), 0);
    Settle();
    // Cleared after the events of GotoCell have run, so that its own repaint is not counted
    // against the key.
    f.source.fetched.clear();
    f.grid.setFocus();
    Key(&f.grid, Qt::Key_Down);
    Settle();
    EXPECT_EQ(f.grid.GetCurrentRow(), last + 1);
    EXPECT_EQ(f.grid.GetTopRow(), 1);
    std::set<std::int32_t> rows;
    for (const auto& [row, count] : f.source.fetched)
        rows.insert(row);
    // The old row, the new row (which also is the row scrolled in) and
    // possibly the partly shown row below it; never a whole screen.
    EXPECT_TRUE(rows.count(last)) << "old row repainted";
    EXPECT_TRUE(rows.count(last + 1)) << "new row painted";
    // With last at 12, for example, the rows allowed are 12, 13 and 14.
    EXPECT_LE(rows.size(), 3u);
    // This also rules out the headings: their rows are negative, so a heading fetched again would
    // fail here.
    for (std::int32_t row : rows)
        EXPECT_GE(row, last) << "row " << row << " was fetched though it only moved";
}

// Heading rows count upwards from the cells: -1 is next to them and -2 above it. The join covers
// columns 0 to 3 of row -2, and the unjoined row -1 serves as the measure for its edges.
TEST(GridCtrl, JoinedTwoRowHeadingWithBothSideColumns)
{
    Fixture f(20, 6);
    f.grid.SetTH_NumberRows(2);
    f.grid.SetSH_NumberCols(2);
    f.source.fetched.clear();
    ASSERT_EQ(f.grid.JoinCells(0, -2, 3, -2), 0);
    // Row -3 lies outside the two heading rows, so the join is refused with 1.
    EXPECT_EQ(f.grid.JoinCells(0, -3, 3, -2), 1);
    QRect joinedRect, first, fourth;
    // Asked for column 2, a cell in the middle of the join, the grid answers with the rectangle of
    // the whole join.
    ASSERT_EQ(f.grid.GetCellRect(2, -2, &joinedRect), 0);
    f.grid.GetCellRect(0, -1, &first);
    f.grid.GetCellRect(3, -1, &fourth);
    EXPECT_EQ(joinedRect.left(), first.left());
    EXPECT_EQ(joinedRect.right(), fourth.right());
    EXPECT_EQ(joinedRect.bottom(), first.top() - 1);
    int col;
    std::int32_t row;
    // A hit anywhere in the join reports its first cell: the centre lies well to the right of
    // column 0, yet column 0 comes back.
    ASSERT_EQ(f.grid.GetCellFromPoint(joinedRect.center().x(), joinedRect.center().y(), &col, &row), 0);
    EXPECT_EQ(col, 0);
    EXPECT_EQ(row, -2);

    const QImage image = qbtest::WidgetImage(*f.grid.viewport());
    image.save(QDir(QStringLiteral(QB_TEST_BUILD_DIR)).filePath(QStringLiteral("grid-joined-heading.png")));
    // Inside the join no column edge is drawn; in the row below there is one.
    const QColor dark = f.grid.palette().color(QPalette::Dark);
    // A column's edge line is drawn on its last pixel column. The samples are taken two pixels
    // below the top of each row to keep clear of the horizontal lines.
    const int edge = first.right();
    EXPECT_NE(image.pixelColor(edge, joinedRect.top() + 2).rgb(), dark.rgb());
    EXPECT_EQ(image.pixelColor(edge, first.top() + 2).rgb(), dark.rgb());
    // The side heading columns lie left of the cells, -2 outermost.
    QRect side1, side2;
    f.grid.GetCellRect(-1, 0, &side1);
    f.grid.GetCellRect(-2, 0, &side2);
    EXPECT_EQ(side2.left(), 0);
    EXPECT_EQ(side1.left(), side2.right() + 1);
    EXPECT_EQ(first.left(), side1.right() + 1);
}

// Only the first 50 rows are measured, so the longer text in row 60 must have no influence on the
// width.
TEST(GridCtrl, BestFitMeasuresTheWidestOfTheScannedRows)
{
    GridCtrl grid;
    grid.resize(400, 300);
    grid.SetNumberCols(2);
    grid.SetNumberRows(100);
    QString widest;
    for (int r = 0; r < 50; ++r) {
        // Lengths run from 1 to 23, odd rows in W and even rows in i. Row 22 has 23 narrow letters
        // and row 45 (45 % 23 + 1 = 23) has 23 wide ones, so the widest text sits late in the scan
        // and is not simply the first of the longest.
        const QString text = QString(r % 23 + 1, QLatin1Char(r % 2 ? 'W' : 'i'));
        grid.QuickSetText(0, r, text);
        if (QFontMetrics(grid.font()).horizontalAdvance(text) > QFontMetrics(grid.font()).horizontalAdvance(widest))
            widest = text;
    }
    grid.QuickSetText(0, 60, QString(80, QLatin1Char('W'))); // beyond the scanned rows
    ASSERT_EQ(grid.BestFit(0, 0, 50), 0);
    EXPECT_EQ(grid.GetColWidth(0), QFontMetrics(grid.font()).horizontalAdvance(widest) + 2 * GridCtrl::kCellMargin);
    // Column 5 does not exist in a grid of two columns, so the range is refused.
    EXPECT_EQ(grid.BestFit(0, 5, 50), 1);
}

// The side heading takes its share of the viewport too, so the sum starts with column -1. It must
// match to the pixel, which means that no remainder from dividing the width may be lost. A column
// that was narrower than another stays narrower.
TEST(GridCtrl, FitToWindowFillsTheWidth)
{
    Fixture f(10, 4);
    f.grid.SetColWidth(0, 50);
    f.grid.SetColWidth(3, 30);
    ASSERT_EQ(f.grid.FitToWindow(0, 3), 0);
    int sum = f.grid.GetColWidth(-1);
    for (int c = 0; c < 4; ++c)
        sum += f.grid.GetColWidth(c);
    EXPECT_EQ(sum, f.grid.viewport()->width());
    EXPECT_LT(f.grid.GetColWidth(3), f.grid.GetColWidth(1));
}

// Stands in for a program that decides about column swaps: it notes what it was asked, answers
// with allow and counts the swaps reported as done.
class SwapGrid : public GridCtrl {
public:
    int OnCanColSwap(int from, int to) override
    {
        // Noted whatever the answer, so a refused drag can be told from one that never asked.
        asked = {from, to};
        return allow;
    }
    void OnColSwapped(int from, int to) override { ++swapped; }
    bool allow = false;
    std::pair<int, int> asked{-1, -1};
    int swapped = 0;
};

// The same drag, a press on the heading of column 0 and a release on that of column 2, is made
// twice: refused first, then allowed.
TEST(GridCtrl, HeadingDragSwapsColumnsOnlyWhenAllowed)
{
    SwapGrid grid;
    CountingSource source;
    grid.resize(400, 300);
    grid.SetDataSource(&source);
    grid.SetNumberCols(4);
    grid.SetNumberRows(5);
    grid.show();
    Settle();
    QRect from, to;
    grid.GetCellRect(0, -1, &from);
    grid.GetCellRect(2, -1, &to);
    Click(grid.viewport(), from.center());
    Click(grid.viewport(), to.center(), QEvent::MouseButtonRelease);
    EXPECT_EQ(grid.asked, std::make_pair(0, 2));
    EXPECT_EQ(grid.swapped, 0);
    // After a refusal each column must still show its own source column.
    EXPECT_EQ(grid.GetColTranslation(0), 0);
    grid.allow = true;
    Click(grid.viewport(), from.center());
    Click(grid.viewport(), to.center(), QEvent::MouseButtonRelease);
    EXPECT_EQ(grid.swapped, 1);
    EXPECT_EQ(grid.GetColTranslation(0), 2);
    GridCell cell;
    // The read goes through the translation: grid column 0 now asks the source for column 2, so
    // the text names c2.
    grid.GetCell(0, 1, &cell);
    EXPECT_EQ(cell.GetText(), QStringLiteral("r1c2"));
}

// Rows 10 to 12 get height 0, which hides them. A notch of the wheel moves three shown rows: from
// 9 down over 13 and 14 to 15, and back over 14 and 13 to 9.
TEST(GridCtrl, HiddenRowsAreSkippedByKeysAndWheel)
{
    Fixture f(100, 3);
    f.grid.SetRowHeights(10, 3, 0);
    ASSERT_EQ(f.grid.SetTopRow(9), 0);
    Wheel(f.grid.viewport(), -120);
    EXPECT_EQ(f.grid.GetTopRow(), 15);
    Wheel(f.grid.viewport(), 120);
    EXPECT_EQ(f.grid.GetTopRow(), 9);
    f.grid.GotoCell(0, 9);
    f.grid.setFocus();
    Key(&f.grid, Qt::Key_Down);
    // The next shown row after 9 is 13; the keys step over the hidden ones in both directions.
    EXPECT_EQ(f.grid.GetCurrentRow(), 13);
    Key(&f.grid, Qt::Key_Up);
    EXPECT_EQ(f.grid.GetCurrentRow(), 9);
    // A hidden row keeps its index; the scroll bar lands on shown rows.
    f.grid.verticalScrollBar()->setValue(11);
    EXPECT_EQ(f.grid.GetTopRow(), 13);
}

// Row heights written in a batch: nothing is laid out again until the
// outermost end; then the scroll bar and the rows are those of single writes.
TEST(GridCtrl, RowHeightsInABatchLayOutOnceAtTheEnd)
{
    // Two equal grids get the same writes, one by one in the first and inside a batch in the
    // second, and must end up alike. Every write hides two rows of three, so rows 2, 5, 8 and so
    // on to 4997 remain, 1666 in all.
    Fixture single(5000, 3), batched(5000, 3);
    for (int i = 0; i < 5000; i += 3)
        single.grid.SetRowHeights(i, 2, 0);
    // Opened twice to show that batches nest: only the end that matches the first begin lays out.
    batched.grid.BeginRowHeights();
    batched.grid.BeginRowHeights();
    // Read before any height is written, so it is the scroll range with all rows shown.
    const int maximum = batched.grid.verticalScrollBar()->maximum();
    for (int i = 0; i < 5000; i += 3)
        batched.grid.SetRowHeights(i, 2, 0);
    batched.grid.EndRowHeights();
    EXPECT_EQ(batched.grid.verticalScrollBar()->maximum(), maximum);   // the inner end lays out nothing
    batched.grid.EndRowHeights();
    // The outer end has now laid out, so the range shrinks to the rows still shown.
    EXPECT_NE(batched.grid.verticalScrollBar()->maximum(), maximum);
    EXPECT_EQ(batched.grid.verticalScrollBar()->maximum(), single.grid.verticalScrollBar()->maximum());
    EXPECT_EQ(batched.grid.RowAxis().ShownCount(), single.grid.RowAxis().ShownCount());
    EXPECT_EQ(batched.grid.RowAxis().Total(), single.grid.RowAxis().Total());
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(batched.grid.GetRowHeight(i), single.grid.GetRowHeight(i)) << i;
    batched.grid.EndRowHeights();   // an end without a begin changes nothing
    EXPECT_EQ(batched.grid.RowAxis().Total(), single.grid.RowAxis().Total());
}

// The first press is a fresh one and the other three are auto-repeats, as from a key held down.
// The step grows to two rows on the third repeat, which leaves the current row at 5.
TEST(GridCtrl, BallisticKeysAccelerate)
{
    Fixture f(1000, 2);
    f.grid.SetBallisticMode(4);
    f.grid.GotoCell(0, 0);
    std::vector<std::int32_t> steps;
    for (int i = 0; i < 4; ++i) {
        const std::int32_t before = f.grid.GetCurrentRow();
        Key(&f.grid, Qt::Key_Down, Qt::NoModifier, i > 0);
        steps.push_back(f.grid.GetCurrentRow() - before);
    }
    EXPECT_EQ(steps, (std::vector<std::int32_t>{1, 1, 1, 2}));
}

// A marker is a line through the middle of a row, or through the middle of a column once the grid
// is transposed. The test finds it by the colour of single pixels.
TEST(GridCtrl, MarkersOnRowsAndTransposedOnColumns)
{
    Fixture f(50, 5);
    ASSERT_EQ(f.grid.SetMarker(2, 3), 0);
    // There is no marker 5; the call is refused with 1.
    EXPECT_EQ(f.grid.SetMarker(5, 3), 1);
    QRect row3;
    f.grid.GetCellRect(1, 3, &row3);
    QImage image = qbtest::WidgetImage(*f.grid.viewport());
    // Not the same as center().y(): for a row of height 20 at top 0 this gives 10, while
    // QRect::center() rounds down to 9. The line is two pixels thick and covers mid and mid + 1.
    const int mid = row3.top() + row3.height() / 2;
    EXPECT_EQ(image.pixelColor(row3.center().x(), mid), uikit::GridMarkerColor(2));
    EXPECT_EQ(image.pixelColor(row3.center().x(), mid + 1), uikit::GridMarkerColor(2));
    // Marker 4 set later on the same row is drawn over marker 2.
    f.grid.SetMarker(4, 3);
    image = qbtest::WidgetImage(*f.grid.viewport());
    EXPECT_EQ(image.pixelColor(row3.center().x(), mid), uikit::GridMarkerColor(4));

    // Row -1 takes a marker off. Both go before the transposition, so that the colours found
    // afterwards can only come from marker 3.
    f.grid.SetMarker(4, -1);
    f.grid.SetMarker(2, -1);
    f.grid.SetTransposed(true);
    f.grid.SetMarker(3, 2);
    QRect col2;
    // Marker 3 now belongs to column 2 over its whole height, so a cell in some other row, here
    // row 5, shows it as well.
    f.grid.GetCellRect(2, 5, &col2);
    image = qbtest::WidgetImage(*f.grid.viewport());
    const int x = col2.left() + col2.width() / 2;
    EXPECT_EQ(image.pixelColor(x, col2.center().y()), uikit::GridMarkerColor(3));
    EXPECT_NE(image.pixelColor(col2.center().x() - 10, mid), uikit::GridMarkerColor(2));
}

// Each image exists in two forms: as painted, on a magenta ground, and as shown, with the magenta
// turned transparent. The corner must be ground and the centre must be picture.
TEST(GridCtrl, BitmapsAreMagentaTransparent)
{
    for (int id : {uikit::kBitmapBookmark, uikit::kBitmapBookmarkText, uikit::kBitmapMarker0, uikit::kBitmapMarker4,
                   uikit::kBitmapPacketTlp, uikit::kBitmapPacketDllp, uikit::kBitmapPacketPlp, uikit::kBitmapPacketLink,
                   uikit::kBitmapPacketOther}) {
        const QImage painted = uikit::GridBitmapImage(id);
        ASSERT_FALSE(painted.isNull());
        EXPECT_EQ(painted.pixelColor(0, 0), QColor(255, 0, 255));
        // Converted to a format with an alpha channel, so the transparency can be read whatever
        // format the pixmap gives back.
        const QImage shown = uikit::GridBitmap(id).toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(shown.pixelColor(0, 0).alpha(), 0) << id;
        EXPECT_EQ(shown.pixelColor(painted.width() / 2, painted.height() / 2).alpha(), 255) << id;
    }
    EXPECT_EQ(uikit::GridBitmapImage(uikit::kBitmapMarker0).size(), QSize(14, 11));
    EXPECT_EQ(uikit::GridBitmapImage(uikit::kBitmapBookmarkText).size(), QSize(19, 14));
    EXPECT_EQ(uikit::GridMarkerColor(0), uikit::GridMarkerColor(1));
    // The packet images differ from each other.
    EXPECT_EQ(uikit::GridBitmapImage(uikit::kBitmapPacketTlp).size(), QSize(16, 14));
    EXPECT_NE(uikit::GridBitmapImage(uikit::kBitmapPacketTlp), uikit::GridBitmapImage(uikit::kBitmapPacketDllp));
    EXPECT_NE(uikit::GridBitmapImage(uikit::kBitmapPacketPlp), uikit::GridBitmapImage(uikit::kBitmapPacketOther));
}

// Keeps the code and the number of each notification from a cell type, in the order they arrive;
// which cell sent it is not kept.
class NotifyGrid : public GridCtrl {
public:
    int OnCellTypeNotify(int type, int col, std::int32_t row, int code, const uikit::CellTypeParam& param) override
    {
        codes.push_back({code, param.Number()});
        return 1;
    }
    std::vector<std::pair<int, long long>> codes;
};

// Rows 0 and 1 hold the same unchecked box, except that row 1 is read-only. Both get the same
// click.
TEST(GridCtrl, CheckBoxCellsToggleAndReportUnlessReadOnly)
{
    NotifyGrid grid;
    grid.resize(300, 200);
    grid.SetNumberCols(2);
    grid.SetNumberRows(3);
    for (std::int32_t r = 0; r < 2; ++r) {
        GridCell cell;
        cell.SetCellType(GridCtrl::kTypeCheckBox);
        cell.SetNumber(0);
        cell.SetReadOnly(r == 1);
        grid.SetCell(0, r, cell);
    }
    grid.show();
    Settle();
    for (std::int32_t r = 0; r < 2; ++r) {
        QRect rect;
        grid.GetCellRect(0, r, &rect);
        // Aimed at the box itself, not at the middle of the cell, using the rectangle the cell
        // type computes for it.
        Click(grid.viewport(), uikit::GridCheckBoxType::BoxRect(rect).center());
        Click(grid.viewport(), uikit::GridCheckBoxType::BoxRect(rect).center(), QEvent::MouseButtonRelease);
    }
    GridCell cell;
    grid.GetCell(0, 0, &cell);
    EXPECT_EQ(cell.GetNumber(), 1);
    grid.GetCell(0, 1, &cell);
    EXPECT_EQ(cell.GetNumber(), 0);
    // One entry for two clicks: the read-only box neither changes nor reports.
    ASSERT_EQ(grid.codes.size(), 1u);
    // The number sent along is the new state, 1 for checked.
    EXPECT_EQ(grid.codes[0], std::make_pair(53, 1LL));
    grid.GotoCell(0, 0);
    // Built by hand because the Key helper sends no text. The space bar toggles the current cell,
    // so the box goes back to 0.
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(&grid, &space);
    grid.GetCell(0, 0, &cell);
    EXPECT_EQ(cell.GetNumber(), 0);
}

// The cells come out by row and then by column, whatever the order of selecting: (0,3) was
// selected last, yet it comes before (3,3).
TEST(GridCtrl, SelectionEnumeratesRowMajor)
{
    Fixture f(20, 6);
    // Needed for the second range to add to the first.
    f.grid.SetMultiSelectMode(true);
    f.grid.SelectRange(3, 2, 4, 3);
    f.grid.SelectRange(0, 3, 0, 3);
    std::vector<std::pair<int, std::int32_t>> cells;
    int col;
    std::int32_t row;
    // Both calls return 0 as long as they deliver a cell; any other value ends the walk.
    for (int r = f.grid.EnumFirstSelected(&col, &row); r == 0; r = f.grid.EnumNextSelected(&col, &row))
        cells.push_back({col, row});
    const std::vector<std::pair<int, std::int32_t>> expected{{3, 2}, {4, 2}, {0, 3}, {3, 3}, {4, 3}};
    EXPECT_EQ(cells, expected);
}

// The row numbers fit 32 bits, but pixel positions need not: at 22 pixels a row the total height
// would be 2,200,000,000, more than a signed 32-bit integer holds.
TEST(GridCtrl, HundredMillionRowsScrollToTheEnd)
{
    Fixture f(100000000, 3);
    f.grid.setFocus();
    Key(&f.grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(f.grid.GetCurrentRow(), 99999999);
    EXPECT_EQ(f.grid.GetBottomRow(), 99999999);
    // The scroll bar counts rows, not pixels, which keeps its range within an int even for this
    // many rows.
    EXPECT_EQ(f.grid.verticalScrollBar()->value(), f.grid.GetTopRow());
    Key(&f.grid, Qt::Key_PageUp);
    EXPECT_LT(f.grid.GetCurrentRow(), 99999999);
    // A negative count is refused with 1.
    EXPECT_EQ(f.grid.SetNumberRows(-1), 1);
}

} // namespace

namespace {

// Answers hints with a text made from the cell's position and vets finished edits, refusing one
// particular text.
class HintEditGrid : public GridCtrl {
public:
    int OnHint(int col, std::int32_t row, int section, QString* text) override
    {
        *text = QStringLiteral("<b>%1,%2</b>").arg(col).arg(row);
        hinted = {col, row};
        return 1;
    }
    // Returns 0 for "refuse", which keeps the editor open, and 1 for anything else, which lets the
    // edit end.
    int OnEditFinish(int col, std::int32_t row, QLineEdit* edit, const QString& text, bool cancelled) override
    {
        finished.push_back(text);
        return text != QStringLiteral("refuse");
    }
    std::pair<int, std::int32_t> hinted{-1, -1};
    std::vector<QString> finished;
};

// Walks one editor supplied by the test through a refused finish, an accepted one and two
// cancelled ones. The order matters, as each step starts from the state the one before has left.
TEST(GridCtrlEdit, HintsAndReplaceableEditor)
{
    HintEditGrid grid;
    grid.resize(400, 300);
    grid.SetNumberCols(3);
    grid.SetNumberRows(10);
    grid.show();
    Settle();
    QRect rect;
    grid.GetCellRect(1, 2, &rect);
    // Sent directly, so the test need not wait for the time a tooltip takes to appear.
    QHelpEvent help(QEvent::ToolTip, rect.center(), grid.viewport()->mapToGlobal(rect.center()));
    QApplication::sendEvent(grid.viewport(), &help);
    EXPECT_EQ(grid.hinted, std::make_pair(1, 2));

    QLineEdit replacement;
    grid.SetEditWidget(&replacement);
    grid.GotoCell(1, 2);
    ASSERT_EQ(grid.StartEdit(), 0);
    EXPECT_TRUE(grid.IsEditing());
    // The editor becomes a child of the viewport, so it lies in the same coordinates as the cells.
    EXPECT_EQ(replacement.parentWidget(), grid.viewport());
    replacement.setText(QStringLiteral("refuse"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QKeyEvent escape0(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&replacement, &enter);
    EXPECT_TRUE(grid.IsEditing()) << "a refused finish keeps the edit open";
    replacement.setText(QStringLiteral("new"));
    QApplication::sendEvent(&replacement, &enter);
    GridCell cell;
    grid.GetCell(1, 2, &cell);
    EXPECT_EQ(cell.GetText(), QStringLiteral("new"));
    // Enter went on to the next column.
    EXPECT_TRUE(grid.IsEditing());
    // The accepted finish moved from column 1 to column 2 and opened the editor there, so an
    // Escape is needed before the next part can start with no edit running.
    EXPECT_EQ(grid.GetCurrentCol(), 2);
    QApplication::sendEvent(&replacement, &escape0);
    EXPECT_FALSE(grid.IsEditing());
    grid.GotoCell(1, 2);
    ASSERT_EQ(grid.StartEdit(), 0);
    replacement.setText(QStringLiteral("dropped"));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&replacement, &escape);
    grid.GetCell(1, 2, &cell);
    // Escape discards what was typed; the cell still has the text accepted earlier.
    EXPECT_EQ(cell.GetText(), QStringLiteral("new"));
    // Starting the edit made this stack object a child of the viewport. A Qt parent deletes its
    // children, so the tie is cut before either of them is destroyed.
    replacement.setParent(nullptr);
}

// Rows 0 and 1 and column 0 are locked. After scrolling far in both directions their cells must be
// exactly where they were.
TEST(GridCtrlLayout, LockedRowsStayAndUniformWidthsStoreNothing)
{
    Fixture f(1000, 30);
    f.grid.SetLockRowNum(2);
    f.grid.SetLockColNum(1);
    QRect locked;
    f.grid.GetCellRect(0, 1, &locked);
    f.grid.SetTopRow(500);
    f.grid.SetLeftCol(10);
    QRect still;
    ASSERT_EQ(f.grid.GetCellRect(0, 1, &still), 0);
    EXPECT_EQ(still, locked);
    QRect scrolled;
    ASSERT_EQ(f.grid.GetCellRect(10, 500, &scrolled), 0);
    // The first scrolled row follows directly below row 1, the last locked one.
    EXPECT_EQ(scrolled.top(), locked.bottom() + 1);
    // Column 5 is neither locked nor at or right of the left column 10, so it has no rectangle and
    // the call returns 1.
    EXPECT_EQ(f.grid.GetCellRect(5, 500, &scrolled), 1);
    // Gives one column a width of its own first, so that switching to uniform widths has something
    // to discard.
    f.grid.SetColWidth(3, 10);
    f.grid.SetUniformColWidth(true);
    EXPECT_FALSE(f.grid.ColAxis().HasOwnSizes());
    f.grid.SetColWidth(4, 90);
    // In uniform mode a width set on one column holds for the others too: column 3 follows column
    // 4.
    EXPECT_EQ(f.grid.GetColWidth(3), 90);
}

} // namespace

namespace {

// Records the cells it was asked to draw.
class RecordingType : public uikit::GridCellType {
public:
    void OnDraw(QPainter* painter, const QRect& rect, int col, std::int32_t row, GridCell* cell, bool selected,
                bool current) override
    {
        // Noted before the base class draws. The set keeps a cell once however often it is
        // painted, so it tells whether a cell was drawn by this type, not how many times.
        drawn.insert({col, row});
        GridCellType::OnDraw(painter, rect, col, row, cell, selected, current);
    }
    std::set<std::pair<int, std::int32_t>> drawn;
};

// Heading cells of column -1 take the program's type; the others none.
class TypedHeadingSource : public uikit::GridDataSource {
public:
    // Has to be filled with the number AddCellType returns before the grid asks for cells.
    int type = 0;
    int GetCell(int col, std::int32_t row, GridCell* cell) override
    {
        if (col == -1 && row >= 0)
            cell->SetCellType(type);
        cell->SetText(QStringLiteral("x"));
        return 0;
    }
};

// Cells of three kinds are painted: side headings with the program's type, top headings and data
// cells without it. Only the first kind may reach the recording type.
TEST(GridCtrl, AHeadingCellWithAProgramTypeIsDrawnByThatType)
{
    RecordingType recording;
    TypedHeadingSource source;
    GridCtrl grid;
    grid.resize(300, 200);
    source.type = grid.AddCellType(&recording);
    grid.SetDataSource(&source);
    grid.SetNumberCols(3);
    grid.SetNumberRows(5);
    QImage image(300, 200, QImage::Format_ARGB32);
    // The grid is never shown, so the viewport is given its size by hand and rendered directly
    // into the image.
    grid.viewport()->resize(300, 200);
    grid.viewport()->render(&image);
    EXPECT_TRUE(recording.drawn.count({-1, 0}));
    EXPECT_TRUE(recording.drawn.count({-1, 4}));
    EXPECT_FALSE(recording.drawn.count({0, -1}));   // the top heading keeps the heading look
    EXPECT_FALSE(recording.drawn.count({1, 1}));
}

} // namespace

namespace {

// Records the double clicks by where they fell; sizes its side heading
// between 30 and 90 pixels when allowed.
class HeadingGrid : public GridCtrl {
public:
    int OnCanSizeSideHdg() override { return allowSizing ? 1 : 0; }
    // The width passed in is that of the whole side heading, all its columns together, and is
    // changed in place.
    void OnSideHdgSizing(int* width) override { *width = std::clamp(*width, 30, 90); }
    void OnDClicked(int col, std::int32_t row, const QRect&, const QPoint&, int) override { Record('C', col, row); }
    void OnTH_DClicked(int col, std::int32_t row, const QRect&, const QPoint&, int) override { Record('T', col, row); }
    void OnSH_DClicked(int col, std::int32_t row, const QRect&, const QPoint&, int) override { Record('S', col, row); }
    // Writes a click as a letter and the cell, for example "S -1,2", so one comparison checks both
    // the hook that was called and its arguments.
    void Record(char where, int col, std::int32_t row) { clicks.push_back(QStringLiteral("%1 %2,%3").arg(where).arg(col).arg(row)); }
    bool allowSizing = false;
    QStringList clicks;
};

} // namespace

// The two side heading columns are 25 and 20 wide, so the heading covers x 0 to 44 and its border
// can be grabbed at 44.
TEST(GridCtrl, DoubleClicksReachTheirHeadingAndTheSideHeadingSizesOnlyWhenAllowed)
{
    HeadingGrid grid;
    CountingSource source;
    grid.resize(400, 300);
    grid.SetDataSource(&source);
    grid.SetSH_NumberCols(2);
    grid.SetColWidth(-1, 25);
    grid.SetColWidth(-2, 20);
    grid.SetNumberCols(4);
    grid.SetNumberRows(5);
    grid.show();
    Settle();
    struct Case {
        int col;
        std::int32_t row;
        const char* expected;   // none for the corner
    };
    for (const Case& c : {Case{1, -1, "T 1,-1"}, Case{-1, 2, "S -1,2"}, Case{-2, 0, "S -2,0"}, Case{2, 3, "C 2,3"},
                          Case{-1, -1, nullptr}}) {
        SCOPED_TRACE(testing::Message() << c.col << "," << c.row);
        grid.clicks.clear();
        QRect rect;
        ASSERT_EQ(grid.GetCellRect(c.col, c.row, &rect), 0);
        Click(grid.viewport(), rect.center(), QEvent::MouseButtonDblClick);
        // The whole list is compared, so a click that reached two hooks would fail; the corner
        // must reach none.
        EXPECT_EQ(grid.clicks, c.expected ? QStringList{QString::fromLatin1(c.expected)} : QStringList{});
    }
    // Dragging the side heading's border: refused by default, clamped by the hook.
    const auto drag = [&](int to) {
        // Read anew on each drag, because the border has moved since the last one.
        QRect rect;
        grid.GetCellRect(-1, 2, &rect);
        Click(grid.viewport(), QPoint(rect.right(), rect.center().y()));
        Click(grid.viewport(), QPoint(to, rect.center().y()), QEvent::MouseMove);
        Click(grid.viewport(), QPoint(to, rect.center().y()), QEvent::MouseButtonRelease);
    };
    // Moves the mouse with no button held and returns the cursor the grid then shows. At y 60 the
    // point lies below the top heading.
    const auto hover = [&](int x) {
        QMouseEvent move(QEvent::MouseMove, QPointF(x, 60), grid.viewport()->mapToGlobal(QPointF(x, 60)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(grid.viewport(), &move);
        return grid.viewport()->cursor().shape();
    };
    EXPECT_EQ(hover(44), Qt::ArrowCursor);
    drag(70);
    EXPECT_EQ(grid.GetColWidth(-1), 25);
    EXPECT_EQ(grid.GetColWidth(-2), 20);
    grid.allowSizing = true;
    EXPECT_EQ(hover(44), Qt::SplitHCursor);   // on the border
    EXPECT_EQ(hover(100), Qt::ArrowCursor);   // in the cells
    struct Size {
        int to, inner;
    };
    // The hook clamps the total and the outer column keeps its 20, so the inner one gets the rest:
    // 70 gives 50, 10 is raised to 30 and gives 10, 200 is cut to 90 and gives 70.
    for (const Size& s : {Size{70, 50}, Size{10, 10}, Size{200, 70}}) {
        SCOPED_TRACE(s.to);
        drag(s.to);
        EXPECT_EQ(grid.GetColWidth(-2), 20);   // the outer column keeps its width
        EXPECT_EQ(grid.GetColWidth(-1), s.inner);
    }
}

namespace {

// Every pixel of a cell's rectangle in a grab against the cell type's own drawing of it.
int DifferingPixels(const QImage& grab, const QRect& rect, const QImage& direct)
{
    // The rectangle is in the grab's coordinates, while the direct drawing starts at 0,0. It must
    // lie wholly inside the grab, which the caller checks beforehand.
    int differ = 0;
    for (int y = 0; y < rect.height(); ++y)
        for (int x = 0; x < rect.width(); ++x)
            differ += grab.pixel(rect.left() + x, rect.top() + y) != direct.pixel(x, y);
    return differ;
}

} // namespace

// The plain data cells of a repaint come from the pictures of the paint
// before: they look as the cell type draws each cell on its own, on the
// first paint and on the repaint, with their own colours, font and alignment.
TEST(GridCtrl, RepaintedCellsLookAsTheCellTypeDrawsThem)
{
    GridCtrl grid;
    grid.resize(420, 220);
    grid.SetNumberCols(3);
    grid.SetNumberRows(40);
    for (std::int32_t r = 0; r < 40; ++r)
        for (int c = 0; c < 3; ++c) {
            // Column 0 stays plain, column 1 has its own background, and column 2 its own font,
            // alignment and text colour, so a picture used for the wrong cell or look would show.
            GridCell cell;
            cell.SetText(QStringLiteral("Row %1 / %2").arg(r).arg(c));
            if (c == 1)
                cell.SetBackColor(QColor(0x40, 0x90, 0xE0));
            if (c == 2) {
                QFont bold = grid.font();
                bold.setBold(true);
                cell.SetFont(bold);
                cell.SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
                cell.SetTextColor(QColor(0xA0, 0, 0));
            }
            grid.SetCell(c, r, cell);
        }
    grid.show();
    Settle();
    const QImage first = qbtest::WidgetImage(*grid.viewport());
    // Paints everything again at once with nothing changed, which is the case where earlier
    // pictures can be used.
    grid.viewport()->repaint();
    const QImage second = qbtest::WidgetImage(*grid.viewport());
    uikit::GridCellType plain;
    int cells = 0;
    for (std::int32_t r = 1; r <= grid.GetBottomRow(); ++r)
        for (int c = 0; c < 3; ++c) {
            QRect rect;
            // Cells cut off by the viewport's edge are left out, as the grab has no pixels for
            // their missing part.
            if (grid.GetCellRect(c, r, &rect) != 0 || rect.bottom() >= first.height() || rect.right() >= first.width())
                continue;
            GridCell cell;
            grid.GetCell(c, r, &cell);
            QImage direct(rect.size(), first.format());
            {
                // The painter has its own block so that it has finished with the image before the
                // pixels are compared.
                QPainter p(&direct);
                // A painter on an image does not start with the widget's font, so it is set here;
                // otherwise the text of cells without a font of their own could differ.
                p.setFont(grid.viewport()->font());
                plain.OnDraw(&p, QRect(QPoint(0, 0), rect.size()), c, r, &cell, false, false);
            }
            EXPECT_EQ(DifferingPixels(first, rect, direct), 0) << "cell " << c << "," << r << " first paint";
            EXPECT_EQ(DifferingPixels(second, rect, direct), 0) << "cell " << c << "," << r << " repaint";
            ++cells;
        }
    // Guards against an empty pass: with three columns, more than four full rows must really have
    // been compared.
    EXPECT_GT(cells, 12);
}
