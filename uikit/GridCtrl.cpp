/*
 * Shows a scrolling table with heading rows, side columns, locked rows and columns, joined ranges,
 * selection, markers and an in-cell edit. Cell contents come from a data source through GetCell;
 * the cell type named in the cell draws it and is asked first about its keys and clicks. Headings
 * have negative indices, -1 next to the data and -2 outside it. Rows and columns share static
 * helpers that work on an AxisView of either direction. Moves by key, click, wheel or scroll bar
 * end in ApplyMove, which stores the new position before it calls the change handlers and
 * repaints.
 */
#include "uikit/GridCtrl.h"

#include "uikit/GridArrowType.h"
#include "uikit/GridBitmaps.h"
#include "uikit/GridCellType.h"
#include "uikit/GridCheckBoxType.h"
#include "uikit/GridDataSource.h"
#include "uikit/GridDropListType.h"
#include "uikit/GridMemDataSource.h"
#include "uikit/GridPrint.h"
#include "uikit/GridScrollBar.h"
#include "uikit/GridSpinType.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>

#include <algorithm>

namespace uikit {

GridCtrl::GridCtrl(QWidget* parent)
    : QAbstractScrollArea(parent), memory_(std::make_unique<GridMemDataSource>()), print_(std::make_unique<GridPrint>(this))
{
    setVerticalScrollBar(new GridScrollBar(Qt::Vertical, this));
    setHorizontalScrollBar(new GridScrollBar(Qt::Horizontal, this));
    // The grid starts on its own in-memory source, so reads and writes have a target before a
    // program sets another one. SetDataSource(nullptr) comes back to this source.
    source_ = memory_.get();
    source_->SetGrid(this);
    // The order of these lines gives the type indices that cells carry: 0 plain, 1 drop list, 2
    // spin, 3 check box, 4 arrow. A type inserted in between would shift the later ones. The plain
    // type has to be first, because GetCellType falls back to index 0 and DrawCell compares with
    // the front of this list.
    ownTypes_.push_back(std::make_unique<GridCellType>());
    ownTypes_.push_back(std::make_unique<GridDropListType>());
    ownTypes_.push_back(std::make_unique<GridSpinType>());
    ownTypes_.push_back(std::make_unique<GridCheckBoxType>());
    ownTypes_.push_back(std::make_unique<GridArrowType>());
    for (auto& type : ownTypes_)
        AddCellType(type.get());
    const int line = fontMetrics().height() + 4;
    rows_.SetDefaultSize(line);
    headingHeights_[0] = headingHeights_[1] = line;
    // The viewport paints every pixel itself, so a scroll can move pixels.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    // Without tracking, Qt sends move events only while a button is down, and the sizing cursor
    // over a column border and OnMouseMove for a hovering pointer would not work.
    viewport()->setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    autoScroll_ = new QTimer(this);
    autoScroll_->setInterval(50);
    connect(autoScroll_, &QTimer::timeout, this, &GridCtrl::AutoScrollStep);
    // A value that UpdateScrollBars sets itself must not come back as a scroll request, hence
    // updatingBars_. With vTracking_ off, dragging the slider leaves the rows where they are, and
    // the sliderReleased connection below moves them once at the end.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (!updatingBars_ && (vTracking_ || !verticalScrollBar()->isSliderDown()))
            SetTopRow(value);
    });
    connect(verticalScrollBar(), &QScrollBar::sliderReleased, this, [this] { SetTopRow(verticalScrollBar()->value()); });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (!updatingBars_)
            SetLeftCol(value);
    });
}

GridCtrl::~GridCtrl() = default;

// ---- data ---------------------------------------------------------------

void GridCtrl::SetDataSource(GridDataSource* source)
{
    // A null source selects the grid's own memory source. The source learns its grid before it is
    // asked for its counts, and a negative count means that the grid keeps the number of rows or
    // columns it has.
    source_ = source ? source : memory_.get();
    source_->SetGrid(this);
    const std::int32_t rows = source_->GetNumRows();
    const int cols = source_->GetNumCols();
    if (cols >= 0)
        SetNumberCols(cols, false);
    if (rows >= 0)
        SetNumberRows(rows, false);
    RedrawAll();
}

// The cell is cleared first, since callers such as BestFit reuse one cell for many reads and
// properties of the last one would show through. The source is asked with the translated column,
// while OnGetCell gets the displayed one and has the last word on the contents.
int GridCtrl::GetCell(int col, std::int32_t row, GridCell* cell)
{
    cell->ClearAll();
    const int sourceCol = GetColTranslation(col);
    const int result = source_->GetCell(sourceCol, row, cell);
    OnGetCell(col, row, cell);
    return result;
}

// Writes through the column translation and repaints nothing; callers that want the change on the
// screen redraw the cell themselves, as FinishEdit does.
int GridCtrl::SetCell(int col, std::int32_t row, const GridCell& cell) { return source_->SetCell(GetColTranslation(col), row, cell); }

void GridCtrl::QuickSetText(int col, std::int32_t row, const QString& text)
{
    GridCell cell;
    cell.SetText(text);
    SetCell(col, row, cell);
}

// Registers a type and returns the index by which cells refer to it, or -1 for null. The list
// holds a bare pointer, so the caller keeps the type alive as long as the grid uses it. Bind
// stores a single grid and index in the type, so one object cannot serve two grids or two indices.
int GridCtrl::AddCellType(GridCellType* type)
{
    if (!type)
        return -1;
    types_.push_back(type);
    type->Bind(this, static_cast<int>(types_.size()) - 1);
    return static_cast<int>(types_.size()) - 1;
}

// Negative indices and indices past the end give the plain type, so the result can be used without
// a null check.
GridCellType* GridCtrl::GetCellType(int index) const
{
    return index > 0 && index < static_cast<int>(types_.size()) ? types_[static_cast<std::size_t>(index)] : types_[0];
}

// ---- rows and columns -----------------------------------------------------

int GridCtrl::SetNumberRows(std::int32_t rows, bool redraw)
{
    if (rows < 0)
        return 1;
    // The count is set before anything is derived from it, as MaxTopRow reads it. Cutting the grid
    // to 5 rows moves a current row 9 to 4; cutting it to 0 makes it -1, which means no current
    // row, and the next call with rows picks row 0 again if there is a current column. These
    // corrections call no change handler.
    rows_.SetCount(rows);
    if (currentRow_ >= rows)
        currentRow_ = rows - 1;
    if (currentRow_ < 0 && rows > 0 && currentCol_ >= 0)
        currentRow_ = 0;
    topRow_ = std::min(topRow_, MaxTopRow());
    UpdateScrollBars();
    if (redraw)
        RedrawAll();
    return 0;
}

int GridCtrl::SetNumberCols(int cols, bool redraw)
{
    if (cols < 0)
        return 1;
    cols_.SetCount(cols);
    if (!translation_.empty())
        translation_.resize(static_cast<std::size_t>(cols), -1);
    // The same correction as for rows: the current column falls back to the last one left, or to
    // -1 when there is none. The first columns also make row 0 current if rows were set earlier,
    // so rows and columns may be set in either order.
    if (currentCol_ >= cols)
        currentCol_ = cols - 1;
    if (currentCol_ < 0 && cols > 0)
        currentCol_ = 0;
    if (currentRow_ < 0 && rows_.Count() > 0 && cols > 0)
        currentRow_ = 0;
    leftCol_ = std::min(leftCol_, MaxLeftCol());
    UpdateScrollBars();
    if (redraw)
        RedrawAll();
    return 0;
}

void GridCtrl::SetDefRowHeight(int height)
{
    rows_.SetDefaultSize(height);
    UpdateScrollBars();
    RedrawAll();
}

void GridCtrl::SetDefColWidth(int width)
{
    cols_.SetDefaultSize(width);
    UpdateScrollBars();
    RedrawAll();
}

void GridCtrl::SetUniformRowHeight(bool uniform)
{
    rows_.SetUniform(uniform);
    UpdateScrollBars();
    RedrawAll();
}

void GridCtrl::SetUniformColWidth(bool uniform)
{
    cols_.SetUniform(uniform);
    UpdateScrollBars();
    RedrawAll();
}

// Rows -1 and -2 are passed on to the heading heights. With uniform heights there is one size for
// the whole axis, so setting one row changes them all. Without redraw the scroll bars are left
// alone too, so after a series of such calls something has to bring them up to date.
int GridCtrl::SetRowHeight(std::int32_t row, int height, bool redraw)
{
    if (row < -2 || row >= rows_.Count() || height < 0)
        return 1;
    if (row < 0)
        return SetTH_RowHeight(row, height);
    if (rows_.IsUniform())
        rows_.SetDefaultSize(height);
    else
        rows_.SetUnitSize(row, height);
    if (redraw) {
        UpdateScrollBars();
        RedrawAll();
    }
    return 0;
}

int GridCtrl::SetRowHeights(std::int32_t first, std::int32_t count, int height, bool keepHidden)
{
    if (first < 0 || count < 0 || height < 0)
        return 1;
    rows_.SetUnitSizes(first, count, height, keepHidden);
    // Inside a batch the sizes are only stored; EndRowHeights updates the bars and repaints once
    // for all the calls.
    if (rowHeightBatch_ > 0)
        return 0;
    UpdateScrollBars();
    RedrawAll();
    return 0;
}

// Batches nest by counting: the outermost call defers the sums and the matching EndRowHeights
// brings them back. In between, row offsets are not to be relied on, which is why UpdateScrollBars
// does nothing while the count is above zero.
void GridCtrl::BeginRowHeights()
{
    if (rowHeightBatch_++ == 0)
        rows_.DeferSums(true);
}

void GridCtrl::EndRowHeights()
{
    // An end without a begin is ignored, and an inner end only lowers the count.
    if (rowHeightBatch_ == 0 || --rowHeightBatch_ > 0)
        return;
    rows_.DeferSums(false);
    UpdateScrollBars();
    RedrawAll();
}

// Heading -1 is kept in entry 0 and heading -2 in entry 1. A heading that is not switched on
// counts as height 0 even if a height was stored for it, and so does a row out of range.
int GridCtrl::GetRowHeight(std::int32_t row) const
{
    if (row == -1 || row == -2)
        return -row <= headingRows_ ? headingHeights_[-row - 1] : 0;
    return row >= 0 && row < rows_.Count() ? rows_.Size(row) : 0;
}

int GridCtrl::SetColWidth(int col, int width)
{
    if (col < -2 || col >= cols_.Count() || width < 0)
        return 1;
    // Side columns use the same mapping, -1 to entry 0 and -2 to entry 1. A width can be stored
    // for a side column before SetSH_NumberCols shows it.
    if (col < 0)
        sideWidths_[-col - 1] = width;
    else if (cols_.IsUniform())
        cols_.SetDefaultSize(width);
    else
        cols_.SetUnitSize(col, width);
    UpdateScrollBars();
    RedrawAll();
    return 0;
}

