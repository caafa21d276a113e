/*
 * Runs a grid whose cell contents come from a selected data source, while CPCGridInfo holds the
 * positions, sizes and modes shared with helpers such as the vertical scroll bar and the
 * selection. Moves write targetCol, targetRow, firstCol or firstRow, and ApplyMove then commits
 * them: it updates the selection, notifies the source and the hooks, updates the windows and
 * stores the previous values. FetchCell builds a cell for reading out of defaults, source, format
 * and style, and StoreCell passes a changed cell back to the source. An edit opens in StartEdit
 * and closes in FinishEdit, which stores the text and may go on to another cell.
 */
#include "grid/ui/CPacketCtrl.h"

#include "grid/ui/CPCArrowType.h"
#include "grid/ui/CPCCellType.h"
#include "grid/ui/CPCCheckBoxType.h"
#include "grid/ui/CPCDropListType.h"
#include "grid/ui/CPCEdit.h"
#include "grid/ui/CPCMaskedEdit.h"
#include "grid/ui/CPCPrint.h"
#include "grid/CPCMultiSelect.h"
#include "grid/ui/CPCGrid.h"
#include "grid/ui/CPCHScroll.h"
#include "grid/ui/CPCVScroll.h"
#include "grid/ui/PCSystem.h"
#include "uikit/GridBitmaps.h"

#include <QApplication>
#include <QDrag>
#include <QKeyEvent>
#include <QLayout>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QToolTip>

#include <algorithm>