int GridCtrl::GetColWidth(int col) const
{
    if (col == -1 || col == -2)
        return -col <= sideCols_ ? sideWidths_[-col - 1] : 0;
    return col >= 0 && col < cols_.Count() ? cols_.Size(col) : 0;
}

int GridCtrl::SetTH_NumberRows(int rows)
{
    if (rows < 0 || rows > 2)
        return 1;
    headingRows_ = rows;
    UpdateScrollBars();
    RedrawAll();
    return 0;
}

int GridCtrl::SetTH_RowHeight(int row, int height)
{
    if ((row != -1 && row != -2) || height < 0)
        return 1;
    headingHeights_[-row - 1] = height;
    RedrawAll();
    return 0;
}

int GridCtrl::SetSH_NumberCols(int cols)
{
    if (cols < 0 || cols > 2)
        return 1;
    sideCols_ = cols;
    RedrawAll();
    return 0;
}

int GridCtrl::SetLockRowNum(int rows)
{
    if (rows < 0 || rows > rows_.Count())
        return 1;
    lockRows_ = rows;
    // Locked rows stand above the scrolling part, so the first scrolling row cannot lie among
    // them. Locking 2 rows with row 0 on top makes row 2 the top row; a view already further down
    // stays.
    topRow_ = std::max<std::int32_t>(topRow_, rows);
    UpdateScrollBars();
    RedrawAll();
    return 0;
}

int GridCtrl::SetLockColNum(int cols)
{
    if (cols < 0 || cols > cols_.Count())
        return 1;
    lockCols_ = cols;
    leftCol_ = std::max(leftCol_, cols);
    UpdateScrollBars();
    RedrawAll();
    return 0;
}

// The corners may come in any order and may lie in the headings, but a range of one cell is
// refused. A join that already covers the new range's top left cell is removed first.
int GridCtrl::JoinCells(int col1, std::int32_t row1, int col2, std::int32_t row2)
{
    if (col1 > col2)
        std::swap(col1, col2);
    if (row1 > row2)
        std::swap(row1, row2);
    if (col1 < -2 || row1 < -2 || col2 >= cols_.Count() || row2 >= rows_.Count() || (col1 == col2 && row1 == row2))
        return 1;
    UnJoinCells(col1, row1);
    joins_.push_back({col1, col2, row1, row2});
    RedrawAll();
    return 0;
}

int GridCtrl::UnJoinCells(int col, std::int32_t row)
{
    for (auto it = joins_.begin(); it != joins_.end(); ++it) {
        if (col >= it->col1 && col <= it->col2 && row >= it->row1 && row <= it->row2) {
            joins_.erase(it);
            RedrawAll();
            return 0;
        }
    }
    return 1;
}

// Returns the first match, so where ranges overlap the one joined earlier counts. The pointer
// leads into joins_ and is good only until a join is added or removed.
const GridCtrl::Join* GridCtrl::FindJoin(int col, std::int32_t row) const
{
    for (const Join& join : joins_)
        if (col >= join.col1 && col <= join.col2 && row >= join.row1 && row <= join.row2)
            return &join;
    return nullptr;
}

bool GridCtrl::GetJoinRange(int col, std::int32_t row, int* col1, std::int32_t* row1, int* col2, std::int32_t* row2) const
{
    const Join* join = FindJoin(col, row);
    if (!join)
        return false;
    *col1 = join->col1;
    *row1 = join->row1;
    *col2 = join->col2;
    *row2 = join->row2;
    return true;
}

int GridCtrl::SetColTranslation(int col, int sourceCol)
{
    if (col < 0 || col >= cols_.Count())
        return 1;
    // An empty table means that each column shows the source column of its own number. The first
    // change therefore fills in 0, 1, 2 and so on before one entry is replaced; otherwise the
    // other columns would all point to source column 0.
    if (translation_.empty()) {
        translation_.resize(static_cast<std::size_t>(cols_.Count()));
        for (int c = 0; c < cols_.Count(); ++c)
            translation_[static_cast<std::size_t>(c)] = c;
    }
    translation_[static_cast<std::size_t>(col)] = sourceCol;
    RedrawAll();
    return 0;
}

// Headings and columns outside the table come back unchanged, so a heading cell reaches the source
// under its negative index.
int GridCtrl::GetColTranslation(int col) const
{
    return col >= 0 && static_cast<std::size_t>(col) < translation_.size() ? translation_[static_cast<std::size_t>(col)] : col;
}

int GridCtrl::BestFit(int startCol, int endCol, int rowsToScan)
{
    return BestFit(startCol, endCol, std::vector<RowRun>{{0, rowsToScan}});
}

// Sets each column to the widest cell found in the heading rows and in the given runs of rows.
// Side columns can be included from -2 on. The caller chooses the rows, because reading every cell
// of a long grid would be slow.
int GridCtrl::BestFit(int startCol, int endCol, const std::vector<RowRun>& runs)
{
    if (startCol > endCol)
        std::swap(startCol, endCol);
    if (startCol < -2 || endCol >= cols_.Count())
        return 1;
    const QFontMetrics metrics(font());
    GridCell cell;
    for (int col = startCol; col <= endCol; ++col) {
        int width = 0;
        auto measure = [&](std::int32_t row) {
            GetCell(col, row, &cell);
            // A joined cell is left out, since its text spreads over the whole join and says
            // nothing about the width of one column.
            if (FindJoin(col, row))
                return;
            width = std::max(width, GetCellType(cell.GetCellType())->GetBestSize(metrics, &cell).width());
        };
        for (int h = -headingRows_; h < 0; ++h)
            measure(h);
        for (const RowRun& run : runs) {
            // The run's count is of shown rows, not of indices: with rows 1 and 2 hidden, a run of
            // 3 from row 0 measures rows 0, 3 and 4. A negative start is taken as 0, and the loop
            // ends early when no shown row is left.
            std::int32_t row = rows_.NextShown(std::max<std::int32_t>(0, run.first), 1);
            for (int n = 0; n < run.count && row >= 0; ++n, row = rows_.NextShown(static_cast<std::int64_t>(row) + 1, 1))
                measure(row);
        }
        if (col < 0)
            sideWidths_[-col - 1] = width;
        else
            cols_.SetUnitSize(col, width);
    }
    UpdateScrollBars();
    RedrawAll();
    return 0;
}

// Stretches or shrinks a range of columns so that all columns together fill the viewport. The
// columns outside the range keep their widths, and the range shares what they leave in proportion
// to its present widths. Hidden columns stay hidden. It fails when nothing is left to share or the
// whole range is hidden.
int GridCtrl::FitToWindow(int startCol, int endCol)
{
    if (startCol > endCol)
        std::swap(startCol, endCol);
    if (startCol < 0 || endCol >= cols_.Count())
        return 1;
    std::int64_t others = cols_.Total(), fitted = 0;
    for (int col = startCol; col <= endCol; ++col)
        fitted += cols_.Size(col);
    others -= fitted;
    const std::int64_t room = viewport()->width() - SideWidth() - others;
    if (room <= 0 || fitted <= 0)
        return 1;
    std::int64_t used = 0;
    for (int col = startCol; col <= endCol; ++col) {
        const int size = cols_.Size(col);
        if (size == 0)
            continue;
        // Division rounds down, so the last shown column takes the rest. Widths 100, 50 and 50 in
        // a room of 301 give 150 and 75, and the last one gets 301 - 225 = 76. The test below also
        // finds the last shown column when hidden ones follow it up to the end of the range.
        int width = static_cast<int>(size * room / fitted);
        if (col == endCol || cols_.NextShown(col + 1, 1) > endCol || cols_.NextShown(col + 1, 1) < 0)
            width = static_cast<int>(room - used);
        cols_.SetUnitSize(col, width);
        used += width;
    }
    // The columns now fit side by side, so the view goes back to the first column after the locked
    // ones.
    leftCol_ = lockCols_;
    UpdateScrollBars();
    RedrawAll();
    return 0;
}

// ---- geometry -------------------------------------------------------------

int GridCtrl::SideWidth() const
{
    int width = 0;
    for (int i = 0; i < sideCols_; ++i)
        width += sideWidths_[i];
    return width;
}

int GridCtrl::TopHeight() const
{
    int height = 0;
    for (int i = 0; i < headingRows_; ++i)
        height += headingHeights_[i];
    return height;
}

// The scrolling part starts at this point, below the headings and the locked rows; DataLeft is its
// counterpart. Painting, hit testing and scrolling all measure from these two, so they agree on
// where a row lies.
int GridCtrl::DataTop() const { return TopHeight() + static_cast<int>(rows_.Offset(lockRows_)); }
int GridCtrl::DataLeft() const { return SideWidth() + static_cast<int>(cols_.Offset(lockCols_)); }
int GridCtrl::ScrollHeight() const { return std::max(0, viewport()->height() - DataTop()); }
int GridCtrl::ScrollWidth() const { return std::max(0, viewport()->width() - DataLeft()); }

// A snapshot of one direction, so the span and scroll arithmetic is written once for rows and
// columns. It copies the current first index and the viewport size, so it has to be made anew
// after either changes.
GridCtrl::AxisView GridCtrl::RowView() const
{
    return {&rows_, headingRows_, headingHeights_, lockRows_, topRow_, TopHeight(), viewport()->height()};
}

GridCtrl::AxisView GridCtrl::ColView() const
{
    return {&cols_, sideCols_, sideWidths_, lockCols_, leftCol_, SideWidth(), viewport()->width()};
}

// Finds where an index lies in the viewport and returns false when it is not shown there, in which
// case *pos is not set. Headings, locked items and scrolling items each follow their own rule. An
// item of size 0 still counts as found, so callers check the size where it matters.
bool GridCtrl::SpanOf(const AxisView& v, std::int32_t index, int* pos, int* size)
{
    if (index < 0) {
        if (index < -2 || -index > v.headings)
            return false;
        *pos = index == -2 || v.headings == 1 ? 0 : v.headingSizes[1];
        *size = v.headingSizes[-index - 1];
        return true;
    }
    if (index >= v.axis->Count())
        return false;
    *size = v.axis->Size(index);
    if (index < v.lock) {
        *pos = v.headingTotal + static_cast<int>(v.axis->Offset(index));
        return true;
    }
    // An item between the locked ones and the first scrolling one is scrolled out of view.
    if (index < v.first)
        return false;
    // Its distance from the first scrolling item is added to the end of the locked part. With a
    // heading of 20, one locked row, rows of 20 and row 10 first, row 12 is at 20 + 20 + 240 - 200
    // = 80. The sum is made in 64 bits and compared with the viewport before it is narrowed to
    // int.
    const std::int64_t at = v.headingTotal + v.axis->Offset(v.lock) + v.axis->Offset(index) - v.axis->Offset(v.first);
    if (at > v.length)
        return false;
    *pos = static_cast<int>(at);
    return true;
}

bool GridCtrl::RowSpan(std::int32_t row, int* y, int* h) const { return SpanOf(RowView(), row, y, h); }
bool GridCtrl::ColSpan(int col, int* x, int* w) const { return SpanOf(ColView(), col, x, w); }

// Lists the columns from left to right: side headings, locked columns, then the scrolling ones
// until the viewport is full. The painting code relies on this order and takes the last entry's
// right end as the end of the cells. Adding up widths here saves looking up an offset for each
// scrolling column.
std::vector<GridCtrl::Span> GridCtrl::VisibleCols() const
{
    std::vector<Span> spans;
    int x, w;
    for (int col = -sideCols_; col < 0; ++col)
        if (ColSpan(col, &x, &w))
            spans.push_back({col, x, w});
    for (int col = 0; col < lockCols_; ++col)
        if (cols_.Size(col) > 0 && ColSpan(col, &x, &w))
            spans.push_back({col, x, w});
    x = DataLeft();
    for (std::int32_t col = cols_.NextShown(leftCol_, 1); col >= 0 && x < viewport()->width();
         col = cols_.NextShown(static_cast<std::int64_t>(col) + 1, 1)) {
        const int size = cols_.Size(col);
        spans.push_back({col, x, size});
        x += size;
    }
    return spans;
}

// Returns 0 with the rectangle, or 1 if the cell is not in view. For a cell in a join the
// rectangle is that of the whole join as far as it shows, not of the single cell.
int GridCtrl::GetCellRect(int col, std::int32_t row, QRect* rect) const
{
    int x, w, y, h;
    if (!ColSpan(col, &x, &w) || !RowSpan(row, &y, &h))
        return 1;
    if (const Join* join = FindJoin(col, row)) {
        *rect = JoinRect(*join);
        return rect->isEmpty() ? 1 : 0;
    }
    *rect = QRect(x, y, w, h);
    return 0;
}

// Unites the visible parts of the joined cells, so what is scrolled away or hidden adds nothing,
// and a join wholly out of view gives an empty rectangle.
QRect GridCtrl::JoinRect(const Join& join) const
{
    QRect rect;
    int x, w, y, h;
    for (int col = join.col1; col <= join.col2; ++col) {
        if (!ColSpan(col, &x, &w) || w == 0)
            continue;
        for (std::int32_t row = join.row1; row <= join.row2; ++row) {
            // A join that starts in the heading rows ends at the headings; the data rows below are
            // not walked through.
            if (row == 0 && join.row1 < 0)
                break;
            if (RowSpan(row, &y, &h) && h > 0)
                rect |= QRect(x, y, w, h);
        }
    }
    return rect;
}

// Turns a viewport point into a cell, with 0 for success. Since -1 and -2 are headings, -3 stands
// for nothing found. A point outside the viewport returns before the outputs are written, so
// callers must test the result before they use them.
int GridCtrl::GetCellFromPoint(int x, int y, int* col, std::int32_t* row) const
{
    if (x < 0 || y < 0 || x >= viewport()->width() || y >= viewport()->height())
        return 1;
    *col = -3;
    *row = -3;
    int pos, size;
    for (int c = -sideCols_; c < 0; ++c)
        if (ColSpan(c, &pos, &size) && x >= pos && x < pos + size)
            *col = c;
    if (*col == -3) {
        if (x < DataLeft()) {
            const std::int32_t c = cols_.ItemAt(x - SideWidth());
            if (c >= 0 && c < lockCols_)
                *col = c;
        } else {
            // In the scrolling part the point is first turned into a distance from the start of
            // all columns: with DataLeft at 50 and the left column at offset 400, x = 60 asks for
            // the column at 410. Left of DataLeft the distance counts from the side headings' end,
            // as locked columns do not scroll.
            const std::int32_t c = cols_.ItemAt(cols_.Offset(leftCol_) + (x - DataLeft()));
            if (c >= 0 && c < cols_.Count())
                *col = c;
        }
    }
    for (std::int32_t r = -headingRows_; r < 0; ++r)
        if (RowSpan(r, &pos, &size) && y >= pos && y < pos + size)
            *row = r;
    if (*row == -3) {
        if (y < DataTop()) {
            const std::int32_t r = rows_.ItemAt(y - TopHeight());
            if (r >= 0 && r < lockRows_)
                *row = r;
        } else {
            const std::int32_t r = rows_.ItemAt(rows_.Offset(topRow_) + (y - DataTop()));
            if (r >= 0 && r < rows_.Count())
                *row = r;
        }
    }
    if (*col == -3 || *row == -3)
        return 1;
    // A join answers as its top left cell, wherever in it the point lies; that cell holds the
    // contents that are drawn.
    if (const Join* join = FindJoin(*col, *row)) {
        *col = join->col1;
        *row = join->row1;
    }
    return 0;
}

// The row under the last pixel of the scrolling part, so a row that is cut off at the bottom
// counts too. Capping it at the last row covers a grid that ends above the viewport's bottom, and
// gives -1 when there are no rows.
std::int32_t GridCtrl::GetBottomRow() const
{
    const std::int32_t row = rows_.ItemAt(rows_.Offset(topRow_) + ScrollHeight() - 1);
    return std::min(row, rows_.Count() - 1);
}

int GridCtrl::GetRightCol() const
{
    const int col = cols_.ItemAt(cols_.Offset(leftCol_) + ScrollWidth() - 1);
    return std::min(col, cols_.Count() - 1);
}

// The furthest first item that still leaves the last one at the viewport's end; scrolling on would
// only show empty space. If everything fits, this is the first item after the locked ones. The
// clamps in SetTopRow and SetLeftCol need a result that is not below the lock.
std::int32_t GridCtrl::MaxFirstOf(const AxisView& v)
{
    const grid::CGridAxis& axis = *v.axis;
    if (axis.Count() <= v.lock)
        return v.lock;
    const std::int64_t room = std::max<std::int64_t>(0, v.length - v.headingTotal - axis.Offset(v.lock));
    const std::int64_t from = axis.Total() - room;
    if (from <= axis.Offset(v.lock))
        return v.lock;
    std::int64_t start = 0;
    // If the wanted pixel falls inside an item, the next one has to be first, or the last item
    // would be cut. With 100 rows of 20, none locked and a room of 410, pixel 1590 lies in row 79,
    // which starts at 1580, so row 80 is the limit and rows 80 to 99 take 400.
    std::int32_t first = axis.ItemAt(from, &start);
    if (start < from)
        ++first;
    const std::int32_t shown = axis.NextShown(first, 1);
    return shown >= 0 ? shown : std::max<std::int32_t>(v.lock, axis.NextShown(axis.Count() - 1, -1));
}

// Finds the first item that brings the target into view with the least movement. A locked or
// wholly visible target leaves the view as it is, a target before the view becomes the first item,
// and one behind it is placed at the far end.
std::int32_t GridCtrl::FitFirstOf(const AxisView& v, std::int32_t target)
{
    const grid::CGridAxis& axis = *v.axis;
    if (target < v.lock)
        return v.first;
    if (target < v.first)
        return target;
    const std::int64_t room = std::max<std::int64_t>(0, v.length - v.headingTotal - axis.Offset(v.lock));
    const std::int64_t end = axis.Offset(target) + axis.Size(target);
    if (end - axis.Offset(v.first) <= room)
        return v.first;
    std::int64_t start = 0;
    // With rows of 20, a room of 100 and row 10 first, target 17 ends at 360, so the view must
    // start at 260, which is row 13; rows 13 to 17 fill it exactly.
    std::int32_t first = axis.ItemAt(end - room, &start);
    if (start < end - room)
        ++first;
    // A target larger than the whole room would push the first item past it; the cap puts the
    // target's start at the top instead.
    first = std::min(first, target);
    const std::int32_t shown = axis.NextShown(first, 1);
    return std::min(shown >= 0 ? shown : target, MaxFirstOf(v));
}

// Like FitFirstOf, but a target out of view is brought to the middle, so that the lines around it
// show as well. Near either end of the data the result is limited and the target stands off
// centre.
std::int32_t GridCtrl::CentreFirstOf(const AxisView& v, std::int32_t target)
{
    const grid::CGridAxis& axis = *v.axis;
    if (target < v.lock || target >= axis.Count())
        return v.first;
    if (target >= v.first && FitFirstOf(v, target) == v.first)
        return v.first;   // wholly in view: the view stays
    const std::int64_t room = std::max<std::int64_t>(0, v.length - v.headingTotal - axis.Offset(v.lock));
    // The middle of the target is set against half of the room. For row 50 with rows of 20 and a
    // room of 200, this is 1000 + 10 - 100 = 910, inside row 45, so row 46 comes first.
    const std::int64_t from = axis.Offset(target) + axis.Size(target) / 2 - room / 2;
    std::int32_t first = v.lock;
    if (from > axis.Offset(v.lock)) {
        std::int64_t start = 0;
        first = axis.ItemAt(from, &start);
        if (start < from)
            ++first;
    }
    first = std::clamp(first, v.lock, target);
    const std::int32_t shown = axis.NextShown(first, 1);
    return std::max(v.lock, std::min(shown >= 0 ? shown : target, MaxFirstOf(v)));
}

std::int32_t GridCtrl::MaxTopRow() const { return MaxFirstOf(RowView()); }
int GridCtrl::MaxLeftCol() const { return MaxFirstOf(ColView()); }
std::int32_t GridCtrl::FitTop(std::int32_t row) const { return FitFirstOf(RowView(), row); }
int GridCtrl::FitLeft(int col) const { return FitFirstOf(ColView(), col); }

// Moves by shown items only and stops at the last one it can reach, so too many steps end at the
// edge instead of failing. The search starts one past the present item, because NextShown may
// answer with the very index it is given.
std::int32_t GridCtrl::StepShown(const grid::CGridAxis& axis, std::int32_t from, int steps)
{
    std::int32_t at = from;
    const int direction = steps < 0 ? -1 : 1;
    for (int i = 0; i < std::abs(steps); ++i) {
        const std::int32_t next = axis.NextShown(static_cast<std::int64_t>(at) + direction, direction);
        if (next < 0)
            break;
        at = next;
    }
    return at;
}

std::int32_t GridCtrl::StepShownRow(std::int32_t from, int steps) const { return StepShown(rows_, from, steps); }
int GridCtrl::StepShownCol(int from, int steps) const { return StepShown(cols_, from, steps); }

// ---- moving -----------------------------------------------------------------

int GridCtrl::GotoCell(int col, std::int32_t row)
{
    // Returns 1 for a cell outside the data, 2 if a handler refuses and 0 when the move is done.
    // Headings cannot become the current cell.
    if (col < 0 || col >= cols_.Count() || row < 0 || row >= rows_.Count())
        return 1;
    return MoveTo(col, row, FitTop(row), FitLeft(col));
}