namespace grid {

CPacketCtrl::CPacketCtrl(QWidget* parent) : QWidget(parent)
{
    ApplySystemSettings();
    info_ = std::make_unique<CPCGridInfo>();
    info_->memory->Bind(this, -1);
    // Slot 0 stands for the memory source, which GetDataSource takes from info_. The null keeps
    // the slot occupied, so registered sources are numbered from 1.
    sources_.push_back(nullptr);
    plainType_ = std::make_unique<CPCCellType>();
    dropListType_ = std::make_unique<CPCDropListType>();
    checkBoxType_ = std::make_unique<CPCCheckBoxType>();
    arrowType_ = std::make_unique<CPCArrowType>();
    // The plain type goes first because index 0 and indexes out of range resolve to it in
    // GetCellTypeByIndex. The drop list, check box and arrow types follow as 1, 2 and 3, so this
    // order fixes the numbers that cells refer to.
    RegisterCellType(plainType_.get());
    RegisterCellType(dropListType_.get());
    RegisterCellType(checkBoxType_.get());
    RegisterCellType(arrowType_.get());
    info_->vScrollWidth = info_->hScrollHeight = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    grid_ = new CPCGrid(this);
    vScroll_ = new CPCVScroll(this);
    hScroll_ = new CPCHScroll(this);
    setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(grid_);
    selection_ = std::make_unique<CPCMultiSelect>(this, info_.get());
    printer_ = std::make_unique<CPCPrint>(this);
    edit_ = new CPCEdit(grid_);
    maskedEdit_ = new CPCMaskedEdit(grid_);
    // Both edit windows are children of grid_, so they are destroyed with it. They stay hidden and
    // without size until StartEdit places one over a cell.
    for (CPCEditBase* e : {static_cast<CPCEditBase*>(edit_), static_cast<CPCEditBase*>(maskedEdit_)}) {
        e->SetControl(this);
        e->setGeometry(-1, -1, 0, 0);
        e->hide();
    }
}

CPacketCtrl::~CPacketCtrl()
{
    // The child windows go first, while the control they report to still exists.
    info_->editing = 0;
    // The edit windows die here with the grid. Since editing is already 0, a FinishEdit arriving
    // meanwhile counts as cancelled and stores nothing.
    delete grid_;
    grid_ = nullptr;
    delete vScroll_;
    delete hScroll_;
}

// ---- creation and layout ---------------------------------------------------------

int CPacketCtrl::CreateControl(const QRect& rect)
{
    setGeometry(rect);
    OnGridCreated();
    // Until created is set, RecalcLayout works out the rectangles but moves no child window, so
    // OnGridCreated can set the grid up before the first full layout.
    info_->created = 1;
    RecalcLayout();
    return 1;
}

// Puts the control in the place of an existing widget, either by taking over its layout slot or by
// copying its geometry. The old widget is hidden, not deleted. Returns 0 when there is no item or
// it has no parent.
int CPacketCtrl::AttachToDialogItem(QWidget* item)
{
    QWidget* parent = item ? item->parentWidget() : nullptr;
    if (!parent)
        return 0;
    setParent(parent);
    // replaceWidget hands back the layout item that wrapped the old widget, and the caller has to
    // delete that wrapper; the widget itself lives on.
    if (QLayout* layout = parent->layout(); layout && layout->indexOf(item) >= 0)
        delete layout->replaceWidget(item, this);
    else
        setGeometry(item->geometry());
    item->hide();
    // info_ keeps just a pointer to the default font, so the parent's font is copied into a member
    // that lives as long as the control.
    dialogFont_ = parent->font();
    info_->defaultFont = &dialogFont_;
    OnGridCreated();
    info_->created = 1;
    RecalcLayout();
    show();
    return 1;
}

void CPacketCtrl::SetLayoutActive(bool active)
{
    info_->created = active;
    if (active)
        RecalcLayout();
}

// Divides the client area between the grid and the two bars, stores the result in info_ and, once
// the control is created, moves the child windows. The stored rectangles are half open: right and
// bottom lie one past the last pixel, unlike those of QRect.
void CPacketCtrl::RecalcLayout()
{
    CPCGridInfo& in = *info_;
    const QRect client = rect();
    int hHeight = in.hScrollHeight;
    if (in.wrapMode) {
        hHeight = 0;
    } else {
        // The horizontal bar is dropped when margin and columns fit beside the vertical bar. In a
        // client 400 wide with a bar of 17, a sum of 383 fits and 384 brings the bar in. The loop
        // may stop past the client width, since widths are not negative and the sum can't shrink
        // again.
        int sum = in.rowMarginWidth;
        for (int c = 0; c < GetColumnCount() && sum <= client.width(); ++c)
            sum += GetSourceColumnWidth(c);
        if (client.width() - in.vScrollWidth >= sum)
            hHeight = 0;
    }
    // QRect::right() is the last pixel inside, hence the + 1. A client from 0 to 399 with a bar of
    // 17 puts the bar at 383 and leaves 0 to 382 for the grid.
    QRect v(client.right() - in.vScrollWidth + 1, client.top(), in.vScrollWidth, client.height() - hHeight);
    QRect h(client.left(), client.bottom() - hHeight + 1, client.width() - in.vScrollWidth, hHeight);
    QRect area(client.left(), client.top(), client.width() - in.vScrollWidth, client.height() - hHeight);
    // The hook gets pointers and may change the three rectangles, so it has to run before they are
    // stored and applied.
    OnLayout(&area, &v, &h);
    in.areaRect = {area.left(), area.top(), area.right() + 1, area.bottom() + 1};
    in.vScrollRect = {v.left(), v.top(), v.right() + 1, v.bottom() + 1};
    in.hScrollRect = {h.left(), h.top(), h.right() + 1, h.bottom() + 1};
    in.areaWidth = area.width();
    in.areaHeight = area.height();
    if (in.created) {
        grid_->setGeometry(area);
        vScroll_->setGeometry(v);
        hScroll_->setGeometry(h);
        hScroll_->setVisible(hHeight > 0);
        UpdateMaxFirstRow();
        UpdateMaxFirstColumn();
        RefreshAll();
    }
    // The clamping above may have changed firstRow or firstCol. Levelling the previous values here
    // keeps the next ApplyMove from reporting that as a scroll.
    in.previousFirstRow = in.firstRow;
    in.previousFirstCol = in.firstCol;
}

void CPacketCtrl::UpdateMaxFirstRow()
{
    CPCGridInfo& in = *info_;
    const std::int32_t old = in.maxFirstRow;
    // The last row may stand at the top of the window, so the limit is the row count less one,
    // whatever the window height.
    in.maxFirstRow = std::max<std::int32_t>(0, in.RowCount() - 1);
    in.firstRow = std::min(in.firstRow, in.maxFirstRow);
    // Going from no possible scrolling to some, or back, calls for a new layout. It is queued so
    // that the change under way can finish first. RecalcLayout calls this method again, but old
    // and new limits agree by then, so it doesn't queue itself forever.
    if ((old == 0) != (in.maxFirstRow == 0) && in.created)
        QMetaObject::invokeMethod(this, [this] { RecalcLayout(); }, Qt::QueuedConnection);
}

// Walks from the last column to the left until the widths no longer fit, and allows two columns
// past the one that failed. With an area of 250 and four columns of 100, the rest goes 150, 50,
// -50 at column 1, so maxFirstCol is 3. If the columns fit together, c ends at -1 and the limit is
// 0.
void CPacketCtrl::UpdateMaxFirstColumn()
{
    CPCGridInfo& in = *info_;
    const int count = GetColumnCount();
    int width = in.areaWidth;
    int c = count - 1;
    for (; c >= 0; --c) {
        width -= GetSourceColumnWidth(c);
        if (width < 0)
            break;
    }
    in.maxFirstCol = c < 0 ? 0 : std::min(c + 2, std::max(count - 1, 0));
    in.firstCol = std::min(in.firstCol, in.maxFirstCol);
}

// ---- registries -----------------------------------------------------------------

int CPacketCtrl::RegisterDataSource(CPCDataSource* source)
{
    if (!source)
        return -1;
    // Empty slots are filled before the list grows, so a number may be given out again. The slots
    // hold plain pointers, and the source learns its number through Bind.
    for (std::size_t i = 1; i < sources_.size(); ++i) {
        if (!sources_[i]) {
            sources_[i] = source;
            source->Bind(this, static_cast<int>(i));
            return static_cast<int>(i);
        }
    }
    // Slot 0 counts in the size, so this admits kMaxSources registered sources besides the memory
    // source.
    if (sources_.size() > kMaxSources)
        return -1;
    sources_.push_back(source);
    source->Bind(this, static_cast<int>(sources_.size()) - 1);
    return static_cast<int>(sources_.size()) - 1;
}

CPCDataSource* CPacketCtrl::GetDataSource(int index) const
{
    if (index == 0)
        return info_->memory.get();
    return index > 0 && static_cast<std::size_t>(index) < sources_.size() ? sources_[static_cast<std::size_t>(index)] : nullptr;
}

// Switches the source that later reads and writes use, but doesn't adjust the row count or the
// layout; LoadFromDataSource does that. Returns 1 for an unknown index and then keeps the old
// source.
int CPacketCtrl::SelectDataSource(int index)
{
    CPCDataSource* source = GetDataSource(index);
    if (index < 0 || !source)
        return 1;
    info_->source = source;
    info_->selectedSource = index;
    return 0;
}

// Takes the row count from the given source and lays the grid out again. It doesn't select that
// source, and the layout reads columns from the selected one, so SelectDataSource has to come
// first. Returns 1 for an unknown source and 2 for one without columns.
int CPacketCtrl::LoadFromDataSource(int index)
{
    CPCDataSource* source = GetDataSource(index);
    if (!source)
        return 1;
    if (source->GetColumnCount() <= 0)
        return 2;
    const std::int32_t rows = source->GetRowCount();
    // A negative count means the source doesn't give one; the grid then keeps the rows it has.
    if (rows >= 0)
        SetRowCount(rows, false);
    RecalcLayout();
    return 0;
}

// The returned index is the value a cell holds as its cell type. Types are appended without
// reusing slots, so an index stays valid, and the pointer is used for as long as the control works
// with cells of that type.
int CPacketCtrl::RegisterCellType(CPCCellType* type)
{
    if (!type)
        return -1;
    cellTypes_.push_back(type);
    type->Bind(this, static_cast<int>(cellTypes_.size()) - 1);
    return static_cast<int>(cellTypes_.size()) - 1;
}

CPCCellType* CPacketCtrl::GetCellTypeByIndex(int index) const
{
    if (index > 0 && static_cast<std::size_t>(index) < cellTypes_.size())
        return cellTypes_[static_cast<std::size_t>(index)];
    return plainType_.get();
}

CPCCellType* CPacketCtrl::GetCellTypeOf(int col, std::int32_t row)
{
    // scratch_ is shared with the text getters and setters, so its content lasts just until the
    // next of them runs. Code that needs a cell across other calls, such as ApplyMove, takes a
    // local one.
    FetchCell(col, row, &scratch_);
    return scratch_.IsPropertySet(CPCCell::kCellType) ? GetCellTypeByIndex(scratch_.GetCellType()) : plainType_.get();
}

int CPacketCtrl::LoadBitmapResource(int id)
{
    const QPixmap bitmap = uikit::GridBitmap(id);
    if (bitmap.isNull())
        return -1;
    bitmaps_.push_back(bitmap);
    return static_cast<int>(bitmaps_.size()) - 1;
}

const QPixmap* CPacketCtrl::GetRegisteredBitmap(int index) const
{
    return index >= 0 && static_cast<std::size_t>(index) < bitmaps_.size() ? &bitmaps_[static_cast<std::size_t>(index)] : nullptr;
}

// ---- rows and columns ---------------------------------------------------------------

int CPacketCtrl::GetColumnCount() const { return std::max(0, info_->source->GetColumnCount()); }

int CPacketCtrl::GetRowColumnCount(std::int32_t row) const { return std::max(0, info_->source->GetRowColumnCount(row)); }

// Brings the grid's own bookkeeping in line with a new row count: row tables, scroll limit, then
// current and target row. AppendRow passes position -1, InsertRowAt the new row with inserting
// set, and DeleteRowAt the removed row without it; in these three the source has already changed.
// A negative count returns 1 and changes nothing.
int CPacketCtrl::ResizeRows(std::int32_t count, std::int32_t position, bool inserting, bool redraw)
{
    if (count < 0)
        return 1;
    CPCGridInfo& in = *info_;
    in.ResizeRows(count, position, inserting);
    const std::int32_t first = in.firstRow;
    UpdateMaxFirstRow();
    // With fewer rows, firstRow may have been pulled back. Going through ApplyMove lets the hooks,
    // the bars and the previous values follow that scroll.
    if (in.firstRow != first)
        ApplyMove();
    const std::int32_t last = count - 1;
    if (in.currentRow > last) {
        in.currentRow = last;
        in.previousRow = std::min(in.previousRow, last);
    }
    in.targetRow = std::min(in.targetRow, last);
    // The first rows in an empty grid make row 0 current. No hook runs at this point; the next
    // ApplyMove reports the change, because it compares with previousCol and previousRow.
    if (in.currentRow < 0 && count > 0) {
        in.currentRow = in.targetRow = 0;
        if (in.currentCol < 0 && GetRowColumnCount(0) > 0)
            in.currentCol = in.targetCol = 0;
    }
    if (in.currentRow < 0)
        in.targetRow = -1;
    if (painting_ && redraw)
        RefreshAll();
    return 0;
}

int CPacketCtrl::AppendRow()
{
    if (info_->source->AppendRow() != 0)
        return 1;
    return ResizeRows(GetRowCount() + 1, -1, false, true);
}

// row may equal the row count, which inserts behind the last row. The source is asked first, and
// if it refuses, the grid's count stays as it was.
int CPacketCtrl::InsertRowAt(std::int32_t row)
{
    if (row < 0 || row > GetRowCount() || info_->source->InsertRow(row) != 0)
        return 1;
    return ResizeRows(GetRowCount() + 1, row, true, true);
}

int CPacketCtrl::DeleteRowAt(std::int32_t row)
{
    if (row < 0 || row >= GetRowCount() || info_->source->DeleteRow(row) != 0)
        return 1;
    return ResizeRows(GetRowCount() - 1, row, false, true);
}

int CPacketCtrl::SetRowColumnCount(int count, std::int32_t row, bool redraw)
{
    if (count < 0)
        return 1;
    info_->source->SetRowColumnCount(count, row);
    UpdateMaxFirstColumn();
    CPCGridInfo& in = *info_;
    if (row == in.currentRow) {
        in.currentCol = std::min(in.currentCol, count - 1);
        in.targetCol = in.currentCol;
        if (count > 0)
            in.currentCol = in.targetCol = 0;
    }
    if (painting_ && redraw)
        RefreshAll();
    return 0;
}

// The column operations pass the change to the source and ask for no layout or repaint themselves,
// unlike the row operations, which go through ResizeRows.
int CPacketCtrl::AppendColumnTo(std::int32_t row) { return info_->source->AppendColumn(row) == 0 ? 0 : 1; }
int CPacketCtrl::InsertColumnAt(int col, std::int32_t row) { return info_->source->InsertColumn(col, row) == 0 ? 0 : 1; }

int CPacketCtrl::DeleteColumnAt(int col, std::int32_t row)
{
    if (col < 0 || col >= GetRowColumnCount(row))
        return 1;
    return info_->source->DeleteColumn(col, row) == 0 ? 0 : 1;
}

// ---- cells --------------------------------------------------------------------------

int CPacketCtrl::FetchCell(int col, std::int32_t row, CPCCell* cell)
{
    // Builds the cell in layers: cleared flags, the default cell, the source's content, the
    // OnCellFetched hook, the format and last the style cell. The order matters, as a later layer
    // works on what the earlier ones left. A row outside the grid yields the bare defaults and
    // still returns 0, so callers can read the cell without testing the result.
    cell->SetPropertyFlags(0);
    cell->CopyInfoFrom(*info_->defaultCell);
    if (row < 0 || row >= GetRowCount())
        return 0;
    info_->source->GetCell(col, row, cell);
    OnCellFetched(col, row, cell);
    if (CPCCellFormat* format = cell->GetFormat())
        format->Apply(cell);
    if (CPCCell* style = cell->GetStyleCell())
        style->AddInfoTo(cell);
    return 0;
}

// Reads just what the source holds, without defaults, hook, format or style. Code that changes a
// cell and stores it again starts from here, so that inherited properties are not written back as
// the cell's own. Past the row's last column it returns 1 and leaves the cell untouched.
int CPacketCtrl::FetchSourceCell(int col, std::int32_t row, CPCCell* cell)
{
    if (col >= GetRowColumnCount(row))
        return 1;
    cell->SetPropertyFlags(0);
    info_->source->GetCell(col, row, cell);
    return 0;
}

int CPacketCtrl::StoreCell(int col, std::int32_t row, CPCCell* cell)
{
    // A column or row one past the end gets through this test; whether such a cell can be stored
    // is up to the source.
    if (col < 0 || row < 0 || col > GetRowColumnCount(row) || row > GetRowCount())
        return 1;
    // The hook runs before the source gets the cell and may still change it. Storing asks for no
    // repaint here; callers do that, as FinishEdit does with RefreshRow.
    OnCellStoring(col, row, cell);
    return info_->source->SetCell(col, row, cell) == 0 ? 0 : 1;
}

// The source's cell is read first, so that storing the new text keeps its other properties. The
// label, choice and mask setters work the same way.
int CPacketCtrl::SetCellText(int col, std::int32_t row, const std::string& text)
{
    FetchSourceCell(col, row, &scratch_);
    scratch_.SetText(text);
    return StoreCell(col, row, &scratch_);
}

int CPacketCtrl::SetCellLabelText(int col, std::int32_t row, const std::string& text)
{
    FetchSourceCell(col, row, &scratch_);
    scratch_.SetLabelText(text);
    return StoreCell(col, row, &scratch_);
}

int CPacketCtrl::SetCellChoiceText(int col, std::int32_t row, const std::string& text)
{
    FetchSourceCell(col, row, &scratch_);
    scratch_.SetChoiceText(text);
    return StoreCell(col, row, &scratch_);
}

int CPacketCtrl::SetCellMask(int col, std::int32_t row, const std::string& text)
{
    FetchSourceCell(col, row, &scratch_);
    scratch_.SetMask(text);
    return StoreCell(col, row, &scratch_);
}

std::string CPacketCtrl::GetCellText(int col, std::int32_t row)
{
    FetchCell(col, row, &scratch_);
    const char* text = scratch_.GetText();
    // A cell without text gives a null pointer, from which a std::string can't be built.
    return text ? text : std::string();
}

std::string CPacketCtrl::GetCellLabelText(int col, std::int32_t row)
{
    FetchCell(col, row, &scratch_);
    const char* text = scratch_.GetLabelText();
    return text ? text : std::string();
}

int CPacketCtrl::GetBestCellWidth(int col, std::int32_t row)
{
    CPCCell cell;
    FetchCell(col, row, &cell);
    CPCCellType* type = cell.IsPropertySet(CPCCell::kCellType) ? GetCellTypeByIndex(cell.GetCellType()) : plainType_.get();
    // The type gets no painter here, so an override of GetBestWidth has to measure without one.
    return type->GetBestWidth(nullptr, &cell);
}

// ---- geometry --------------------------------------------------------------------------

int CPacketCtrl::GetColumnWidth(int col, std::int32_t row) const
{
    if (col < 0 || col >= GetRowColumnCount(row))
        return 0;
    return std::max(0, info_->source->GetColumnWidth(col, row));
}

// The column's width for the grid as a whole, used for the horizontal bar and maxFirstCol.
// GetColumnWidth asks for the width in one row and serves the placing of fields. The two may
// differ if the source gives rows their own widths.
int CPacketCtrl::GetSourceColumnWidth(int col) const
{
    if (col < 0 || col >= GetColumnCount())
        return 0;
    return std::max(0, info_->source->GetDefaultColumnWidth(col));
}

int CPacketCtrl::GetLineHeight(std::int32_t row) const { return row >= 0 && row < GetRowCount() ? info_->Rows().UnitSize(row) : 0; }
int CPacketCtrl::GetRowLineCount(std::int32_t row) const { return info_->LineCount(row); }
int CPacketCtrl::GetRowHeight(std::int32_t row) const { return info_->RowHeight(row); }

// Walks the fields of one row from left to right and hands visit each rectangle, line number and
// whether the field opens a wrapped line. CellFromPoint and GetCellRect both use it, so hit
// testing and cell rectangles agree. y is the top of the row in the grid area. The walk ends when
// visit returns false, and the result is the number of lines reached, not always that of the whole
// row.
int CPacketCtrl::LayoutRow(std::int32_t row, int y, const std::function<bool(const Field&)>& visit) const
{
    const CPCGridInfo& in = *info_;
    const int W = in.rowMarginWidth, S = in.glyphSlotWidth, G = in.rowGap;
    const int I = in.GlyphIndent(row);
    const int H = GetLineHeight(row);
    const int count = GetRowColumnCount(row);
    int x = W + I, line = 0, lineTop = y;
    for (int c = in.wrapMode ? 0 : in.firstCol; c < count; ++c) {
        const int w = GetColumnWidth(c, row);
        // Columns without width take no space and are not passed to visit.
        if (w <= 0)
            continue;
        bool opens = false;
        bool last = false;
        if (x + w > in.areaWidth) {
            if (in.wrapMode) {
                // x still equals W before the first field of a row without indent. A field too
                // wide for the area then stays on the first line instead of leaving that line
                // empty.
                if (x != W) {
                    ++line;
                    lineTop += H;
                    x = W + S + I;
                    opens = true;
                }
            } else {
                // Without wrapping, the field that crosses the right edge is still visited, as
                // part of it shows, and the walk ends after it.
                last = true;
            }
        }
        // The row gap is taken off the height, so it stays free below each line.
        if (!visit(Field{c, QRect(x, lineTop, w, std::max(0, H - G)), line, opens}) || last)
            return line + 1;
        x += w;
    }
    return line + 1;
}

// Finds the cell under a point of the grid area. Column -1 with result 0 means the margin and
// glyph part left of the fields; result 1 means there is no cell, and col and row are then left
// alone. labelHalf and rect may be null.
int CPacketCtrl::CellFromPoint(int x, int y, int* col, std::int32_t* row, int* labelHalf, QRect* rect) const
{
    const CPCGridInfo& in = *info_;
    if (x < 0 || x >= in.areaWidth || y < 0 || y >= in.areaHeight || GetRowCount() == 0)
        return 1;
    // Offsets count pixels from the top of row 0 in 64 bits. Adding the offset of firstRow turns y
    // into such an offset, and taking it off again gives the row's top in the window.
    const std::int64_t base = in.Rows().Offset(in.firstRow);
    std::int64_t start = 0;
    const std::int32_t r = in.Rows().ItemAt(base + y, &start);
    if (r < 0 || r >= GetRowCount())
        return 1;
    const int rowTop = static_cast<int>(start - base);
    const int H = GetLineHeight(r);
    if (H <= 0)
        return 1;
    const int line = (y - rowTop) / H;
    const int lineTop = rowTop + line * H;
    // The upper half of a line is the label, the lower half the value. With a height of 41 and a
    // gap of 1, pixels 0 to 19 give 1 and the rest give 0.
    const int half = (y - lineTop) < (H - in.rowGap) / 2 ? 1 : 0;
    const int indent = in.GlyphIndent(r);
    // Wrapped lines begin one glyph slot further right; this has to match the start that LayoutRow
    // uses.
    const int fieldsStart = in.rowMarginWidth + indent + (line > 0 ? in.glyphSlotWidth : 0);
    if (x < fieldsStart) {
        *col = -1;
        *row = r;
        if (labelHalf)
            *labelHalf = half;
        if (rect)
            *rect = QRect(0, lineTop, fieldsStart, H);
        return 0;
    }
    int found = -1;
    QRect foundRect;
    LayoutRow(r, rowTop, [&](const Field& f) {
        if (f.line == line && x >= f.rect.left() && x <= f.rect.right()) {
            found = f.col;
            foundRect = f.rect;
            return false;
        }
        // Fields come in line order, so the walk can stop at the first field of a later line.
        return f.line <= line;
    });
    if (found < 0)
        return 1;
    *col = found;
    *row = r;
    if (labelHalf)
        *labelHalf = half;
    if (rect)
        *rect = foundRect;
    return 0;
}

// Gives a cell's rectangle in the grid area, or returns 1 when the cell isn't in view: its row
// lies above firstRow, has no height or starts below the window, or the walk doesn't reach the
// column. rect may have been written even with result 1, when the field sits on a wrapped line
// below the window.
int CPacketCtrl::GetCellRect(int col, std::int32_t row, QRect* rect) const
{
    const CPCGridInfo& in = *info_;
    if (row < in.firstRow || row >= GetRowCount() || GetRowHeight(row) == 0)
        return 1;
    const std::int64_t top = in.Rows().Offset(row) - in.Rows().Offset(in.firstRow);
    if (top >= in.areaHeight)
        return 1;
    bool found = false;
    LayoutRow(row, static_cast<int>(top), [&](const Field& f) {
        if (f.col == col) {
            *rect = f.rect;
            found = f.rect.top() < in.areaHeight;
            return false;
        }
        return f.rect.top() < in.areaHeight;
    });
    return found ? 0 : 1;
}

int CPacketCtrl::GetRangeRect(int col1, std::int32_t row1, int col2, std::int32_t row2, QRect* rect) const
{
    const CPCGridInfo& in = *info_;
    // Starts 10 pixels outside the area on each side. An edge that isn't found below keeps that
    // place, so a block reaching beyond the window has its border out of sight.
    QRect r(-10, -10, in.areaWidth + 20, in.areaHeight + 20);
    const std::int64_t base = in.Rows().Offset(in.firstRow);
    if (row1 >= in.firstRow && row1 < GetRowCount())
        r.setTop(static_cast<int>(std::min<std::int64_t>(in.Rows().Offset(row1) - base, r.bottom())));
    if (row2 >= in.firstRow && row2 < GetRowCount())
        r.setBottom(static_cast<int>(std::min<std::int64_t>(in.Rows().Offset(row2) - base + GetRowHeight(row2), r.bottom())));
    // Column edges are measured in row1 alone, with that row's widths. Columns before firstCol are
    // not walked, so a block that begins there keeps its left edge at -10.
    if (row1 >= 0 && row1 < GetRowCount() && col1 >= 0) {
        int x = in.rowMarginWidth;
        for (int c = in.firstCol; c < GetRowColumnCount(row1) && c <= col2; ++c) {
            const int w = GetColumnWidth(c, row1);
            if (c == col1)
                r.setLeft(x);
            if (c == col2)
                r.setRight(x + w);
            x += w;
        }
    }
    *rect = r;
    return 0;
}

// rect goes in as the space for glyphs and comes out as the box of one level. With a box size of
// 8, level 0 starts 1 pixel from the left and level 1 starts 13; in a height of 20 the box of 9
// begins 5 pixels down.
int CPacketCtrl::GetGlyphBoxRect(std::int32_t row, int level, QRect* rect) const
{
    if (row < 0 || row >= GetRowCount() || !rect)
        return 1;
    const int U = info_->glyphBoxSize;
    const int left = rect->left() + (level == 0 ? 1 : 3 * U / 2 + 1);
    const int top = rect->top() + (rect->height() - (U + 1)) / 2;
    *rect = QRect(left, top, U + 1, U + 1);
    return 0;
}

// ---- line heights and glyphs -------------------------------------------------------------

int CPacketCtrl::SetDefaultLineHeight(int height)
{
    if (height < 0 || height > 128)
        return 1;
    info_->SetDefaultLineHeight(height);
    return 0;
}

int CPacketCtrl::SetUniformLineHeight(bool uniform)
{
    info_->SetUniformLineHeight(uniform);
    return 0;
}

int CPacketCtrl::SetLineHeight(std::int32_t row, int height)
{
    if (height < 0 || row < 0 || row >= GetRowCount())
        return 1;
    // With uniform heights a single row can't differ, so the value becomes the default for the
    // whole grid and the row matters just for the range check. SetShownLineHeights does the same.
    if (info_->UniformLineHeight())
        info_->SetDefaultLineHeight(height);
    else
        info_->SetStoredLineHeight(row, height);
    return 0;
}

int CPacketCtrl::SetLineHeights(std::int32_t first, std::int32_t count, int height) { return SetShownLineHeights(first, count, height, false); }

int CPacketCtrl::SetShownLineHeights(std::int32_t first, std::int32_t count, int height, bool onlyShown)
{
    if (height < 0 || first < 0 || first >= GetRowCount() || count < 0)
        return 1;
    if (info_->UniformLineHeight())
        info_->SetDefaultLineHeight(height);
    else
        info_->SetStoredLineHeights(first, count, height, onlyShown);
    return 0;
}

int CPacketCtrl::SetRowLineCount(std::int32_t row, int lines)
{
    if (row < 0 || row >= GetRowCount() || lines < 0 || lines > 255)
        return 1;
    info_->SetLineCount(row, lines);
    return 0;
}

int CPacketCtrl::SetRowGlyph(std::int32_t row, int level, int code)
{
    if (row < 0 || row >= GetRowCount() || level < 0 || level > 1 || code < 0 || code > 15)
        return 1;
    info_->SetGlyph(row, level, code);
    return 0;
}

// ---- markers and bookmarks -------------------------------------------------------------------

int CPacketCtrl::SetMarker(int index, std::int32_t row)
{
    if (index < 0 || index >= CMarkerSet::kCount)
        return 1;
    // The old row is read before Set replaces it, because both the row that loses the marker and
    // the one that gets it need a repaint. When Set reports no change, neither is drawn.
    const std::int32_t old = info_->markers.Get(index).line;
    if (!info_->markers.Set(index, row))
        return 0;
    RefreshRow(old);
    RefreshRow(row);
    return 0;
}

std::int32_t CPacketCtrl::GetMarkerRow(int index) const
{
    return index >= 0 && index < CMarkerSet::kCount ? info_->markers.Get(index).line : -1;
}

int CPacketCtrl::GetMarkerOrder(int index) const
{
    return index >= 0 && index < CMarkerSet::kCount ? info_->markers.Get(index).order : -1;
}

int CPacketCtrl::AddBookmark(std::int32_t row, const std::string& text)
{
    info_->bookmarks.Add(row, text);
    RefreshRow(row);
    return 0;
}

int CPacketCtrl::ToggleBookmark(std::int32_t row, const std::string* text)
{
    info_->bookmarks.Toggle(row, text);
    RefreshRow(row);
    return 0;
}

int CPacketCtrl::RemoveAllBookmarks()
{
    info_->bookmarks.Clear();
    RefreshAll();
    return 0;
}

int CPacketCtrl::SetBookmarks(const CBookmarkList::Map& bookmarks)
{
    info_->bookmarks.Assign(bookmarks);
    RefreshAll();
    return 0;
}

int CPacketCtrl::GetBookmarkText(std::int32_t row, std::string* text) const
{
    const auto* mark = info_->bookmarks.Text(row);
    // A row without a bookmark and a bookmark without text both give 1, and text keeps its value.
    if (!mark || !*mark)
        return 1;
    *text = **mark;
    return 0;
}

std::int32_t CPacketCtrl::CountBookmarks(bool shownOnly) const { return info_->bookmarks.Count(shownOnly ? info_->ShownRows() : nullptr); }

// Returns 1 when no bookmark is found and 2 when the move to it was refused, otherwise 0. With
// shownOnly, the search is limited by the shown rows. The other two jumps answer the same way.
int CPacketCtrl::JumpToNextBookmark(std::int32_t fromRow, bool shownOnly)
{
    const std::int32_t row = info_->bookmarks.Find(fromRow, true, shownOnly ? info_->ShownRows() : nullptr);
    return row < 0 ? 1 : (MoveToRow(row) == 2 ? 2 : 0);
}

int CPacketCtrl::JumpToPreviousBookmark(std::int32_t fromRow, bool shownOnly)
{
    const std::int32_t row = info_->bookmarks.Find(fromRow, false, shownOnly ? info_->ShownRows() : nullptr);
    return row < 0 ? 1 : (MoveToRow(row) == 2 ? 2 : 0);
}

int CPacketCtrl::JumpToBookmarkText(const std::string& text, bool shownOnly)
{
    const std::int32_t row = info_->bookmarks.FindText(text, shownOnly ? info_->ShownRows() : nullptr);
    return row < 0 ? 1 : (MoveToRow(row) == 2 ? 2 : 0);
}

int CPacketCtrl::GetBookmarkIconRect(std::int32_t row, QRect* rect) const
{
    const auto* mark = info_->bookmarks.Text(row);
    if (row < 0 || row >= GetRowCount() || !mark || !*mark || !rect)
        return 1;
    // The icon is 19 by 14 pixels and ends 2 pixels above the middle of the cell. For a cell of
    // 100 by 40 at the origin, right is 78 and bottom 18, so the icon covers 60 to 78 and 5 to 18.
    const int right = rect->right() - (19 + 2);
    const int bottom = rect->top() + rect->height() / 2 - 2;
    *rect = QRect(QPoint(right - 19 + 1, bottom - 14 + 1), QPoint(right, bottom));
    return 0;
}

// ---- painting and settings ---------------------------------------------------------------------

void CPacketCtrl::RefreshAll()
{
    // While painting_ is off this does nothing, so several changes can be made and then shown at
    // once. RefreshCell, RefreshRow and RefreshRange don't test the flag; they hand their cells to
    // the grid window as hints.
    if (!painting_)
        return;
    grid_->update();
    vScroll_->UpdateVerticalBar();
    hScroll_->UpdateHorizontalBar();
}

void CPacketCtrl::RefreshCell(int col, std::int32_t row) { grid_->AddHint(col, row, col, row); }
// The range starts at column -1, which stands for the margin and glyphs, so these are redrawn with
// the fields.
void CPacketCtrl::RefreshRow(std::int32_t row) { grid_->AddHint(-1, row, std::max(0, GetRowColumnCount(row) - 1), row); }
void CPacketCtrl::RefreshRange(int col1, std::int32_t row1, int col2, std::int32_t row2) { grid_->AddHint(col1, row1, col2, row2); }

int CPacketCtrl::SetRowMarginWidth(int width)
{
    if (width < 0)
        return 1;
    info_->rowMarginWidth = width;
    return 0;
}

int CPacketCtrl::SetWrapMode(bool wrap)
{
    CPCGridInfo& in = *info_;
    in.wrapMode = wrap;
    in.layoutChanged = 1;
    in.firstCol = 0;
    const bool was = painting_;
    painting_ = false;
    RecalcLayout();
    // RecalcLayout has just made the previous column equal to the first one. Setting -1 makes
    // ApplyMove see a horizontal scroll, so that OnFirstColumnChanged and OnScrolled run after the
    // change of mode.
    in.previousFirstCol = -1;
    ApplyMove();
    painting_ = true;
    (void)was;
    RefreshAll();
    return 0;
}

void CPacketCtrl::EnableCellHints(bool enable, bool html) { info_->cellHints = enable && html; }

int CPacketCtrl::SetKeyAcceleration(int divisor)
{
    if (divisor < 0 || divisor > 1000)
        return 1;
    info_->keyAcceleration = divisor;
    return 0;
}

int CPacketCtrl::SetDragScrollPower(int power)
{
    if (power < 0 || power > 3)
        return 1;
    info_->dragScrollPower = power;
    return 0;
}

void CPacketCtrl::SetHorizontalTracking(int mode)
{
    info_->horizontalTracking = mode;
    hScroll_->UpdateHorizontalBar();
}

void CPacketCtrl::SetVerticalTracking(int mode)
{
    info_->verticalTracking = mode;
    vScroll_->UpdateVerticalBar();
}

QFont CPacketCtrl::PaintFont() const
{
    // A default font set by the user of the control wins over the grid window's font. The
    // control's own font serves when grid_ is null, as it is during destruction.
    if (const QFont* font = DefaultFont())
        return *font;
    return grid_ ? grid_->font() : font();
}

int CPacketCtrl::SetDefaultFont(const QFont* font)
{
    if (!font)
        return 1;
    // The address is kept, not a copy, so the font has to live as long as the control uses it.
    info_->defaultFont = font;
    return 0;
}

int CPacketCtrl::SetDoubleBuffering(int mode) { return grid_->SetDoubleBuffering(mode); }

int CPacketCtrl::GetHintText(int col, std::int32_t row, int labelHalf, int section, QString* text, QRect* rect, QPoint* point)
{
    *text = QString::asprintf("%s Col:%d Row:%ld", labelHalf ? "Hdr" : "Data", col, static_cast<long>(row));
    return 1;
}

QColor CPacketCtrl::GetBackgroundColor() const { return ToQColor(CSystemColors::Current().window); }

// The cell type may draw a frame of its own; a nonzero result then leaves out the dotted one.
// Looking up the type overwrites scratch_.
void CPacketCtrl::DrawFocusFrame(QPainter* painter, const QRect& rect)
{
    CPCGridInfo& in = *info_;
    if (in.currentCol >= 0 && in.currentRow >= 0) {
        CPCCellType* type = GetCellTypeOf(in.currentCol, in.currentRow);
        if (type->OnDrawFocusRect(painter, rect, in.currentCol, in.currentRow))
            return;
    }
    painter->save();
    painter->setPen(QPen(QColor(0, 0, 0), 1, Qt::DotLine));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(rect.adjusted(0, 0, -2, -2));
    painter->restore();
}

void CPacketCtrl::resizeEvent(QResizeEvent* event)
{
    // A resize ends an open edit as a focus loss would, keeping its text.
    if (IsEditing() && editWindow_)
        editWindow_->Finish();
    // The vertical bar's page step depends on the area height, which may change while maxFirstRow
    // stays the same. This flag makes UpdateVerticalBar recompute it.
    info_->layoutChanged = 1;
    const bool was = painting_;
    // RecalcLayout would repaint in the middle of the work, so painting is held back and one
    // RefreshAll follows. The old flag is restored first, so a grid that was switched off stays
    // so.
    painting_ = false;
    RecalcLayout();
    painting_ = was;
    RefreshAll();
}

void CPacketCtrl::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const CPCGridInfo& in = *info_;
    // This is the corner below the vertical bar and right of the horizontal one, which no child
    // window covers. Without a horizontal bar its height is 0.
    painter.fillRect(QRect(in.vScrollRect.left, in.hScrollRect.top, in.vScrollRect.Width(), in.hScrollRect.Height()),
                     ToQColor(CSystemColors::Current().buttonFace));
}