int GridCtrl::JumpToCell(int col, std::int32_t row)
{
    if (col < 0 || col >= cols_.Count() || row < 0 || row >= rows_.Count())
        return 1;
    // In a transposed grid the lines run as columns, so the centring is done sideways and the rows
    // are only fitted.
    if (transposed_)
        return MoveTo(col, row, FitTop(row), CentreFirstOf(ColView(), col));
    return MoveTo(col, row, CentreFirstOf(RowView(), row), FitLeft(col));
}

// Both questions are asked before anything changes, so a refusal of either the cell or the view
// leaves the grid as it was. Each is asked only if there is a difference, and a move to the
// present place succeeds without asking.
int GridCtrl::MoveTo(int col, std::int32_t row, std::int32_t top, int left)
{
    if ((col != currentCol_ || row != currentRow_) && !OnCanMove(currentCol_, currentRow_, col, row))
        return 2;
    if ((top != topRow_ || left != leftCol_) && !OnCanViewMove(leftCol_, topRow_, left, top))
        return 2;
    ApplyMove(col, row, top, left);
    return 0;
}

// Carries out a move that has already been allowed. All four values are stored before the first
// handler is called, so a handler that reads the current cell or the view sees the finished move
// and not a mix of old and new. Repainting comes last and compares the old values with the
// members.
void GridCtrl::ApplyMove(int col, std::int32_t row, std::int32_t top, int left)
{
    const int oldCol = currentCol_, oldLeft = leftCol_;
    const std::int32_t oldRow = currentRow_, oldTop = topRow_;
    currentCol_ = col;
    currentRow_ = row;
    topRow_ = top;
    leftCol_ = left;
    if (oldCol != col)
        OnColChange(oldCol, col);
    if (oldRow != row)
        OnRowChange(oldRow, row);
    if (oldCol != col || oldRow != row)
        OnCellChange(oldCol, col, oldRow, row);
    if (oldTop != top)
        OnTopRowChange(oldTop, top);
    if (oldLeft != left)
        OnLeftColChange(oldLeft, left);
    UpdateAfterMove(oldTop, oldLeft, oldRow, oldCol);
}

int GridCtrl::SetTopRow(std::int32_t row)
{
    // The request is first limited to what can be the top row, then moved to a shown row, looking
    // down and then up. The result is 1 only when no row is shown at all; asking for the present
    // top row is a success that calls no handler.
    row = std::clamp<std::int32_t>(row, lockRows_, MaxTopRow());
    std::int32_t shown = rows_.NextShown(row, 1);
    if (shown < 0)
        shown = rows_.NextShown(row, -1);
    if (shown < 0 || shown == topRow_)
        return shown < 0 ? 1 : 0;
    if (!OnCanViewMove(leftCol_, topRow_, leftCol_, shown))
        return 2;
    ApplyMove(currentCol_, currentRow_, shown, leftCol_);
    return 0;
}

int GridCtrl::SetLeftCol(int col)
{
    col = std::clamp(col, lockCols_, MaxLeftCol());
    if (col == leftCol_)
        return 0;
    if (!OnCanViewMove(leftCol_, topRow_, col, topRow_))
        return 2;
    ApplyMove(currentCol_, currentRow_, topRow_, col);
    return 0;
}

void GridCtrl::UpdateAfterMove(std::int32_t oldTop, int oldLeft, std::int32_t oldRow, int oldCol)
{
    // The tooltip belongs to the cell that was under the pointer, and the rows have now moved away
    // beneath it.
    if (oldTop != topRow_)
        QToolTip::hideText();
    if (oldLeft != leftCol_) {
        viewport()->update();
    } else if (oldTop != topRow_) {
        // For a purely vertical move, the pixels already on the screen are shifted and only the
        // uncovered strip is painted. Going from top row 10 to 13 with rows of 20 gives dy = 60,
        // so the area moves up by 60. Headings and locked rows lie outside the area and stay. A
        // jump of a full height or more has nothing to reuse.
        const std::int64_t dy = rows_.Offset(topRow_) - rows_.Offset(oldTop);
        const QRect area(0, DataTop(), viewport()->width(), ScrollHeight());
        if (std::abs(dy) < area.height())
            viewport()->scroll(0, static_cast<int>(-dy), area);
        else
            viewport()->update(area);
    }
    if (oldRow != currentRow_ || oldCol != currentCol_) {
        // The old and the new current rows repaint (focus frame, row highlight).
        for (std::int32_t row : {oldRow, currentRow_}) {
            int y, h;
            if (row >= 0 && RowSpan(row, &y, &h))
                viewport()->update(QRect(0, y, viewport()->width(), h));
        }
    }
    UpdateScrollBars();
}

void GridCtrl::UpdateScrollBars()
{
    if (rowHeightBatch_ > 0)
        return;   // the batch's end sets them from the finished sums
    // Setting a range or a value makes the bars emit valueChanged; with this flag up, the
    // connections made in the constructor ignore it. Without the flag, each update would start
    // another scroll.
    updatingBars_ = true;
    QScrollBar* v = verticalScrollBar();
    // The bars count in rows and columns, not pixels, so their value is the first scrolling index
    // itself, starting after the locked ones. The page step is an estimate from the default size,
    // 400 pixels by rows of 20 giving 20, and the inner maximum keeps a default size of 0 from
    // being divided by.
    v->setRange(lockRows_, MaxTopRow());
    v->setPageStep(std::max(1, ScrollHeight() / std::max(1, rows_.DefaultSize())));
    v->setValue(topRow_);
    QScrollBar* h = horizontalScrollBar();
    h->setRange(lockCols_, MaxLeftCol());
    h->setPageStep(std::max(1, ScrollWidth() / std::max(1, cols_.DefaultSize())));
    h->setValue(leftCol_);
    updatingBars_ = false;
}

void GridCtrl::SetCurrentCellMode(int mode)
{
    currentMode_ = mode;
    RedrawAll();
}

// ---- selection ------------------------------------------------------------

void GridCtrl::SetMultiSelectMode(bool on)
{
    multiSelect_ = on;
    // Without multi-selection only the current cell counts, so blocks marked before are dropped.
    if (!on)
        ClearSelections();
}

// Adds a block to those already there; blocks may overlap. The newest is at the back, and that is
// the one that dragging and shift-clicking change later.
int GridCtrl::SelectRange(int col1, std::int32_t row1, int col2, std::int32_t row2)
{
    if (!multiSelect_)
        return 1;
    if (col1 > col2)
        std::swap(col1, col2);
    if (row1 > row2)
        std::swap(row1, row2);
    selection_.push_back({col1, col2, row1, row2});
    RedrawAll();
    return 0;
}

void GridCtrl::ClearSelections()
{
    if (selection_.empty())
        return;
    selection_.clear();
    RedrawAll();
}

bool GridCtrl::IsSelected(int col, std::int32_t row) const
{
    for (const Join& block : selection_)
        if (col >= block.col1 && col <= block.col2 && row >= block.row1 && row <= block.row2)
            return true;
    return false;
}

int GridCtrl::EnumFirstSelected(int* col, std::int32_t* row)
{
    if (selection_.empty()) {
        *col = currentCol_;
        *row = currentRow_;
        // With no blocks the current cell stands in for a selection, and the bounds are made an
        // empty range for the calls that follow. The result is 1 when there is no current cell
        // either.
        enumBounds_ = {0, -1, 0, -1};
        return currentCol_ < 0 ? 1 : 0;
    }
    // The walk goes row by row through the smallest range around all blocks and asks IsSelected
    // for each cell, so a cell in two blocks is given once. Columns 1-2 by rows 0-1 and columns
    // 2-3 by rows 1-2 span 9 cells, of which 7 are given.
    enumBounds_ = selection_.front();
    for (const Join& block : selection_) {
        enumBounds_.col1 = std::min(enumBounds_.col1, block.col1);
        enumBounds_.col2 = std::max(enumBounds_.col2, block.col2);
        enumBounds_.row1 = std::min(enumBounds_.row1, block.row1);
        enumBounds_.row2 = std::max(enumBounds_.row2, block.row2);
    }
    enumCol_ = enumBounds_.col1;
    enumRow_ = enumBounds_.row1;
    return EnumNextSelected(col, row);
}

int GridCtrl::EnumNextSelected(int* col, std::int32_t* row)
{
    while (enumRow_ <= enumBounds_.row2) {
        while (enumCol_ <= enumBounds_.col2) {
            // The column is moved on before the answer, so the next call carries on behind the
            // cell just returned.
            const int c = enumCol_++;
            if (IsSelected(c, enumRow_)) {
                *col = c;
                *row = enumRow_;
                return 0;
            }
        }
        enumCol_ = enumBounds_.col1;
        ++enumRow_;
    }
    return 1;
}

// ---- markers and bookmarks ---------------------------------------------------

void GridCtrl::SetTransposed(bool transposed)
{
    transposed_ = transposed;
    RedrawAll();
}

int GridCtrl::SetMarker(int index, std::int32_t line)
{
    if (index < 0 || index >= grid::CMarkerSet::kCount)
        return 1;
    // The old line is fetched before it is overwritten, since both lines have to be repainted: one
    // loses the marker, the other gains it. RedrawLine passes over a negative line, which stands
    // for a marker that is not placed.
    const std::int32_t old = markers_.Get(index).line;
    if (!markers_.Set(index, line))
        return 0;
    RedrawLine(old);
    RedrawLine(line);
    return 0;
}

// A line is a row, or a column when the grid is transposed, and then the strip runs over the
// viewport's whole height.
void GridCtrl::RedrawLine(std::int32_t line)
{
    if (line < 0)
        return;
    if (!transposed_) {
        RedrawRow(line);
        return;
    }
    int x, w;
    if (ColSpan(line, &x, &w))
        viewport()->update(QRect(x, 0, w, viewport()->height()));
}

// ---- painting ---------------------------------------------------------------

void GridCtrl::RedrawAll() { viewport()->update(); }

void GridCtrl::RedrawRow(std::int32_t row)
{
    int y, h;
    if (RowSpan(row, &y, &h))
        viewport()->update(QRect(0, y, viewport()->width(), h));
}

void GridCtrl::RedrawCell(int col, std::int32_t row)
{
    QRect rect;
    if (GetCellRect(col, row, &rect) == 0)
        viewport()->update(rect);
}