void CPacketCtrl::focusInEvent(QFocusEvent* event)
{
    grid_->setFocus();
    grid_->update();
}

void CPacketCtrl::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange) {
        ApplySystemSettings();
        for (CPCCellType* type : cellTypes_)
            type->OnSystemChange();
    }
    QWidget::changeEvent(event);
}

// ---- moving and scrolling ------------------------------------------------------------------------

int CPacketCtrl::CheckMove(int col, std::int32_t row, bool askSource)
{
    // Asks whether a move is allowed and changes nothing. The source comes first if wanted, then
    // the CanMoveTo hook, and CanScrollTo when the target isn't fully in view. Returns 2 for a
    // refusal, so callers can leave before they touch the targets.
    CPCGridInfo& in = *info_;
    if (askSource && in.source->CanMoveTo(in.currentCol, in.currentRow, col, row) != 1)
        return 2;
    if (!CanMoveTo(in.currentCol, in.currentRow, col, row))
        return 2;
    const std::int64_t top = in.Rows().Offset(row) - in.Rows().Offset(in.firstRow);
    // A row that is cut off at the bottom counts as outside, because showing it in full needs a
    // scroll.
    const bool outside = row < in.firstRow || top + GetRowHeight(row) > in.areaHeight
        || (!in.wrapMode && col >= 0 && col < in.firstCol);
    if (outside && !CanScrollTo(in.firstCol, in.firstRow, col, row))
        return 2;
    return 0;
}

int CPacketCtrl::MoveToCell(int col, std::int32_t row)
{
    CPCGridInfo& in = *info_;
    // Column -1 is accepted as the margin, and column 0 even in a row without columns, since the
    // upper limit is at least 1.
    if (row < 0 || row >= GetRowCount() || col < -1 || col >= std::max(1, GetRowColumnCount(row)))
        return 1;
    if (col == in.targetCol && row == in.targetRow && col == in.currentCol && row == in.currentRow) {
        // A repeated move to the same cell still goes to the selection when Shift is held, so that
        // the block can be set anew from its anchor. Without Shift there is nothing to do.
        if ((in.moveKeyFlags & CPCMultiSelect::kShift) && in.multipleSelection && !in.editing) {
            selection_->SelectByLeftButton(col, row, in.moveKeyFlags);
            RefreshAll();
        }
        return 0;
    }
    if (const int refused = CheckMove(col, row, true))
        return refused;
    // The Fit methods read the targets to choose firstCol and firstRow, so the targets have to be
    // set before them, and ApplyMove comes last to commit the four values together.
    in.targetCol = col;
    in.targetRow = row;
    FitFirstColumn();
    FitFirstRow();
    ApplyMove();
    return 0;
}

// Before a plain key move, current and target cell go back to the selection's anchor. This decides
// the axis that isn't moved: MoveToColumn keeps the anchor's row and MoveToRow the anchor's
// column. With Shift or Ctrl the target stays at the moving end, so a block can go on growing from
// there.
void CPacketCtrl::TakeAnchorForKeyMove()
{
    CPCGridInfo& in = *info_;
    if (in.moveKind != kMoveKey || (in.moveKeyFlags & (CPCMultiSelect::kShift | CPCMultiSelect::kControl)))
        return;
    int col = 0;
    std::int32_t row = 0;
    if (in.multipleSelection && selection_->GetAnchorCell(&col, &row) == 0 && row >= 0 && row < GetRowCount()) {
        in.currentCol = in.targetCol = col;
        in.currentRow = in.targetRow = row;
    }
}