void GridCtrl::DrawHeading(QPainter* painter, const QRect& rect, GridCell* cell, bool pressed, bool printing)
{
    const QPalette& pal = palette();
    // Colours and alignment that the cell does not set itself come from the palette and the
    // centre, so plain headings follow the application's look.
    painter->fillRect(rect, cell->IsPropertySet(GridCell::kBackColor) ? cell->GetBackColor() : pal.color(QPalette::Button));
    if (GridCellType::PixelLines(painter, rect)) {
        // The light top and left edges, then the dark right and bottom ones.
        const QColor light = pal.color(QPalette::Light), dark = pal.color(QPalette::Dark);
        painter->fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), light);
        painter->fillRect(QRect(rect.left(), rect.top(), 1, rect.height()), light);
        painter->fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), dark);
        painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), dark);
    } else {
        painter->setPen(pal.color(QPalette::Light));
        painter->drawLine(rect.topLeft(), rect.topRight());
        painter->drawLine(rect.topLeft(), rect.bottomLeft());
        painter->setPen(pal.color(QPalette::Dark));
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    }
    const QFont* ownFont = cell->GetFont();
    if (ownFont)
        painter->setFont(*ownFont);
    painter->setPen(cell->IsPropertySet(GridCell::kTextColor) ? cell->GetTextColor() : pal.color(QPalette::ButtonText));
    const int align = cell->IsPropertySet(GridCell::kAlignment) ? cell->GetAlignment() : int(Qt::AlignCenter);
    QRect textRect = rect.adjusted(kCellMargin, 0, -kCellMargin, 0);
    // A heading's bitmap stands at its left, the text beside it.
    if (const QPixmap* bitmap = cell->GetBitmap(); bitmap && !bitmap->isNull()) {
        const QSize size = bitmap->deviceIndependentSize().toSize();
        painter->drawPixmap(textRect.left(), rect.top() + (rect.height() - size.height()) / 2, *bitmap);
        textRect.setLeft(textRect.left() + size.width() + 2);
    }
    // A heading wider than its cell keeps its start and ends in an
    // ellipsis; its tooltip gives the whole text (see HeadingElided). On the
    // screen, headings in the paint's font keep their cut texts (the same
    // headings come back on every paint).
    const QString text = cell->GetText();
    const int width = std::max(0, textRect.width());
    // The kept texts are found by text and width alone and hold for the paint's font. A heading in
    // its own font or on paper could meet a text cut for another font, so it is cut afresh.
    if (printing || ownFont) {
        painter->drawText(textRect, align | Qt::TextSingleLine, painter->fontMetrics().elidedText(text, Qt::ElideRight, width));
        return;
    }
    const ElidedKey key{text, width};
    auto found = elidedHeadings_.constFind(key);
    if (found == elidedHeadings_.constEnd()) {
        // A full store is emptied as a whole; the headings in view fill it again as they are
        // drawn.
        if (elidedHeadings_.size() >= kElidedHeadings)
            elidedHeadings_.clear();
        found = elidedHeadings_.insert(key, painter->fontMetrics().elidedText(text, Qt::ElideRight, width));
    }
    painter->drawText(textRect, align | Qt::TextSingleLine, *found);
}

// Tells whether a heading's text is cut, and hands the full text to the caller if it wants it. The
// measure has to follow DrawHeading, with the same font, margins and kind of ellipsis, or the
// tooltip would not match what is on the screen.
bool GridCtrl::HeadingElided(int col, std::int32_t row, QString* full)
{
    if (col >= 0 && row >= 0)
        return false;
    if (const Join* join = FindJoin(col, row)) {
        col = join->col1;
        row = join->row1;
    }
    QRect rect;
    if (GetCellRect(col, row, &rect) != 0)
        return false;
    GridCell cell;
    GetCell(col, row, &cell);
    // A heading with a program cell type draws (and fits) itself.
    if (cell.IsPropertySet(GridCell::kCellType) && cell.GetCellType() != kTypeNormal &&
        GetCellType(cell.GetCellType()) != GetCellType(kTypeNormal))
        return false;
    const QFontMetrics metrics(cell.GetFont() ? *cell.GetFont() : font());
    const QString text = cell.GetText();
    const int width = std::max(0, rect.width() - 2 * kCellMargin);
    if (metrics.elidedText(text, Qt::ElideRight, width) == text)
        return false;
    if (full)
        *full = text;
    return true;
}

// Draws one cell in one of three ways. A cell of the plain type on the screen goes to
// DrawCellPicture, which can reuse earlier drawings. Headings are drawn by DrawHeading unless they
// name another type, and the remaining cells are drawn by their type between save and restore, so
// its painter changes do not reach the next cell.
void GridCtrl::DrawCell(QPainter* painter, int col, std::int32_t row, const QRect& rect, bool printing)
{
    GridCell cell;
    GetCell(col, row, &cell);
    if (printing && cell.GetFont())
        cell.SetFont(PrintFont(*cell.GetFont()));
    const bool heading = col < 0 || row < 0;
    const bool current = !heading && !printing && col == currentCol_ && row == currentRow_;
    const bool focusFrame = current && (currentMode_ & kCurrentFocus) && hasFocus() && !editing_;
    GridCellType* type = heading ? nullptr : GetCellType(cell.GetCellType());
    // A cell with the focus frame takes the slower way, as the frame is not part of what a stored
    // picture is found by. Other types do too: they are given column and row and may draw by them,
    // so equal contents need not look equal.
    if (!heading && !printing && !focusFrame && type == ownTypes_.front().get()) {
        const bool selected = IsSelected(col, row) || ((currentMode_ & kCurrentHighlightRow) && row == currentRow_);
        DrawCellPicture(painter, type, col, row, rect, &cell, selected, current);
        return;
    }
    if (!printing)
        CleanPainter(painter);
    painter->save();
    // On the screen the cell's own clip replaces whatever was set; on paper it is cut with the
    // clip the printing code already has in force.
    painter->setClipRect(rect, printing ? Qt::IntersectClip : Qt::ReplaceClip);
    if (heading) {
        // A heading cell with a program cell type is drawn by that type.
        type = cell.IsPropertySet(GridCell::kCellType) && cell.GetCellType() != kTypeNormal ? GetCellType(cell.GetCellType())
                                                                                            : nullptr;
        if (type && type != GetCellType(kTypeNormal))
            type->OnDraw(painter, rect, col, row, &cell, false, false);
        else
            DrawHeading(painter, rect, &cell, false, printing);
    } else {
        const bool selected = !printing && (IsSelected(col, row) || ((currentMode_ & kCurrentHighlightRow) && row == currentRow_));
        type->OnDraw(painter, rect, col, row, &cell, selected, current);
        if (focusFrame) {
            painter->setPen(QPen(palette().color(QPalette::Text), 1, Qt::DotLine));
            painter->setBrush(Qt::NoBrush);
            // With a pen of one pixel, drawRect reaches one pixel beyond the rectangle's width and
            // height. In a cell covering 0 to 9, taking off 2 puts the frame's far side at 8,
            // clear of the grid line at 9.
            painter->drawRect(rect.adjusted(0, 0, -2, -2));
        }
    }
    painter->restore();
}

// Draws a plain cell from a stored picture if one of the same look exists. The key must hold
// everything that DrawPlain draws from: text, font, colours, alignment, border, bitmap, size and
// pixel ratio. If DrawPlain comes to use another property, it belongs in the key, or cells will
// show each other's pictures. The position is left out, as each picture is drawn from (0, 0).
void GridCtrl::DrawCellPicture(QPainter* painter, GridCellType* type, int col, std::int32_t row, const QRect& rect,
                               GridCell* cell, bool selected, bool current)
{
    if (rect.isEmpty())
        return;
    CellPictureKey key;
    key.text = cell->GetText();
    const QFont* own = cell->GetFont();
    if (own) {
        // Cells of a column mostly share one font: its key is made once.
        if (!ownFontKnown_ || !(*own == ownFont_)) {
            ownFont_ = *own;
            ownFontKey_ = own->key();
            ownFontKnown_ = true;
        }
        key.font = ownFontKey_;
    }
    // The colours are chosen by the selected state here, so a selected and an unselected cell
    // differ in the key only if they differ on the screen.
    key.textColour = (selected ? cell->GetHTextColor() : cell->GetTextColor()).rgba();
    key.backColour = (selected ? cell->GetHBackColor() : cell->GetBackColor()).rgba();
    key.alignment = cell->GetAlignment();
    key.border = cell->GetBorder();
    key.width = rect.width();
    key.height = rect.height();
    if (const QPixmap* bitmap = cell->GetBitmap())
        key.bitmap = bitmap->cacheKey();
    key.ratio = paintRatio_;
    auto found = cellPictures_.constFind(key);
    if (found == cellPictures_.constEnd()) {
        // Only the hash of a look is remembered. Two looks that share one merely give the second
        // its picture a sight earlier, since the pictures themselves are found by the full key.
        const size_t seen = qHash(key, 0);
        if (!cellPicturesSeen_.contains(seen)) {
            // A look seen once is drawn as it is: a screen that scrolls on
            // makes no pictures it never shows again.
            if (cellPicturesSeen_.size() >= 8192)
                cellPicturesSeen_.clear();
            cellPicturesSeen_.insert(seen);
            // The plain type sets only the clip, the pen and, for a cell
            // of its own font, the font: rather than saving and restoring
            // the painter for each cell, the font is put back at once and
            // the clip and pen before anything else is drawn (CleanPainter).
            painter->setClipRect(rect);
            type->OnDraw(painter, rect, col, row, cell, selected, current);
            if (own)
                painter->setFont(paintFont_);
            painterDirty_ = true;
            return;
        }
        // The picture is made in device pixels: a cell of 80 by 20 at ratio 2 needs 160 by 40,
        // counted below as 25600 bytes. Setting the ratio lets the drawing code go on working in
        // the cell's own units.
        QPixmap picture(rect.size() * key.ratio);
        picture.setDevicePixelRatio(key.ratio);
        {
            // The new painter starts with defaults, so font, hints and direction are copied to
            // make the picture equal to direct drawing. The block ends the painter before the
            // picture is stored.
            QPainter p(&picture);
            p.setFont(painter->font());
            p.setRenderHints(painter->renderHints());
            p.setLayoutDirection(painter->layoutDirection());
            type->OnDraw(&p, QRect(QPoint(0, 0), rect.size()), col, row, cell, selected, current);
        }
        const qint64 bytes = qint64(picture.width()) * picture.height() * 4;
        // When the next picture would pass the limit, all are dropped at once. That needs no
        // record of which were used last, and the looks are still known as seen, so those in view
        // get pictures again directly.
        if (cellPictureBytes_ + bytes > kCellPictureBytes) {
            cellPictures_.clear();
            cellPictureBytes_ = 0;
        }
        cellPictureBytes_ += bytes;
        found = cellPictures_.insert(key, picture);
    }
    CleanPainter(painter);
    painter->drawPixmap(rect.topLeft(), *found);
}

// Undoes the clip and pen that directly drawn plain cells leave behind, and costs next to nothing
// if there were none. Anything else drawn during a paint has to call it first, or it would be cut
// to the last cell's rectangle.
void GridCtrl::CleanPainter(QPainter* painter)
{
    if (!painterDirty_)
        return;
    painter->setClipping(false);
    painter->setPen(paintPen_);
    painterDirty_ = false;
}

void GridCtrl::PrintCell(QPainter* painter, int col, std::int32_t row, const QRect& rect) { DrawCell(painter, col, row, rect, true); }

int GridCtrl::PrintSetOption(int option, int value) { return print_->SetOption(option, value); }

int GridCtrl::PrintGetOption(int option) const { return print_->GetOption(option); }