int CPacketCtrl::MoveToColumn(int col)
{
    CPCGridInfo& in = *info_;
    TakeAnchorForKeyMove();
    const std::int32_t row = in.targetRow >= 0 ? in.targetRow : in.currentRow;
    if (row < 0)
        return 1;
    const int last = GetRowColumnCount(row) - 1;
    // A column past the end means the last one of this row, as rows may differ in length. If the
    // target is there already, the result is 1, so the caller can tell that nothing moved.
    if (col > last) {
        if (in.targetCol == last)
            return 1;
        col = last;
    }
    if (col < 0)
        col = 0;
    if (const int refused = CheckMove(col, row, true))
        return refused;
    in.targetCol = col;
    FitFirstColumn();
    ApplyMove();
    return 0;
}

int CPacketCtrl::MoveToRow(std::int32_t row)
{
    CPCGridInfo& in = *info_;
    TakeAnchorForKeyMove();
    const std::int32_t count = GetRowCount();
    if (row >= count) {
        // The source may supply more rows when a move passes the end. With 100 rows, a move to row
        // 102 asks for 3. The count is read again afterwards; if the row still isn't there, the
        // move ends at the last row, or returns 1 when it started there.
        OfferRowsPastEnd(row - count + 1);
        const std::int32_t last = GetRowCount() - 1;
        if (row > last) {
            if (in.targetRow == last)
                return 1;
            row = last;
        }
    }
    if (row < 0)
        row = 0;
    if (row >= GetRowCount())
        return 1;
    const int col = in.targetCol >= 0 ? in.targetCol : in.currentCol;
    // The source's CanMoveTo is not asked for row moves, just the hooks of the control.
    if (const int refused = CheckMove(col, row, false))
        return refused;
    in.targetRow = row;
    FitFirstRow();
    ApplyMove();
    return 0;
}

std::int32_t CPacketCtrl::OfferRowsPastEnd(std::int32_t rowsPast)
{
    CPCGridInfo& in = *info_;
    const std::int32_t count = GetRowCount();
    std::int32_t found = 0;
    in.source->OnEndOfRows(count, rowsPast, &found);
    if (found <= 0)
        return 0;
    // found above 0 says that there are more rows. The source's own count, if it gives one, then
    // takes precedence over count + found. Nothing happens unless the result is larger than the
    // present count.
    const std::int32_t rows = in.source->GetRowCount();
    const std::int32_t target = rows >= 0 ? rows : count + found;
    if (target <= count)
        return 0;
    ResizeRows(target, -1, false, true);
    return target - count;
}

// Finds the shown row about one window height away from a row. With an area of 400 and rows of 20,
// row 50 starts at 1000, so a page down aims at 1400, which is row 70. If no shown row follows in
// that direction, the other one is tried; a negative result means there is none.
std::int32_t CPacketCtrl::PageRows(std::int32_t from, int direction) const
{
    const CPCGridInfo& in = *info_;
    const std::int32_t count = GetRowCount();
    if (count == 0)
        return -1;
    const std::int64_t start = from >= 0 && from < count ? in.Rows().Offset(from) : 0;
    // At least one line height is used, so that paging still moves in a window with hardly any
    // height.
    const int height = std::max(in.areaHeight, std::max(1, in.DefaultLineHeight()));
    const std::int64_t target = start + direction * static_cast<std::int64_t>(height);
    std::int32_t row = target <= 0 ? 0 : in.Rows().ItemAt(target);
    row = std::clamp<std::int32_t>(row, 0, count - 1);
    std::int32_t shown = NearestShownRow(row, direction);
    if (shown < 0)
        shown = NearestShownRow(row, -direction);
    return shown;
}

// Moves the current cell sideways. The step numbers are the same in StepRow, ScrollColumns and
// ScrollRows: 0 and 1 go back and forward by one, 2 and 3 by a page, 4 and 5 to the start and the
// end.
int CPacketCtrl::StepColumn(int step)
{
    CPCGridInfo& in = *info_;
    const std::int32_t row = in.targetRow >= 0 ? in.targetRow : in.currentRow;
    const int from = in.targetCol >= 0 ? in.targetCol : 0;
    int col = from;
    // Adds up the columns ahead while they fit in the area. With an area of 250 and columns of
    // 100, paging forward from column 4 stops at 6. If not even the next column fits, the step is
    // still one column, so a wide column can't block paging.
    auto pageCols = [&](int direction) {
        int width = 0, c = from;
        while (true) {
            const int next = c + direction;
            if (next < 0 || next >= GetRowColumnCount(row))
                break;
            const int w = next >= 0 ? GetColumnWidth(next, row) : in.defaultColumnWidth;
            if (width + w > in.areaWidth)
                break;
            width += w;
            c = next;
        }
        return c == from ? from + direction : c;
    };
    switch (step) {
    case 0: col = from - 1; break;
    case 1: col = from + 1; break;
    case 2: col = pageCols(-1); break;
    case 3: col = pageCols(1); break;
    case 4: col = 0; break;
    case 5: col = GetRowColumnCount(row) - 1; break;
    default: return 1;
    }
    return MoveToColumn(col);
}

int CPacketCtrl::StepRow(int step)
{
    CPCGridInfo& in = *info_;
    const std::int32_t from = in.targetRow >= 0 ? in.targetRow : in.currentRow;
    std::int32_t row = -1;
    switch (step) {
    // The 64-bit cast comes before the step, so that adding or subtracting 1 can't overflow. Rows
    // that are not shown are passed over by NearestShownRow.
    case 0: row = NearestShownRow(static_cast<std::int64_t>(from) - 1, -1); break;
    case 1: row = NearestShownRow(static_cast<std::int64_t>(from) + 1, 1); break;
    case 2: row = PageRows(from, -1); break;
    case 3: row = PageRows(from, 1); break;
    case 4: row = NearestShownRow(0, 1); break;
    case 5: row = NearestShownRow(GetRowCount() - 1, -1); break;
    default: return 1;
    }
    if (row < 0)
        return 2;
    return MoveToRow(row);
}

int CPacketCtrl::ScrollColumns(int step)
{
    CPCGridInfo& in = *info_;
    int col = in.firstCol;
    // A page is an estimate from the default width, not from the real columns: an area of 400 with
    // a default of 80 gives 5. Both values are kept at 1 or more to avoid a division by zero and a
    // page that doesn't move.
    const int page = std::max(1, in.areaWidth / std::max(1, in.defaultColumnWidth));
    switch (step) {
    case 0: col -= 1; break;
    case 1: col += 1; break;
    case 2: col -= page; break;
    case 3: col += page; break;
    case 4: col = 0; break;
    case 5: col = in.maxFirstCol; break;
    default: return 1;
    }
    return SetFirstColumn(std::max(0, col));
}

// Scrolls the window without choosing a new target cell, unlike StepRow. Returns 2 when no shown
// row is found or when the scroll is refused.
int CPacketCtrl::ScrollRows(int step)
{
    CPCGridInfo& in = *info_;
    std::int32_t row = -1;
    switch (step) {
    case 0: row = NearestShownRow(static_cast<std::int64_t>(in.firstRow) - 1, -1); break;
    case 1: row = NearestShownRow(static_cast<std::int64_t>(in.firstRow) + 1, 1); break;
    case 2: row = PageRows(in.firstRow, -1); break;
    case 3: row = PageRows(in.firstRow, 1); break;
    case 4: row = NearestShownRow(0, 1); break;
    case 5: row = NearestShownRow(in.maxFirstRow, -1); break;
    default: return 1;
    }
    if (row < 0)
        return 2;
    return SetFirstRow(row);
}

int CPacketCtrl::SetFirstColumn(int col)
{
    CPCGridInfo& in = *info_;
    col = std::clamp(col, 0, in.maxFirstCol);
    if (col == in.firstCol)
        return 0;
    if (!CanScrollTo(in.firstCol, in.firstRow, col, in.firstRow))
        return 2;
    in.firstCol = col;
    ApplyMove();
    return 0;
}

int CPacketCtrl::SetFirstRow(std::int32_t row)
{
    CPCGridInfo& in = *info_;
    row = std::clamp<std::int32_t>(row, 0, in.maxFirstRow);
    if (row == in.firstRow)
        return 0;
    if (!CanScrollTo(in.firstCol, in.firstRow, in.firstCol, row))
        return 2;
    // A tip on screen belongs to a cell that is about to move away from under it.
    QToolTip::hideText();
    in.firstRow = row;
    ApplyMove();
    return 0;
}

// Moves firstCol no further than needed to bring targetCol into view. A target to the left becomes
// the first column; for one to the right, columns are dropped from the left until it fits. With
// wrapping the columns stay in view, so nothing is dropped.
void CPacketCtrl::FitFirstColumn()
{
    CPCGridInfo& in = *info_;
    if (in.targetCol < 0)
        return;
    if (in.targetCol < in.firstCol) {
        in.firstCol = in.targetCol;
        return;
    }
    if (in.wrapMode)
        return;
    const std::int32_t row = in.targetRow;
    int width = in.rowMarginWidth + in.GlyphIndent(row);
    for (int c = in.firstCol; c <= in.targetCol; ++c)
        width += GetColumnWidth(c, row);
    int first = in.firstCol;
    // With an area of 300, columns of 100 and no margin, going from column 0 to 4 needs 500;
    // dropping two columns leaves 300, so firstCol is 2. The loop stops at the target itself, so a
    // column wider than the window begins at its left edge.
    while (width > in.areaWidth && first < in.targetCol && first < in.maxFirstCol) {
        width -= GetColumnWidth(first, row);
        ++first;
    }
    in.firstCol = first;
}