int GridCtrl::PrintInit(const QPaintDevice* device, int startCol, std::int32_t startRow, int endCol, std::int32_t endRow)
{
    return print_->Prepare(device, startCol, startRow, endCol, endRow);
}

int GridCtrl::PrintPage(QPainter* painter, int page) { return print_->PrintPage(painter, page); }

void GridCtrl::DrawMarkers(QPainter* painter, const std::vector<Span>& cols)
{
    const int right = cols.empty() ? 0 : cols.back().pos + cols.back().size;
    // Markers are drawn by rising order, so where two share a line the one with the higher order
    // ends up on top. The outer loop does this without sorting; with a handful of markers the
    // repeated search costs little.
    for (int order = 0; order < grid::CMarkerSet::kCount; ++order) {
        for (int m = 0; m < grid::CMarkerSet::kCount; ++m) {
            const auto& marker = markers_.Get(m);
            if (marker.order != order || marker.line < 0)
                continue;
            int pos, size;
            painter->setPen(QPen(GridMarkerColor(m), 1));
            if (!transposed_) {
                if (!RowSpan(marker.line, &pos, &size) || size == 0)
                    continue;
                // The line is two pixels thick through the middle of the row: a row at 40 with
                // height 20 gets pixels 50 and 51. The flag stands in the side heading, ending
                // just before the cells.
                const int mid = pos + size / 2;
                painter->drawLine(SideWidth(), mid, right, mid);
                painter->drawLine(SideWidth(), mid + 1, right, mid + 1);
                const QPixmap flag = GridBitmap(GridMarkerBitmapId(m));
                if (sideCols_ > 0)
                    painter->drawPixmap(SideWidth() - flag.width() - 1, mid - flag.height() / 2, flag);
            } else {
                if (!ColSpan(marker.line, &pos, &size) || size == 0)
                    continue;
                const int mid = pos + size / 2;
                // The vertical line ends with the last row in view, not at the viewport's bottom;
                // without such a row it stops at the top of the data.
                int bottom = DataTop();
                std::int32_t last = GetBottomRow();
                int y, h;
                if (last >= 0 && RowSpan(last, &y, &h))
                    bottom = y + h;
                painter->drawLine(mid, TopHeight(), mid, bottom);
                painter->drawLine(mid + 1, TopHeight(), mid + 1, bottom);
                const QPixmap flag = GridBitmap(GridMarkerBitmapId(m));
                if (headingRows_ > 0)
                    painter->drawPixmap(mid - flag.width() / 2, TopHeight() - flag.height() - 1, flag);
            }
        }
    }
}

void GridCtrl::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    // What every cell's look depends on alike is found once a paint: the
    // painter's font and the device's resolution (the pictures and cut
    // headings made for others are dropped) and its pixel ratio.
    paintFont_ = painter.font();
    const QString paintFont = paintFont_.key() + QLatin1Char('@') + QString::number(viewport()->logicalDpiY());
    // The stored pictures and cut headings do not name the painter's font or the resolution, so a
    // change of either makes them all useless and they are dropped together.
    if (paintFont != cellPictureFont_) {
        cellPictures_.clear();
        cellPicturesSeen_.clear();
        cellPictureBytes_ = 0;
        elidedHeadings_.clear();
        cellPictureFont_ = paintFont;
    }
    // The pixel ratio of the device painted on: a grid rendered into an
    // image of another ratio than its screen's keeps its cells sharp.
    const QPaintDevice* device = painter.paintEngine() ? painter.paintEngine()->paintDevice() : nullptr;
    paintRatio_ = device ? device->devicePixelRatioF() : viewport()->devicePixelRatioF();
    paintPen_ = painter.pen();
    painterDirty_ = false;
    const QRect clip = event->rect();
    const QColor background = palette().color(QPalette::Window);
    const std::vector<Span> cols = VisibleCols();
    std::vector<const Join*> drawnJoins;
    auto drawRow = [&](std::int32_t row, int y, int h) {
        // Rows and columns outside the area to be painted are passed over here, before the source
        // is asked for their cells. After a short scroll only the uncovered strip is read and
        // drawn.
        if (y >= clip.bottom() + 1 || y + h <= clip.top() || h == 0)
            return;
        for (const Span& col : cols) {
            if (col.size == 0 || col.pos >= clip.right() + 1 || col.pos + col.size <= clip.left())
                continue;
            // A join is met once for each of its visible cells but drawn a single time, in full,
            // at the first of them; the list remembers which ones are done in this paint.
            if (const Join* join = FindJoin(col.index, row)) {
                if (std::find(drawnJoins.begin(), drawnJoins.end(), join) != drawnJoins.end())
                    continue;
                drawnJoins.push_back(join);
                DrawCell(&painter, join->col1, join->row1, JoinRect(*join));
                continue;
            }
            DrawCell(&painter, col.index, row, QRect(col.pos, y, col.size, h));
        }
        // The bookmark sign is painted after the row's cells, because the side heading would
        // otherwise cover it. In a transposed grid the signs belong to columns and are drawn near
        // the end of the paint.
        if (row >= 0 && sideCols_ > 0 && !transposed_ && bookmarks_.Contains(row)) {
            CleanPainter(&painter);
            const auto* text = bookmarks_.Text(row);
            const QPixmap mark = GridBitmap(text && *text ? kBitmapBookmarkText : kBitmapBookmark);
            painter.drawPixmap(1, y + (h - mark.height()) / 2, mark);
        }
    };
    // Corner and top heading.
    for (int r = -headingRows_; r < 0; ++r) {
        int y, h;
        if (!RowSpan(r, &y, &h))
            continue;
        drawRow(r, y, h);
    }
    // Locked rows, then the scrolling rows from the top row.
    int y = TopHeight();
    for (std::int32_t row = 0; row < lockRows_; ++row) {
        const int h = rows_.Size(row);
        drawRow(row, y, h);
        y += h;
    }
    y = DataTop();
    // The loop also stops below the area to be painted. Then y is already past that area, so the
    // background fill that follows changes nothing on the screen.
    for (std::int32_t row = rows_.NextShown(topRow_, 1); row >= 0 && y < viewport()->height() && y <= clip.bottom();
         row = rows_.NextShown(static_cast<std::int64_t>(row) + 1, 1)) {
        const int h = rows_.Size(row);
        drawRow(row, y, h);
        y += h;
    }
    CleanPainter(&painter);
    if (y < viewport()->height())
        painter.fillRect(QRect(0, y, viewport()->width(), viewport()->height() - y), background);
    // The viewport has no automatic background, so the strip right of the last column must be
    // filled as well, down to where the rows end; otherwise old pixels would stay there.
    const int right = cols.empty() ? 0 : cols.back().pos + cols.back().size;
    if (right < viewport()->width())
        painter.fillRect(QRect(right, 0, viewport()->width() - right, y), background);
    if (transposed_ && headingRows_ > 0) {
        for (const Span& col : cols) {
            if (col.index < 0 || !bookmarks_.Contains(col.index))
                continue;
            const auto* text = bookmarks_.Text(col.index);
            const QPixmap mark = GridBitmap(text && *text ? kBitmapBookmarkText : kBitmapBookmark);
            painter.drawPixmap(col.pos + 1, 1, mark);
        }
    }
    DrawMarkers(&painter, cols);
}

void GridCtrl::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A larger viewport shows more, so the furthest possible first row and column become smaller.
    // Capping them keeps a view at the end of the data from showing empty space when the window
    // grows.
    topRow_ = std::min(topRow_, MaxTopRow());
    leftCol_ = std::min(leftCol_, MaxLeftCol());
    UpdateScrollBars();
}

// ---- input ------------------------------------------------------------------

void GridCtrl::keyPressEvent(QKeyEvent* event)
{
    if (editing_)
        return;
    // The key is handed on by pointer, so a cell type or OnKeyDown can change it, and the
    // navigation below acts on the changed key. The cell's type comes first and ends the handling
    // by returning true; the grid's own handlers follow, then the movement.
    int key = event->key();
    if (currentCol_ >= 0 && currentRow_ >= 0) {
        GridCell cell;
        GetCell(currentCol_, currentRow_, &cell);
        if (GetCellType(cell.GetCellType())->OnKeyDown(currentCol_, currentRow_, &key, event->modifiers()))
            return;
        if (!event->text().isEmpty()) {
            QChar c = event->text().at(0);
            if (GetCellType(cell.GetCellType())->OnCharDown(currentCol_, currentRow_, &c))
                return;
        }
    }
    OnKeyDown(&key, 0);
    if (!event->text().isEmpty()) {
        QChar c = event->text().at(0);
        OnCharDown(&c, 0);
    }
    ++keyRepeats_;
    int step = 1;
    // Holding a key makes the steps grow with the cube of the count. With ballistic_ at 10, the
    // first 9 presses move by 1, the next 10 by 2, then by 9 and by 28. At 0 each press moves by
    // one.
    if (ballistic_ > 0) {
        const int k = keyRepeats_ / ballistic_;
        step = k * k * k + 1;
    }
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const int col = std::max(currentCol_, 0);
    const std::int32_t row = std::max<std::int32_t>(currentRow_, 0);
    switch (key) {
    case Qt::Key_Down: GotoCell(col, StepShownRow(row, step)); break;
    case Qt::Key_Up: GotoCell(col, StepShownRow(row, -step)); break;
    case Qt::Key_Right: GotoCell(StepShownCol(col, step), row); break;
    case Qt::Key_Left: GotoCell(StepShownCol(col, -step), row); break;
    case Qt::Key_PageDown:
    case Qt::Key_PageUp: {
        const int dir = key == Qt::Key_PageDown ? 1 : -1;
        // A page is measured in pixels, so it fits rows of different heights. A hidden row at the
        // target is skipped in the direction of travel, and if none is shown there, the other way.
        auto pageFrom = [&](std::int32_t from) {
            const std::int64_t target = rows_.Offset(from) + dir * static_cast<std::int64_t>(ScrollHeight());
            const std::int32_t at = std::clamp<std::int32_t>(target <= 0 ? 0 : rows_.ItemAt(target), 0, rows_.Count() - 1);
            const std::int32_t shown = rows_.NextShown(at, dir);
            return shown >= 0 ? shown : rows_.NextShown(at, -dir);
        };
        const std::int32_t to = pageFrom(row);
        if (to < 0)
            break;
        // The view moves by the same page; the moved-to row is then fitted in.
        const std::int32_t saved = topRow_;
        // FitTop reads topRow_, so the paged view is put there for the calculation and taken back
        // at once. MoveTo then still compares with the real old view, asks the handlers about it
        // and scrolls from it.
        topRow_ = std::clamp<std::int32_t>(pageFrom(topRow_), lockRows_, MaxTopRow());
        const std::int32_t top = FitTop(to);
        topRow_ = saved;
        MoveTo(col, to, top, leftCol_);
        break;
    }
    case Qt::Key_Home:
        // Home and End move within the row, and with Ctrl within the column. NextShown picks the
        // first or last shown one; the maximum turns its negative answer for none into 0.
        if (ctrl)
            GotoCell(col, std::max<std::int32_t>(rows_.NextShown(0, 1), 0));
        else
            GotoCell(std::max<std::int32_t>(cols_.NextShown(0, 1), 0), row);
        break;
    case Qt::Key_End:
        if (ctrl)
            GotoCell(col, std::max<std::int32_t>(rows_.NextShown(rows_.Count() - 1, -1), 0));
        else
            GotoCell(std::max<std::int32_t>(cols_.NextShown(cols_.Count() - 1, -1), 0), row);
        break;
    case Qt::Key_F2:
    case Qt::Key_Return: StartEdit(); break;
    default: QAbstractScrollArea::keyPressEvent(event); break;
    }
}