// Picks firstRow so that targetRow is in view, and leaves it alone if the row already is. Without
// centring, a row above comes to the top and a row below comes to the bottom. ApplyMove has to
// follow, as nothing is drawn or reported here.
void CPacketCtrl::FitFirstRow()
{
    CPCGridInfo& in = *info_;
    const std::int32_t target = in.targetRow;
    if (target < 0)
        return;
    const CGridAxis& rows = in.Rows();
    const std::int64_t height = in.areaHeight;
    const std::int64_t targetTop = rows.Offset(target);
    const std::int64_t targetBottom = targetTop + rows.Size(target);
    const std::int64_t viewTop = rows.Offset(in.firstRow);
    const bool above = target < in.firstRow;
    const bool below = targetBottom - viewTop > height;
    if (!above && !below)
        return;
    if (!in.centeredRowMode) {
        if (above) {
            in.firstRow = target;
            return;
        }
        std::int64_t start = 0;
        // With rows of 30 and a height of 100, target 5 ends at 180, so the first row must not
        // start before 80. Pixel 80 lies in row 2, which starts at 60; the next row is taken, and
        // rows 3 to 5 show in full.
        std::int32_t first = rows.ItemAt(targetBottom - height, &start);
        if (start < targetBottom - height)
            ++first;
        // A target taller than the window would push first past it; the clamp then puts its top at
        // the window's top.
        in.firstRow = std::clamp<std::int32_t>(first, 0, target);
        return;
    }
    // Centred: the target lands just below the middle of the window.
    std::int64_t aim = targetTop - height / 2;
    std::int32_t first = aim <= 0 ? 0 : rows.ItemAt(aim);
    if (below) {
        // Not so far that the rows after the target leave the window part empty.
        const std::int64_t lastStart = rows.Total() - height;
        std::int64_t start = 0;
        std::int32_t limit = lastStart <= 0 ? 0 : rows.ItemAt(lastStart, &start);
        if (lastStart > 0 && start < lastStart)
            ++limit;
        // With 50 rows of 20 and a height of 100, target 49 aims at 930, which is row 46. The
        // limit is row 45 at 900, so rows 45 to 49 fill the window.
        first = std::min(first, std::max<std::int32_t>(limit, 0));
    }
    in.firstRow = std::clamp<std::int32_t>(first, 0, std::min(target, in.maxFirstRow));
}

// Commits what a move has prepared: the target becomes current, the selection is updated, then
// source, hooks and cell types are told, and the windows follow. Both moves and plain scrolling
// end here. Callers set the targets or the first positions before, and don't touch the previous
// values unless they want to force a notification, as SetWrapMode does.
void CPacketCtrl::ApplyMove()
{
    CPCGridInfo& in = *info_;
    // The old position comes from the previous values, not the current ones, since
    // TakeAnchorForKeyMove or ResizeRows may already have changed those.
    const int oldCol = in.previousCol;
    const std::int32_t oldRow = in.previousRow;
    in.currentCol = in.targetCol;
    in.currentRow = in.targetRow;
    if (in.multipleSelection && !in.editing && in.targetRow >= 0) {
        switch (in.moveKind) {
        case kMoveKey: selection_->SelectByKey(in.targetCol, in.targetRow, in.moveKeyFlags); break;
        case kMoveLeft: selection_->SelectByLeftButton(in.targetCol, in.targetRow, in.moveKeyFlags); break;
        case kMoveRight: selection_->SelectByRightButton(in.targetCol, in.targetRow, in.moveKeyFlags); break;
        case kMoveMouse: selection_->SelectByMouseMove(in.targetCol, in.targetRow, in.moveKeyFlags); break;
        default: break;
        }
        int col = 0;
        std::int32_t row = 0;
        // While a block is extended, the anchor stays the current cell and the target is the
        // moving end. After Shift moves from row 3 to row 7, currentRow is 3 and targetRow is 7.
        if (selection_->GetAnchorCell(&col, &row) == 0) {
            in.currentCol = col;
            in.currentRow = row;
        }
    }
    if (in.currentCol != oldCol) {
        // The source hears of each change before the control's own hook does. Column, row, cell
        // and scroll changes are reported in this order, before a cell type gains or loses the
        // focus.
        in.source->OnColumnChanged(oldCol, in.currentCol);
        OnColumnChanged(oldCol, in.currentCol);
    }
    if (in.currentRow != oldRow) {
        in.source->OnRowChanged(oldRow, in.currentRow);
        OnRowChanged(oldRow, in.currentRow);
    }
    const bool cellChanged = in.currentCol != oldCol || in.currentRow != oldRow;
    if (cellChanged)
        OnCellChanged(oldCol, in.currentCol, oldRow, in.currentRow);
    if (in.firstCol != in.previousFirstCol)
        OnFirstColumnChanged(in.previousFirstCol, in.firstCol);
    if (in.firstRow != in.previousFirstRow)
        OnFirstRowChanged(in.previousFirstRow, in.firstRow);
    if (cellChanged) {
        CPCCell cell;
        // The old row may have been deleted since the last move, so it is checked before its cell
        // type is told that the focus left. The new cell gets the focus after that.
        if (oldRow >= 0 && oldRow < GetRowCount()) {
            FetchCell(oldCol, oldRow, &cell);
            GetCellTypeByIndex(cell.GetCellType())->OnCellKillFocus(oldCol, oldRow, &cell);
        }
        if (in.currentRow >= 0) {
            FetchCell(in.currentCol, in.currentRow, &cell);
            GetCellTypeByIndex(cell.GetCellType())->OnCellSetFocus(in.currentCol, in.currentRow, &cell);
        }
    }
    // The type of the current cell hears of a scroll even when the cell itself stayed current,
    // because its place on screen has changed.
    if ((in.firstRow != in.previousFirstRow || in.firstCol != in.previousFirstCol) && in.currentRow >= 0) {
        CPCCell cell;
        FetchCell(in.currentCol, in.currentRow, &cell);
        GetCellTypeByIndex(cell.GetCellType())->OnScrolled(in.currentCol, in.currentRow, &cell);
    }
    if (in.created) {
        grid_->UpdateAfterMove();
        vScroll_->UpdateVerticalBar();
        hScroll_->UpdateHorizontalBar();
    }
    // Stored last, as the comparisons above need the old values. A hook that moves the grid from
    // inside this method therefore still works against the old position.
    in.previousCol = in.currentCol;
    in.previousRow = in.currentRow;
    in.previousFirstCol = in.firstCol;
    in.previousFirstRow = in.firstRow;
}

// ---- selection ----------------------------------------------------------------------

void CPacketCtrl::ClearSelection()
{
    int left = 0, right = 0;
    std::int32_t top = 0, bottom = 0;
    // The bounds have to be read before ClearAll discards them, so that the cells that were marked
    // can be redrawn.
    if (selection_->GetSelectionBounds(&left, &top, &right, &bottom) == 0)
        RefreshRange(left, top, right, bottom);
    selection_->ClearAll();
    // The moving end of the block is gone, so the target goes back to the current cell and the
    // next step starts there.
    info_->targetCol = info_->currentCol;
    info_->targetRow = info_->currentRow;
}

int CPacketCtrl::SelectBlock(int col1, std::int32_t row1, int col2, std::int32_t row2)
{
    CPCGridInfo& in = *info_;
    if (!in.multipleSelection)
        return 1;
    // With Shift or Ctrl held, no new block is started; the present one is extended to the second
    // corner.
    if (!(QApplication::keyboardModifiers() & (Qt::ShiftModifier | Qt::ControlModifier)))
        selection_->StartBlock(col1, row1);
    selection_->ExtendBlock(col2, row2);
    // The corners may be given in any order, while the range to redraw is passed with its smaller
    // column and row first.
    RefreshRange(std::min(col1, col2), std::min(row1, row2), std::max(col1, col2), std::max(row1, row2));
    return 0;
}

void CPacketCtrl::EnableMultipleSelection(bool on)
{
    // The flag tells the move methods whether to call the selection, and the mode tells the
    // selection itself. They are set together so that they don't disagree.
    info_->multipleSelection = on ? 1 : 0;
    selection_->SetMode(on ? CPCMultiSelect::kCells : CPCMultiSelect::kOff);
}

int CPacketCtrl::CopySelectionText(std::string* text, bool cut)
{
    // Writes two lines for each row, first the labels and then the values, with tabs between cells
    // and a blank line between rows. Cells A=1 and B=2 in one row and C=3 in the next give the
    // lines A B, 1 2, an empty one, C and 3. The values are collected apart and appended when the
    // row changes or the loop ends.
    text->clear();
    std::string values;
    int col = 0;
    std::int32_t row = 0;
    std::int32_t lastRow = -1;
    CPCCell cell;
    for (int more = selection_->EnumFirstSelected(&col, &row); more == 0; more = selection_->EnumNextSelected(&col, &row)) {
        // The selection may reach over hidden rows or past the end of a shorter row; such cells
        // are neither copied nor cut.
        if (row < 0 || row >= GetRowCount() || GetRowHeight(row) == 0 || col < 0 || col >= GetRowColumnCount(row))
            continue;
        if (lastRow >= 0 && row != lastRow) {
            *text += "\r\n";
            values += "\r\n\r\n";
            *text += values;
            values.clear();
        } else if (lastRow >= 0) {
            *text += '\t';
            values += '\t';
        }
        lastRow = row;
        FetchCell(col, row, &cell);
        if (const char* label = cell.GetLabelText())
            *text += label;
        if (const char* value = cell.GetText())
            values += value;
        if (cut) {
            // When cutting, the cell is overwritten with an empty one after its text has been
            // taken. The repaint waits until the loop is done.
            CPCCell empty;
            StoreCell(col, row, &empty);
        }
    }
    if (!values.empty()) {
        *text += "\r\n";
        *text += values;
    }
    if (cut && lastRow >= 0)
        RefreshAll();
    return 0;
}

// ---- dragging ---------------------------------------------------------------------------