void GridCtrl::keyReleaseEvent(QKeyEvent* event)
{
    // A held key can produce release events between its repeats; those must not reset the count,
    // or the steps would not grow.
    if (!event->isAutoRepeat())
        keyRepeats_ = 0;
    QAbstractScrollArea::keyReleaseEvent(event);
}

void GridCtrl::mousePressEvent(QMouseEvent* event)
{
    // A refused finish keeps the edit and its focus: the click does nothing.
    if (editing_ && !FinishEdit(false))
        return;
    setFocus();
    int col;
    std::int32_t row;
    QPoint point = event->position().toPoint();
    // An earlier press may have left a shift whose release did not arrive here; it must not act on
    // this click.
    pressShift_ = QPoint();
    if (GetCellFromPoint(point.x(), point.y(), &col, &row) != 0)
        return;
    QRect rect;
    GetCellRect(col, row, &rect);
    const bool left = event->button() == Qt::LeftButton;
    // Borders are tested before the cells and headings they lie on, so a press close to an edge
    // starts sizing and does not count as a click. From then on the moves and the release are
    // handled by the sizing state.
    if (left && sideCols_ > 0 && OnSideHeadingBorder(point) && OnCanSizeSideHdg()) {
        sizingSide_ = true;
        viewport()->setCursor(Qt::SplitHCursor);
        return;
    }
    if (const int sized = left ? SizableColumnBorder(point) : -1; sized >= 0) {
        QRect heading;
        GetCellRect(sized, -1, &heading);
        sizingCol_ = sized;
        // The column's left edge stays in place during the drag, so the width is the distance from
        // here to the pointer.
        sizingOffset_ = heading.left();
        viewport()->setCursor(Qt::SplitHCursor);
        return;
    }
    if (col < 0 && row < 0) {
        if (left)
            OnCB_LClicked(1, rect, point, 0);
        return;
    }
    if (row < 0) {
        if (left) {
            // The press only notes the column. Whether it becomes a swap is decided by where the
            // button is released.
            swapFrom_ = col;
            OnTH_LClicked(col, row, 1, rect, point, 0);
        }
        return;
    }
    if (col < 0) {
        if (left)
            OnSH_LClicked(col, row, 1, rect, point, 0);
        return;
    }
    if (multiSelect_ && left) {
        // Shift stretches the newest block from the current cell to the click: with column 2, row
        // 5 current, a click on column 4, row 3 selects columns 2 to 4 and rows 3 to 5. The
        // current cell is the fixed corner, which is why GotoCell is left out below in this case.
        if (event->modifiers() & Qt::ShiftModifier && !selection_.empty()) {
            Join& block = selection_.back();
            block = {std::min(currentCol_, col), std::max(currentCol_, col), std::min(currentRow_, row), std::max(currentRow_, row)};
            RedrawAll();
        } else {
            // Ctrl keeps the blocks marked before; a plain click starts a new selection. The new
            // block covers one cell and grows if the mouse is dragged.
            if (!(event->modifiers() & Qt::ControlModifier))
                ClearSelections();
            SelectRange(col, row, col, row);
        }
        dragSelecting_ = true;
    }
    if (!(multiSelect_ && left && (event->modifiers() & Qt::ShiftModifier))) {
        GotoCell(col, row);
        // A partly shown cell has just scrolled into view: the click goes on
        // at the same place of the cell, and so does its release.
        QRect shown;
        GetCellRect(col, row, &shown);
        if (shown.topLeft() != rect.topLeft()) {
            pressShift_ = shown.topLeft() - rect.topLeft();
            point += pressShift_;
            rect = shown;
        }
    }
    GridCell cell;
    // The cell is read after the move, as the handlers called by it may have changed the data.
    // What the type returns is passed to OnLClicked, so the program can tell that the click has
    // been used.
    GetCell(col, row, &cell);
    GridCellType* type = GetCellType(cell.GetCellType());
    int processed = 0;
    if (left)
        processed = type->OnLClicked(col, row, true, rect, point);
    if (left)
        OnLClicked(col, row, 1, rect, point, processed);
    else if (event->button() == Qt::RightButton)
        OnRClicked(col, row, 1, rect, point, 0);
}

void GridCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    // If the press scrolled its cell into view, the same shift is applied here, so that a click
    // without movement is released in the cell it was pressed in.
    const QPoint point = event->position().toPoint() + pressShift_;
    pressShift_ = QPoint();
    int col = -3;
    std::int32_t row = -3;
    const bool found = GetCellFromPoint(point.x(), point.y(), &col, &row) == 0;
    dragSelecting_ = false;
    autoScroll_->stop();
    if (sizingSide_) {
        sizingSide_ = false;
        sizingCursor_ = false;
        viewport()->unsetCursor();
        SizeSideHeading(point.x());
        return;
    }
    if (sizingCol_ >= 0) {
        // The column is sized before sizingCol_ is reset, because SizeColumnTo works on that
        // member.
        SizeColumnTo(point.x());
        sizingCol_ = -1;
        sizingCursor_ = false;
        viewport()->unsetCursor();
        return;
    }
    if (swapFrom_ >= 0) {
        // The mark is cleared whatever follows, so a release away from another column's top
        // heading simply drops the swap. Either way the release ends here and no cell click is
        // reported.
        const int from = swapFrom_;
        swapFrom_ = -1;
        if (found && row < 0 && col >= 0 && col != from && OnCanColSwap(from, col)) {
            // The swap exchanges two table entries, so the table has to exist. Setting column 0 to
            // 0 fills it with each column's own number; swapping 0 and 2 then turns 0, 1, 2 into
            // 2, 1, 0. The source's data is untouched.
            if (translation_.empty())
                SetColTranslation(0, 0);
            std::swap(translation_[static_cast<std::size_t>(from)], translation_[static_cast<std::size_t>(col)]);
            // The widths go along with the columns, so each keeps its own width at its new place.
            const int wFrom = cols_.UnitSize(from), wTo = cols_.UnitSize(col);
            cols_.SetUnitSize(from, wTo);
            cols_.SetUnitSize(col, wFrom);
            OnColSwapped(from, col);
            RedrawAll();
        }
        return;
    }
    if (!found || col < 0 || row < 0)
        return;
    QRect rect;
    GetCellRect(col, row, &rect);
    if (event->button() == Qt::LeftButton) {
        GridCell cell;
        GetCell(col, row, &cell);
        const int processed = GetCellType(cell.GetCellType())->OnLClicked(col, row, false, rect, point);
        OnLClicked(col, row, 0, rect, point, processed);
    } else if (event->button() == Qt::RightButton) {
        OnRClicked(col, row, 0, rect, point, 0);
    }
}

void GridCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    int col;
    std::int32_t row;
    if (GetCellFromPoint(point.x(), point.y(), &col, &row) != 0 || (col < 0 && row < 0))
        return;
    QRect rect;
    GetCellRect(col, row, &rect);
    if (row < 0)
        OnTH_DClicked(col, row, rect, point, 0);
    else if (col < 0)
        OnSH_DClicked(col, row, rect, point, 0);
    else
        OnDClicked(col, row, rect, point, 0);
}

// Gives the column whose right border is under the pointer, or -1. Only the heading height counts,
// so the cells below stay fully clickable, and OnCanSizeCol can refuse a column.
int GridCtrl::SizableColumnBorder(const QPoint& point)
{
    if (point.y() < 0 || point.y() >= TopHeight() || point.x() < SideWidth())
        return -1;
    int col = -3;
    std::int32_t row = -3;
    if (GetCellFromPoint(point.x(), point.y(), &col, &row) != 0 || col < 0)
        return -1;
    QRect heading;
    if (GetCellRect(col, -1, &heading) != 0)
        return -1;
    int border = -1;
    // Three pixels on each side of a border react. In a heading covering 100 to 179, x from 177 on
    // sizes this column, and x up to 102 sizes the shown column before it, whose right border that
    // is.
    if (point.x() >= heading.right() - 2)
        border = col;
    else if (point.x() <= heading.left() + 2)
        border = cols_.NextShown(static_cast<std::int64_t>(col) - 1, -1);
    return border >= 0 && OnCanSizeCol(border) ? border : -1;
}

void GridCtrl::SizeColumnTo(int x)
{
    if (sizingCol_ < 0 || sizingCol_ >= cols_.Count())
        return;
    // The pixel under the pointer becomes the column's last: with the left edge at 100, x = 149
    // gives 50. OnColSizing may change the width, so it is limited to 0 again afterwards.
    int width = std::max(0, x - sizingOffset_ + 1);
    OnColSizing(sizingCol_, &width);
    SetColWidth(sizingCol_, std::max(0, width));
}

bool GridCtrl::OnSideHeadingBorder(const QPoint& point) const
{
    const int border = SideWidth();
    // Takes in three pixels before the border and two after it, so for a border at 60, x from 57
    // to 62.
    return point.x() >= border - 3 && point.x() <= border + 2 && point.y() >= 0;
}

void GridCtrl::SizeSideHeading(int width)
{
    int total = std::max(0, width);
    OnSideHdgSizing(&total);
    // The column next to the cells takes what the others leave.
    const int others = SideWidth() - sideWidths_[0];
    sideWidths_[0] = std::max(0, total - others);
    UpdateScrollBars();
    RedrawAll();
}