QMimeData* CPacketCtrl::DragSource()
{
    // Made on first request, so a caller can fill it before StartDrag, which gives the object away
    // and leaves the pointer empty again.
    if (!dragSource_)
        dragSource_ = std::make_unique<QMimeData>();
    return dragSource_.get();
}

Qt::DropAction CPacketCtrl::StartDrag()
{
    // The drag owns the data from here on (and Qt the drag, once it ended);
    // the next drag starts empty.
    auto* drag = new QDrag(grid_);
    drag->setMimeData(DragSource());
    dragSource_.release();
    return drag->exec(Qt::CopyAction, Qt::CopyAction);
}

// ---- in-cell editing --------------------------------------------------------------------

void CPacketCtrl::EndEditState()
{
    info_->editing = 0;
    editWindow_ = nullptr;
}

int CPacketCtrl::StartEditAtCurrent(int key) { return StartEdit(info_->currentCol, info_->currentRow, key); }

// Opens an edit window over a cell. Returns 0 when it is open, 2 when the cell could not be made
// current, and otherwise 1. Once editing is set, each failing exit has to go through EndEditState,
// or later edits would be refused at the first test. A key above 0 is typed into the new window.
int CPacketCtrl::StartEdit(int col, std::int32_t row, int key)
{
    CPCGridInfo& in = *info_;
    if (in.editing)
        return 1;
    in.editing = 1;
    in.editCol = col;
    in.editRow = row;
    int left = 0, right = 0;
    std::int32_t top = 0, bottom = 0;
    // An edit works on one cell, so a selected block is dropped first. If just the cell to be
    // edited was selected, its redraw is left out.
    if (selection_->GetSelectionBounds(&left, &top, &right, &bottom) == 0) {
        selection_->ClearAll();
        if (left != right || top != bottom || left != col || top != row)
            RefreshRange(left, top, right, bottom);
    }
    if (col < 0 || row < 0 || row >= GetRowCount()) {
        EndEditState();
        return 1;
    }
    if (col != in.currentCol || row != in.currentRow) {
        // ApplyMove leaves the selection alone while editing is set, so the flag is lifted for
        // this move and set again after it.
        in.editing = 0;
        const int moved = MoveToCell(col, row);
        in.editing = 1;
        // A successful move doesn't prove that the wanted cell is current, since the selection's
        // anchor decides that in ApplyMove; hence the second check.
        if (moved != 0 || in.currentCol != col || in.currentRow != row) {
            EndEditState();
            return 2;
        }
    }
    CPCCell cell;
    FetchCell(col, row, &cell);
    CPCCellType* type = GetCellTypeByIndex(cell.GetCellType());
    if (!type || !type->CanEdit()) {
        EndEditState();
        return 1;
    }
    QRect rect;
    GetCellRect(col, row, &rect);
    rect.adjust(0, 0, -1, -1);
    type->GetEditArea(&rect);
    if (cell.GetReadOnly()) {
        EndEditState();
        return 1;
    }
    const char* mask = cell.GetMask();
    // An empty mask counts as no mask and gets the plain edit window.
    const bool masked = mask && *mask;
    CPCEditBase* window = masked ? static_cast<CPCEditBase*>(maskedEdit_) : static_cast<CPCEditBase*>(edit_);
    if (masked && replacementMaskedEdit_)
        window = replacementMaskedEdit_;
    else if (!masked && replacementEdit_)
        window = replacementEdit_;
    // The source and then the hook may refuse the edit or put another window in place. The pointer
    // is tested after each call, because either of them may have set it to null.
    if (!in.source->OnBeginEdit(col, row, &window) || !window || !OnBeginEdit(col, row, &window) || !window) {
        EndEditState();
        RefreshCell(col, row);
        return 1;
    }
    editWindow_ = window;
    // The flag goes on the local copy and has to be set before GetText, which supplies the text to
    // edit.
    if (cell.GetDataType() == CPCCell::kTypeNumber)
        cell.SetPropertyFlags(cell.GetPropertyFlags() | CPCCell::kRawNumber);
    const char* shown = cell.GetText();
    window->SetControl(this);
    if (window->parentWidget() != grid_)
        window->setParent(grid_);
    const QFont* font = static_cast<const QFont*>(cell.GetFont());
    window->setFont(font ? *font : (DefaultFont() ? *DefaultFont() : grid_->font()));
    window->setText(QString::fromStdString(shown ? shown : ""));
    // The mask is set in either case, so one left from an earlier edit doesn't stay in the window.
    if (auto* maskedWindow = qobject_cast<CPCMaskedEdit*>(window))
        maskedWindow->SetMask(masked ? mask : "");
    // The window covers the lower half of the cell, where the value stands, and leaves the label
    // visible. A cell area from 100 to 139 puts it at 121 with a height of 19.
    const int editTop = rect.top() + rect.height() / 2 + 1;
    window->setGeometry(QRect(rect.left(), editTop, rect.width() + 1, std::max(1, rect.bottom() + 1 - editTop)));
    window->show();
    window->raise();
    window->activateWindow();
    window->setFocus(Qt::OtherFocusReason);
    window->selectAll();
    // The key is sent after selectAll, so the first character typed replaces the old text.
    // sendEvent delivers at once, which is why the event can live on the stack.
    if (key > 0) {
        const QString text(QChar(static_cast<char16_t>(key)));
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
        QApplication::sendEvent(window, &press);
    }
    return 0;
}

// Closes an edit and stores its text unless it was cancelled. Returns 0 when it is called again
// while closing, or when the source or the hook refuses to end; the window then stays as it is. In
// other cases it returns 1, whether or not the next cell could be opened.
int CPacketCtrl::FinishEdit(const std::string& text, bool cancel, bool continueFlag, int continueCol, std::int32_t continueRow)
{
    CPCGridInfo& in = *info_;
    // Hiding the window and moving the focus can make the edit window report its end once more;
    // that second call is turned away here.
    if (finishingEdit_)
        return 0;
    if (!in.editing)
        cancel = true;
    const int col = in.editCol;
    const std::int32_t row = in.editRow;
    CPCEditBase* window = editWindow_;
    int cancelled = cancel ? 1 : 0;
    // The hook gets a pointer and can turn a finished edit into a cancelled one or back; the
    // source just sees the value.
    if (!in.source->OnEndEdit(col, row, window, text, cancelled) || !OnEndEdit(col, row, window, text, &cancelled))
        return 0;
    if (window) {
        finishingEdit_ = true;
        // The focus is looked up before hide() takes it away. The grid gets it back just when the
        // edit window had it, so a focus the user moved elsewhere isn't pulled back.
        const bool hadFocus = window->hasFocus();
        window->hide();
        window->setGeometry(-1, -1, 0, 0);
        if (hadFocus)
            grid_->setFocus(Qt::OtherFocusReason);
        finishingEdit_ = false;
    }
    if (in.editing && !cancelled) {
        CPCCell cell;
        // The source's own cell is used, so the stored cell takes on no defaults or style. Its
        // data type is noted before the new text goes in, and types 2 to 5 are set again after it.
        FetchSourceCell(col, row, &cell);
        const int type = cell.IsPropertySet(CPCCell::kDataType) ? cell.GetDataType() : 1;
        cell.SetText(text);
        if (type >= 2 && type <= 5)
            cell.SetDataType(type);
        StoreCell(col, row, &cell);
    }
    const bool wasEditing = in.editing != 0;
    // StartEdit refuses to run while editing is set, so the state is cleared before the next cell
    // is opened; wasEditing keeps the old value for that test.
    EndEditState();
    if (wasEditing && continueFlag && window && window->parentWidget() == grid_) {
        const std::int32_t rows = GetRowCount();
        // Positions past an edge wrap around. With 10 rows, -1 becomes row 9 and 10 becomes row 0.
        // The column is wrapped after that, by the column count of the row chosen here.
        std::int32_t nextRow = continueRow < 0 ? rows - 1 : (continueRow >= rows ? 0 : continueRow);
        const int columns = GetRowColumnCount(nextRow);
        int nextCol = continueCol < 0 ? columns - 1 : (continueCol >= columns ? 0 : continueCol);
        if (in.source->OnEditNextCell(col, row, &nextCol, &nextRow) && OnEditNextCell(col, row, &nextCol, &nextRow)) {
            // If the next cell can't be edited, no edit window is open any more, so the grid takes
            // the focus and keys keep working.
            if (StartEdit(nextCol, nextRow, 0) != 0)
                grid_->setFocus(Qt::OtherFocusReason);
            RefreshRow(row);
            return 1;
        }
    }
    RefreshRow(row);
    return 1;
}

// ---- printing ------------------------------------------------------------------------

int CPacketCtrl::SetPrintOption(int option, int value) { return printer_->SetPrintOption(option, value); }

int CPacketCtrl::PrintInit(const QPaintDevice* device, bool preview, int startCol, std::int32_t startRow, int endCol, std::int32_t endRow)
{
    return printer_->PrintInit(device, preview, startCol, startRow, endCol, endRow);
}

int CPacketCtrl::PrintPage(QPainter* painter, int page) { return printer_->PrintPage(painter, page); }

} // namespace grid