void GridCtrl::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    int col;
    std::int32_t row;
    // A sizing drag takes each move for itself, so no selection, hover report or cursor change
    // happens during it.
    if (sizingSide_) {
        SizeSideHeading(point.x());
        return;
    }
    if (sizingCol_ >= 0) {
        SizeColumnTo(point.x());
        return;
    }
    // Over a border that may be dragged, the sizing cursor.
    const bool sizable = event->buttons() == Qt::NoButton &&
                         ((sideCols_ > 0 && OnSideHeadingBorder(point) && OnCanSizeSideHdg()) ||
                          SizableColumnBorder(point) >= 0);
    // The cursor is set only when the state changes, not on each mouse move.
    if (sizable != sizingCursor_) {
        sizingCursor_ = sizable;
        if (sizable)
            viewport()->setCursor(Qt::SplitHCursor);
        else
            viewport()->unsetCursor();
    }
    const bool found = GetCellFromPoint(point.x(), point.y(), &col, &row) == 0;
    if (found && col >= 0 && row >= 0)
        OnMouseMove(col, row, point, event->buttons(), 0);
    if (!dragSelecting_ || !(event->buttons() & Qt::LeftButton))
        return;
    dragPoint_ = point;
    // Outside the cells the selection grows from a timer, one step a tick.
    if (point.y() >= viewport()->height() || point.y() < DataTop() || point.x() >= viewport()->width() || point.x() < DataLeft()) {
        if (!autoScroll_->isActive())
            autoScroll_->start();
        return;
    }
    autoScroll_->stop();
    if (found && col >= 0 && row >= 0 && !selection_.empty()) {
        Join& block = selection_.back();
        // The corner that matches the current cell stays fixed. With column 2 current and a block
        // over columns 2 to 4, moving to column 1 keeps 2 and gives columns 1 to 2, so the block
        // can turn over to the other side.
        const int anchorCol = block.col1 == currentCol_ ? block.col1 : block.col2;
        const std::int32_t anchorRow = block.row1 == currentRow_ ? block.row1 : block.row2;
        block = {std::min(anchorCol, col), std::max(anchorCol, col), std::min(anchorRow, row), std::max(anchorRow, row)};
        RedrawAll();
    }
}

// Runs on each timer tick while a drag is held outside the cells, since a resting mouse sends no
// move events. Below the viewport the block grows by one shown row downwards, above the data by
// one upwards, and the view follows just far enough to show that row.
void GridCtrl::AutoScrollStep()
{
    if (!dragSelecting_ || selection_.empty()) {
        autoScroll_->stop();
        return;
    }
    Join& block = selection_.back();
    if (dragPoint_.y() >= viewport()->height()) {
        const std::int32_t next = StepShownRow(block.row2, 1);
        block.row2 = next;
        SetTopRow(FitTop(next));
    } else if (dragPoint_.y() < DataTop()) {
        const std::int32_t next = StepShownRow(block.row1, -1);
        block.row1 = next;
        SetTopRow(FitTop(next));
    }
    RedrawAll();
}

void GridCtrl::wheelEvent(QWheelEvent* event)
{
    if (editing_)
        return;
    // One wheel notch is 120 units and moves three shown rows. A delta of -240 gives two notches
    // down, so six rows; less than a whole notch is left to others. SetTopRow limits the result,
    // so turning on at the end does no harm.
    const int notches = event->angleDelta().y() / 120;
    if (notches == 0)
        return;
    const int direction = notches > 0 ? -1 : 1;
    std::int32_t top = topRow_;
    for (int n = 0; n < std::abs(notches); ++n)
        for (int i = 0; i < 3; ++i)
            top = StepShownRow(top, direction);
    SetTopRow(top);
    event->accept();
}

bool GridCtrl::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        int col = 0;
        std::int32_t row = 0;
        QString text;
        int show = 0;
        const bool onCell = GetCellFromPoint(help->pos().x(), help->pos().y(), &col, &row) == 0;
        // The hint handlers are chosen by region, with the top heading tested first, so the corner
        // counts as top heading. A handler gives its text through the pointer and says by its
        // result whether to show it.
        if (hints_ && onCell) {
            if (row < 0)
                show = OnTH_Hint(col, row, kSectionTopHeading, &text);
            else if (col < 0)
                show = OnSH_Hint(col, row, kSectionSideHeading, &text);
            else
                show = OnHint(col, row, kSectionCell, &text);
        }
        // A heading cut short shows its whole text (before the grid's own hint).
        QString heading;
        if (onCell && HeadingElided(col, row, &heading)) {
            if (!show || text.isEmpty())
                text = heading.toHtmlEscaped();
            else if (Qt::mightBeRichText(text))
                text = QStringLiteral("<b>%1</b><br>%2").arg(heading.toHtmlEscaped(), text);
            else
                text = heading + QLatin1Char('\n') + text;
            show = 1;
        }
        if (show && !text.isEmpty()) {
            QRect rect;
            GetCellRect(col, row, &rect);
            // With the cell's rectangle given, Qt hides the tip as soon as the pointer leaves the
            // cell.
            QToolTip::showText(help->globalPos(), text, viewport(), rect);
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

// ---- in-cell edit -------------------------------------------------------------

void GridCtrl::SetEditWidget(QLineEdit* edit) { replacementEdit_ = edit; }

// Opens the editor over the current cell. It returns 1 if the cell cannot be edited or is not in
// view and 2 if OnEditStart refuses. A key above 0 replaces the cell's text as the first character
// typed.
int GridCtrl::StartEdit(int key)
{
    if (editing_ || currentCol_ < 0 || currentRow_ < 0)
        return 1;
    GridCell cell;
    GetCell(currentCol_, currentRow_, &cell);
    if (!GetCellType(cell.GetCellType())->CanEdit() || cell.GetReadOnly())
        return 1;
    if (!ownEdit_) {
        ownEdit_ = new QLineEdit(viewport());
        ownEdit_->hide();
    }
    QLineEdit* edit = replacementEdit_ ? replacementEdit_.data() : ownEdit_;
    // The handler gets the address of the edit pointer, so it can put another editor in place as
    // well as refuse.
    if (!OnEditStart(currentCol_, currentRow_, &edit) || !edit)
        return 2;
    QRect rect;
    if (GetCellRect(currentCol_, currentRow_, &rect) != 0)
        return 1;
    // The editing state is complete before the edit is shown and given the focus, because events
    // from that point on reach eventFilter, which checks these members.
    editing_ = true;
    editCol_ = currentCol_;
    editRow_ = currentRow_;
    activeEdit_ = edit;
    edit->setParent(viewport());
    edit->setGeometry(rect);
    edit->setText(cell.GetText());
    edit->installEventFilter(this);
    edit->show();
    edit->setFocus();
    if (key > 0)
        edit->setText(QString(QChar(key)));
    return 0;
}

bool GridCtrl::eventFilter(QObject* watched, QEvent* event)
{
    // Watches the open editor. Keys that end the edit are swallowed by returning true, so that Tab
    // does not also move the focus in the window. Losing the focus finishes the edit with its text
    // kept, and the event itself still goes to the editor.
    if (editing_ && watched == activeEdit_) {
        if (event->type() == QEvent::KeyPress) {
            auto* keyEvent = static_cast<QKeyEvent*>(event);
            const int key = keyEvent->key();
            switch (key) {
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Up:
            case Qt::Key_Down: {
                const bool backwards = key == Qt::Key_Backtab || (keyEvent->modifiers() & Qt::ShiftModifier);
                int col = -1;
                std::int32_t row = -1;
                // The target is worked out while the edit is open. Without one, as with Down in
                // the last row, the edit still finishes, but no other cell is opened.
                const bool goesOn = ContinueTarget(key, backwards, &col, &row);
                FinishEdit(false, goesOn, col, row);
                return true;
            }
            case Qt::Key_Escape: FinishEdit(true); return true;
            default: break;
            }
        } else if (event->type() == QEvent::FocusOut) {
            FinishEdit(false);
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

// Up and Down stay in the column; the other keys go along the row and wrap. With three columns,
// Tab in column 2 of row 4 leads to column 0 of row 5, and Shift+Tab in column 0 leads to column 2
// of row 3. Return goes forward even with Shift. Hidden rows and columns are skipped.
bool GridCtrl::ContinueTarget(int key, bool backwards, int* col, std::int32_t* row) const
{
    *col = editCol_;
    *row = editRow_;
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        const int dir = key == Qt::Key_Down ? 1 : -1;
        const std::int32_t next = editRow_ + dir < 0 || editRow_ + dir >= rows_.Count() ? -1 : rows_.NextShown(editRow_ + dir, dir);
        if (next < 0)
            return false;
        *row = next;
        return true;
    }
    const int dir = backwards && key != Qt::Key_Return && key != Qt::Key_Enter ? -1 : 1;
    const int nextCol = editCol_ + dir < 0 || editCol_ + dir >= cols_.Count() ? -1 : cols_.NextShown(editCol_ + dir, dir);
    if (nextCol >= 0) {
        *col = nextCol;
        return true;
    }
    // Past the row's end: the neighbouring row, from its other end.
    const std::int32_t nextRow =
        editRow_ + dir < 0 || editRow_ + dir >= rows_.Count() ? -1 : rows_.NextShown(editRow_ + dir, dir);
    const int wrapCol = cols_.NextShown(dir > 0 ? 0 : cols_.Count() - 1, dir);
    if (nextRow < 0 || wrapCol < 0)
        return false;
    *col = wrapCol;
    *row = nextRow;
    return true;
}

bool GridCtrl::FinishEdit(bool cancel, bool continueFlag, int continueCol, std::int32_t continueRow)
{
    // Handlers may open a dialog, which takes the focus from the edit and brings the FocusOut back
    // here; finishingEdit_ stops that second round. With nothing to finish the answer is true, so
    // a caller can go on.
    if (!editing_ || !activeEdit_ || finishingEdit_)
        return true;
    QLineEdit* edit = activeEdit_;
    const QString text = edit->text();
    finishingEdit_ = true;
    const int accepted = OnEditFinish(editCol_, editRow_, edit, text, cancel);
    finishingEdit_ = false;
    // OnEditFinish is asked for a cancel as well, so a handler can hold the edit open in either
    // case. Callers see false and give up what they were about to do, as mousePressEvent does.
    if (!accepted) {
        // Refused: the edit stays open over its cell, which is current again,
        // and has the focus.
        if (currentCol_ != editCol_ || currentRow_ != editRow_) {
            const std::int32_t oldRow = currentRow_;
            const int oldCol = currentCol_;
            currentCol_ = editCol_;
            currentRow_ = editRow_;
            RedrawRow(oldRow);
            RedrawCell(oldCol, oldRow);
        }
        if (!edit->hasFocus())
            edit->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // The state is cleared and the filter removed before the focus moves and the edit is hidden.
    // Both of these cause a FocusOut, which would otherwise start another finish.
    editing_ = false;
    activeEdit_ = nullptr;
    edit->removeEventFilter(this);
    // The grid takes the focus only if the edit still had it. If the user has clicked another
    // widget, the focus stays there.
    const bool hadFocus = edit->hasFocus();
    if (hadFocus)
        setFocus();
    edit->hide();
    if (!cancel)
        QuickSetText(editCol_, editRow_, text);
    RedrawCell(editCol_, editRow_);
    // OnEditContinue may change the target or refuse to go on. The current cell is compared after
    // the move, because a change handler may have gone elsewhere, and then no edit is opened.
    if (continueFlag && !cancel && OnEditContinue(editCol_, editRow_, &continueCol, &continueRow) &&
        GotoCell(continueCol, continueRow) == 0 && currentCol_ == continueCol && currentRow_ == continueRow)
        StartEdit();
    return true;
}

} // namespace uikit
